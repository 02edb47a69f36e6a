/*
 * Converts text between the PC character set and UTF-8, with Unicode code points as the step
 * between. Two tables and one constant give the character for a byte, and a sorted inverse built
 * from them at compile time gives the byte for a character. Towards UTF-8, toUtf8 and textToUtf8
 * look characters up and write them with appendUtf8; fromUtf8 goes the other way through
 * decodeUtf8 and unicodeToCp437. Nothing here changes after compilation, so the functions share no
 * mutable state.
 */
#include "platform/cp437.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace talverine::platform {
namespace {

// Bytes 0-31: what the PC's character generator draws for them.
constexpr std::array<char32_t, 32> kLow = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Bytes 128-255.
constexpr std::array<char32_t, 128> kHigh = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

constexpr char32_t kHouse = U'\u2302';  // byte 127

// Every non-ASCII character of the set with its byte, sorted for lookup.
using Entry = std::pair<char32_t, std::uint8_t>;
// Bytes 1 to 31, byte 127 and bytes 128 to 255. Byte 0 is left out, since its blank belongs to
// byte 32. The count must match what buildInverse fills in: a spare entry would stay zero and be
// sorted in with the rest.
constexpr std::size_t kEntries = 31 + 1 + 128;

constexpr std::array<Entry, kEntries> buildInverse() {
    std::array<Entry, kEntries> table{};
    std::size_t n = 0;
    for (std::size_t i = 1; i < kLow.size(); ++i) table[n++] = {kLow[i], static_cast<std::uint8_t>(i)};
    table[n++] = {kHouse, 127};
    for (std::size_t i = 0; i < kHigh.size(); ++i) table[n++] = {kHigh[i], static_cast<std::uint8_t>(128 + i)};
    // Pairs sort by character first, the order the binary search in unicodeToCp437 needs.
    std::sort(table.begin(), table.end());
    return table;
}

constexpr std::array<Entry, kEntries> kInverse = buildInverse();

}  // namespace

char32_t cp437ToUnicode(std::uint8_t byte) {
    if (byte < 32) return kLow[byte];
    if (byte == 127) return kHouse;
    if (byte < 128) return byte;
    return kHigh[byte - 128];
}

std::optional<std::uint8_t> unicodeToCp437(char32_t ch) {
    if (ch < 128) return static_cast<std::uint8_t>(ch);
    // Byte 0 makes the key sort no later than the entry for the same character, so the search
    // lands on that entry if there is one. U+00E9 stands at index 2 of kHigh and so gives byte
    // 130.
    const auto it = std::lower_bound(kInverse.begin(), kInverse.end(), Entry{ch, 0});
    if (it == kInverse.end() || it->first != ch) return std::nullopt;
    return it->second;
}

void appendUtf8(std::string& out, char32_t ch) {
    auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (ch < 0x80) {
        put(ch);
    } else if (ch < 0x800) {
        put(0xC0 | (ch >> 6));
        put(0x80 | (ch & 0x3F));
    } else if (ch >= 0xD800 && ch <= 0xDFFF) {
        return;
    } else if (ch < 0x10000) {
        // U+2302 becomes E2 8C 82: its top four bits, then two groups of six.
        put(0xE0 | (ch >> 12));
        put(0x80 | ((ch >> 6) & 0x3F));
        put(0x80 | (ch & 0x3F));
    } else if (ch <= 0x10FFFF) {
        put(0xF0 | (ch >> 18));
        put(0x80 | ((ch >> 12) & 0x3F));
        put(0x80 | ((ch >> 6) & 0x3F));
        put(0x80 | (ch & 0x3F));
    }
}

Utf8Step decodeUtf8(std::string_view bytes) {
    using Kind = Utf8Step::Kind;
    // Bytes that merely run out are Incomplete, so a caller reading piece by piece can wait for
    // more; Invalid has a length of 1, so it can skip a byte and go on.
    if (bytes.empty()) return {Kind::Incomplete, 0, 0};
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    std::size_t length = 0;
    char32_t ch = 0;
    char32_t least = 0;  // the smallest value of this length, to refuse overlong forms
    if (lead < 0x80) return {Kind::Character, lead, 1};
    // C0 and C1 could begin only overlong forms, and leads from F5 on only values past U+10FFFF;
    // they fall through to Invalid, as does a continuation byte without a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, ch = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, ch = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, ch = lead & 0x07, least = 0x10000;
    } else {
        return {Kind::Invalid, 0, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return {Kind::Incomplete, 0, 0};
        const auto next = static_cast<std::uint8_t>(bytes[i]);
        if ((next & 0xC0) != 0x80) return {Kind::Invalid, 0, 1};
        ch = (ch << 6) | (next & 0x3F);
        // Refuse as soon as the first two bytes show an overlong form, a
        // surrogate or a value past U+10FFFF.
        if (i == 1) {
            // `top` is the lowest value the first two bytes allow and `topMax` the highest. E0 80
            // gives 0 to 0x3F, below 0x800, so it is overlong; ED A0 gives 0xD800, a surrogate; F4
            // 90 gives 0x110000, too large.
            const char32_t top = ch << (6 * (length - 2));
            const char32_t topMax = top | ((1u << (6 * (length - 2))) - 1);
            if (topMax < least || (length == 3 && top >= 0xD800 && top <= 0xDFFF) || top > 0x10FFFF)
                return {Kind::Invalid, 0, 1};
        }
    }
    return {Kind::Character, ch, length};
}

std::string toUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    // Printable ASCII, most of any text, is the same in both; it is copied
    // a run at a time.
    const auto plain = [](char c) { return c >= 0x20 && c < 0x7F; };
    for (auto at = cp437.begin(); at != cp437.end();) {
        const auto end = std::find_if_not(at, cp437.end(), plain);
        out.append(at, end);
        if (end == cp437.end()) break;
        appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(*end)));
        at = end + 1;
    }
    return out;
}

std::string textToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (const char c : cp437) {
        const auto byte = static_cast<std::uint8_t>(c);
        // A line feed stays byte 10 here, whereas toUtf8 would turn it into U+25D9.
        if (byte < 0x80)
            out.push_back(c);
        else
            appendUtf8(out, cp437ToUnicode(byte));
    }
    return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Step step = decodeUtf8(utf8);
        // Incomplete is refused as well, since no more bytes will follow. Empty text gives empty
        // text, not nothing.
        if (step.kind != Utf8Step::Kind::Character) return std::nullopt;
        const auto byte = unicodeToCp437(step.ch);
        if (!byte) return std::nullopt;
        out.push_back(static_cast<char>(*byte));
        utf8.remove_prefix(step.length);
    }
    return out;
}

}  // namespace talverine::platform
