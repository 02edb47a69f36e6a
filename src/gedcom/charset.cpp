#include "gedcom/charset.hpp"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/ascii.hpp"
#include "platform/cp437.hpp"

namespace talverine::gedcom {

namespace {

// Code page 1252, codes 0x80 to 0x9F; the rest of it is Latin-1. Unused
// codes are U+FFFD.
constexpr std::array<char32_t, 32> kWindows = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

char32_t windowsChar(std::uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows[byte - 0x80] : static_cast<char32_t>(byte);
}

// Codes 0x80 to 0xFF of a code page as ICU's converter of that name reads
// them; a code it cannot read is U+FFFD.
using HighHalf = std::array<char32_t, 128>;

HighHalf highHalfOf(const char* converterName) {
    HighHalf table;
    table.fill(0xFFFD);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(converterName, &status), ucnv_close);
    if (U_FAILURE(status)) return table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const char byte = static_cast<char>(0x80 + i);
        UChar units[4];
        status = U_ZERO_ERROR;
        ucnv_resetToUnicode(converter.get());
        const int32_t length = ucnv_toUChars(converter.get(), units, 4, &byte, 1, &status);
        if (U_SUCCESS(status) && length == 1 && units[0] != 0x1A) table[i] = units[0];
    }
    return table;
}

std::u32string decodeWithHighHalf(std::string_view bytes, const HighHalf& table) {
    std::u32string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto code = static_cast<std::uint8_t>(c);
        out.push_back(code < 0x80 ? static_cast<char32_t>(code) : table[code - 0x80]);
    }
    return out;
}

// ANSEL codes 0xA1 to 0xCF that stand for a character of their own.
char32_t anselSpacing(std::uint8_t byte) {
    switch (byte) {
    case 0xA1: return 0x0141;  // L with stroke
    case 0xA2: return 0x00D8;  // O with stroke
    case 0xA3: return 0x0110;  // D with stroke
    case 0xA4: return 0x00DE;  // thorn
    case 0xA5: return 0x00C6;  // AE
    case 0xA6: return 0x0152;  // OE
    case 0xA7: return 0x02B9;  // soft sign
    case 0xA8: return 0x00B7;  // middle dot
    case 0xA9: return 0x266D;  // flat
    case 0xAA: return 0x00AE;  // registered
    case 0xAB: return 0x00B1;  // plus-minus
    case 0xAC: return 0x01A0;  // O with horn
    case 0xAD: return 0x01AF;  // U with horn
    case 0xAE: return 0x02BC;  // alif
    case 0xB0: return 0x02BB;  // ayn
    case 0xB1: return 0x0142;
    case 0xB2: return 0x00F8;
    case 0xB3: return 0x0111;
    case 0xB4: return 0x00FE;
    case 0xB5: return 0x00E6;
    case 0xB6: return 0x0153;
    case 0xB7: return 0x02BA;  // hard sign
    case 0xB8: return 0x0131;  // dotless i
    case 0xB9: return 0x00A3;  // pound
    case 0xBA: return 0x00F0;  // eth
    case 0xBC: return 0x01A1;
    case 0xBD: return 0x01B0;
    case 0xBE: return 0x25A1;  // empty box
    case 0xBF: return 0x25A0;  // black box
    case 0xC0: return 0x00B0;  // degree
    case 0xC1: return 0x2113;  // script l
    case 0xC2: return 0x2117;  // sound recording copyright
    case 0xC3: return 0x00A9;  // copyright
    case 0xC4: return 0x266F;  // sharp
    case 0xC5: return 0x00BF;  // inverted question mark
    case 0xC6: return 0x00A1;  // inverted exclamation mark
    case 0xC7: return 0x00DF;  // eszett, as MARC has it
    case 0xC8: return 0x20AC;  // euro
    case 0xCD: return 'e';     // midline e
    case 0xCE: return 'o';     // midline o
    case 0xCF: return 0x00DF;  // eszett, as GEDCOM has it
    default: return 0xFFFD;
    }
}

// ANSEL codes 0xE0 to 0xFE: diacritics written before their base letter.
char32_t anselCombining(std::uint8_t byte) {
    static constexpr std::array<char32_t, 31> marks = {
        0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308, 0x030C, 0x030A,
        0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310, 0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333,
        0x0332, 0x0326, 0x031C, 0x032E, 0xFE22, 0xFE23, 0xFFFD, 0xFFFD, 0x0313,
    };
    return marks[byte - 0xE0];
}

std::u32string decodeAnsel(std::string_view bytes) {
    std::u32string out;
    std::u32string marks;
    for (const char ch : bytes) {
        const auto byte = static_cast<std::uint8_t>(ch);
        if (byte >= 0xE0 && byte <= 0xFE) {
            marks.push_back(anselCombining(byte));
            continue;
        }
        out.push_back(byte < 0x80 ? static_cast<char32_t>(byte) : anselSpacing(byte));
        out += marks;
        marks.clear();
    }
    // Marks with no letter after them stay, to be counted as left out.
    out += marks;
    return out;
}

// UTF-8 as far as it is valid; a byte that is not takes its meaning from
// code page 1252, which older exports mix in.
std::u32string decodeUtf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const platform::Utf8Step step = platform::decodeUtf8(bytes.substr(i));
        if (step.kind == platform::Utf8Step::Kind::Character) {
            out.push_back(step.ch);
            i += step.length;
        } else {
            out.push_back(windowsChar(static_cast<std::uint8_t>(bytes[i])));
            ++i;
        }
    }
    return out;
}

}  // namespace

std::optional<Charset> charsetNamed(std::string_view name) {
    const std::string n = platform::upperCased(name);
    if (n == "UTF-8" || n == "UTF8" || n == "UNICODE") return Charset::Utf8;
    if (n == "ANSEL") return Charset::Ansel;
    if (n == "ASCII" || n == "US-ASCII") return Charset::Ascii;
    if (n == "ANSI" || n == "WINDOWS" || n == "IBM WINDOWS" || n == "CP1252" || n == "WINDOWS-1252" ||
        n == "ISO-8859-1" || n == "ISO8859-1" || n == "LATIN1")
        return Charset::Windows;
    if (n == "IBMPC" || n == "IBM PC" || n == "IBM-PC" || n == "IBM DOS" || n == "CP437" || n == "MSDOS" ||
        n == "MS-DOS" || n == "DOS")
        return Charset::Ibmpc;
    if (n == "CP850" || n == "IBM850" || n == "IBM-850") return Charset::Cp850;
    if (n == "MACINTOSH" || n == "MACROMAN" || n == "MAC ROMAN" || n == "MAC") return Charset::MacRoman;
    return std::nullopt;
}

std::string_view charsetName(Charset charset) {
    switch (charset) {
    case Charset::Utf8: return "UTF-8";
    case Charset::Ansel: return "ANSEL";
    case Charset::Ascii: return "ASCII";
    case Charset::Windows: return "ANSI";
    case Charset::Ibmpc: return "IBMPC";
    case Charset::Cp850: return "CP850";
    case Charset::MacRoman: return "MACINTOSH";
    }
    return "UTF-8";
}

std::u32string decodeText(std::string_view bytes, Charset charset) {
    switch (charset) {
    case Charset::Ansel: return decodeAnsel(bytes);
    case Charset::Windows:
    case Charset::Ascii: {
        std::u32string out;
        out.reserve(bytes.size());
        for (const char c : bytes) out.push_back(windowsChar(static_cast<std::uint8_t>(c)));
        return out;
    }
    case Charset::Ibmpc: {
        std::u32string out;
        out.reserve(bytes.size());
        for (const char c : bytes) {
            const auto code = static_cast<std::uint8_t>(c);
            out.push_back(code < 0x80 ? static_cast<char32_t>(code) : platform::cp437ToUnicode(code));
        }
        return out;
    }
    case Charset::Cp850: {
        static const HighHalf table = highHalfOf("ibm-850");
        return decodeWithHighHalf(bytes, table);
    }
    case Charset::MacRoman: {
        static const HighHalf table = highHalfOf("macintosh");
        return decodeWithHighHalf(bytes, table);
    }
    case Charset::Utf8: break;
    }
    return decodeUtf8(bytes);
}

void TextSource::start() {
    carry_.clear();
    out_.clear();
    outStart_ = 0;
    rawEnded_ = false;
    char head[3];
    std::size_t n = 0;
    while (n < sizeof head) {
        const std::size_t got = raw_.read(std::span(head + n, sizeof head - n));
        if (got == 0) break;
        n += got;
    }
    const std::string_view h(head, n);
    std::size_t skip = 0;
    form_ = Form::Bytes;
    if (h.starts_with("\xFF\xFE")) {
        form_ = Form::Utf16Little;
        skip = 2;
    } else if (h.starts_with("\xFE\xFF")) {
        form_ = Form::Utf16Big;
        skip = 2;
    } else if (h.starts_with(std::string_view("0\0", 2))) {
        form_ = Form::Utf16Little;
    } else if (h.starts_with(std::string_view("\0" "0", 2))) {
        form_ = Form::Utf16Big;
    } else if (h.starts_with("\xEF\xBB\xBF")) {
        form_ = Form::Utf8Marked;
        skip = 3;
    }
    carry_.assign(h.substr(skip));
}

bool TextSource::rewind() {
    if (!raw_.rewind()) return false;
    start();
    return true;
}

// The UTF-16 units of carry_ that are complete, as UTF-8 into out_; a
// surrogate pair or a unit split across reads waits for the next read.
void TextSource::decodeUtf16() {
    const bool bigEndian = form_ == Form::Utf16Big;
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(carry_[i]); };
    const auto unit = [&](std::size_t i) -> char32_t {
        return bigEndian ? (at(i) << 8) | at(i + 1) : (at(i + 1) << 8) | at(i);
    };
    std::size_t i = 0;
    for (; i + 1 < carry_.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 3 >= carry_.size() && !rawEnded_) break;
            if (i + 3 < carry_.size()) {
                const char32_t low = unit(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        platform::appendUtf8(out_, c);
    }
    // An odd byte at the very end is no character.
    carry_.erase(0, rawEnded_ ? carry_.size() : i);
}

std::size_t TextSource::read(std::span<char> buffer) {
    if (form_ == Form::Bytes || form_ == Form::Utf8Marked) {
        if (carry_.empty()) return raw_.read(buffer);
        const std::size_t n = std::min(buffer.size(), carry_.size());
        std::memcpy(buffer.data(), carry_.data(), n);
        carry_.erase(0, n);
        return n;
    }
    while (outStart_ == out_.size()) {
        if (rawEnded_) return 0;
        out_.clear();
        outStart_ = 0;
        char chunk[16384];
        const std::size_t got = raw_.read(chunk);
        rawEnded_ = got == 0;
        carry_.append(chunk, got);
        decodeUtf16();
    }
    const std::size_t n = std::min(buffer.size(), out_.size() - outStart_);
    std::memcpy(buffer.data(), out_.data() + outStart_, n);
    outStart_ += n;
    return n;
}

bool isValidUtf8(ByteSource& source) {
    std::string bytes;  // a character split across reads waits in front
    char chunk[16384];
    while (const std::size_t got = source.read(chunk)) {
        bytes.append(chunk, got);
        std::size_t i = 0;
        while (i < bytes.size()) {
            if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
                ++i;
                continue;
            }
            const platform::Utf8Step step = platform::decodeUtf8(std::string_view(bytes).substr(i));
            if (step.kind == platform::Utf8Step::Kind::Incomplete) break;
            if (step.kind == platform::Utf8Step::Kind::Invalid) return false;
            i += step.length;
        }
        bytes.erase(0, i);
    }
    return bytes.empty();
}

}  // namespace talverine::gedcom
