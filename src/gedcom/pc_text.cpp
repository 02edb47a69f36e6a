#include "gedcom/pc_text.hpp"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/cp437.hpp"

namespace talverine::gedcom {

namespace {

// Combining marks.
constexpr char32_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303, kMacron = 0x0304,
                   kBreve = 0x0306, kDotAbove = 0x0307, kDiaeresis = 0x0308, kRing = 0x030A, kDoubleAcute = 0x030B,
                   kCaron = 0x030C, kHorn = 0x031B, kDotBelow = 0x0323, kCommaBelow = 0x0326, kCedilla = 0x0327,
                   kOgonek = 0x0328;

bool isCombining(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

struct Letter {
    char32_t composed;
    char base;  // upper case; the lower-case twin is listed by Twin below
    char32_t mark;
};

// Latin letters with one diacritic, each with a lower-case twin: in the
// Latin-1 block the twin is 0x20 further on, elsewhere the next code.
constexpr Letter kLatin1[] = {
    {0xC0, 'A', kGrave}, {0xC1, 'A', kAcute},     {0xC2, 'A', kCircumflex}, {0xC3, 'A', kTilde},
    {0xC4, 'A', kDiaeresis}, {0xC5, 'A', kRing},  {0xC7, 'C', kCedilla},    {0xC8, 'E', kGrave},
    {0xC9, 'E', kAcute}, {0xCA, 'E', kCircumflex}, {0xCB, 'E', kDiaeresis}, {0xCC, 'I', kGrave},
    {0xCD, 'I', kAcute}, {0xCE, 'I', kCircumflex}, {0xCF, 'I', kDiaeresis}, {0xD1, 'N', kTilde},
    {0xD2, 'O', kGrave}, {0xD3, 'O', kAcute},     {0xD4, 'O', kCircumflex}, {0xD5, 'O', kTilde},
    {0xD6, 'O', kDiaeresis}, {0xD9, 'U', kGrave}, {0xDA, 'U', kAcute},      {0xDB, 'U', kCircumflex},
    {0xDC, 'U', kDiaeresis}, {0xDD, 'Y', kAcute},
};

constexpr Letter kPairs[] = {
    {0x0100, 'A', kMacron},     {0x0102, 'A', kBreve},      {0x0104, 'A', kOgonek},     {0x0106, 'C', kAcute},
    {0x0108, 'C', kCircumflex}, {0x010A, 'C', kDotAbove},   {0x010C, 'C', kCaron},      {0x010E, 'D', kCaron},
    {0x0112, 'E', kMacron},     {0x0114, 'E', kBreve},      {0x0116, 'E', kDotAbove},   {0x0118, 'E', kOgonek},
    {0x011A, 'E', kCaron},      {0x011C, 'G', kCircumflex}, {0x011E, 'G', kBreve},      {0x0120, 'G', kDotAbove},
    {0x0122, 'G', kCedilla},    {0x0124, 'H', kCircumflex}, {0x0128, 'I', kTilde},      {0x012A, 'I', kMacron},
    {0x012C, 'I', kBreve},      {0x012E, 'I', kOgonek},     {0x0134, 'J', kCircumflex}, {0x0136, 'K', kCedilla},
    {0x0139, 'L', kAcute},      {0x013B, 'L', kCedilla},    {0x013D, 'L', kCaron},      {0x0143, 'N', kAcute},
    {0x0145, 'N', kCedilla},    {0x0147, 'N', kCaron},      {0x014C, 'O', kMacron},     {0x014E, 'O', kBreve},
    {0x0150, 'O', kDoubleAcute}, {0x0154, 'R', kAcute},     {0x0156, 'R', kCedilla},    {0x0158, 'R', kCaron},
    {0x015A, 'S', kAcute},      {0x015C, 'S', kCircumflex}, {0x015E, 'S', kCedilla},    {0x0160, 'S', kCaron},
    {0x0162, 'T', kCedilla},    {0x0164, 'T', kCaron},      {0x0168, 'U', kTilde},      {0x016A, 'U', kMacron},
    {0x016C, 'U', kBreve},      {0x016E, 'U', kRing},       {0x0170, 'U', kDoubleAcute}, {0x0172, 'U', kOgonek},
    {0x0174, 'W', kCircumflex}, {0x0176, 'Y', kCircumflex}, {0x0179, 'Z', kAcute},      {0x017B, 'Z', kDotAbove},
    {0x017D, 'Z', kCaron},      {0x01A0, 'O', kHorn},       {0x01AF, 'U', kHorn},       {0x01CD, 'A', kCaron},
    {0x01CF, 'I', kCaron},      {0x01D1, 'O', kCaron},      {0x01D3, 'U', kCaron},      {0x01E6, 'G', kCaron},
    {0x01E8, 'K', kCaron},      {0x01EA, 'O', kOgonek},     {0x01F4, 'G', kAcute},      {0x01F8, 'N', kGrave},
    {0x0218, 'S', kCommaBelow}, {0x021A, 'T', kCommaBelow}, {0x1E0C, 'D', kDotBelow},   {0x1E24, 'H', kDotBelow},
    {0x1E36, 'L', kDotBelow},   {0x1E42, 'M', kDotBelow},   {0x1E44, 'N', kDotAbove},   {0x1E46, 'N', kDotBelow},
    {0x1E5A, 'R', kDotBelow},   {0x1E62, 'S', kDotBelow},   {0x1E6C, 'T', kDotBelow},   {0x1E80, 'W', kGrave},
    {0x1E82, 'W', kAcute},      {0x1E84, 'W', kDiaeresis},  {0x1E92, 'Z', kDotBelow},   {0x1EA0, 'A', kDotBelow},
    {0x1EB8, 'E', kDotBelow},   {0x1EBC, 'E', kTilde},      {0x1ECA, 'I', kDotBelow},   {0x1ECC, 'O', kDotBelow},
    {0x1EE4, 'U', kDotBelow},   {0x1EF2, 'Y', kGrave},      {0x1EF8, 'Y', kTilde},
};

// Letters without a lower-case twin in the tables above.
constexpr Letter kSingles[] = {
    {0xFF, 'y', kDiaeresis}, {0x0130, 'I', kDotAbove}, {0x0178, 'Y', kDiaeresis},
};

// Characters the PC set lacks, written as the letters closest to them.
struct Spelling {
    char32_t character;
    const char* text;
};

constexpr Spelling kSpellings[] = {
    {0x00A6, "|"},   {0x00A8, "\""},  {0x00A9, "(C)"}, {0x00AE, "(R)"}, {0x00AF, "-"},
    {0x00B3, "3"},   {0x00B4, "'"},   {0x00B8, ","},   {0x00B9, "1"},   {0x00BE, "3/4"}, {0x00D0, "D"},
    {0x00D7, "x"},   {0x00D8, "O"},   {0x00DE, "Th"},  {0x00F0, "d"},   {0x00F8, "o"},   {0x00FE, "th"},
    {0x0110, "D"},   {0x0111, "d"},   {0x0126, "H"},   {0x0127, "h"},   {0x0131, "i"},   {0x0132, "IJ"},
    {0x0133, "ij"},  {0x0138, "k"},   {0x013F, "L"},   {0x0140, "l"},   {0x0141, "L"},   {0x0142, "l"},
    {0x0149, "'n"},  {0x014A, "N"},   {0x014B, "n"},   {0x0152, "OE"},  {0x0153, "oe"},  {0x0166, "T"},
    {0x0167, "t"},   {0x017F, "s"},   {0x02B9, "'"},   {0x02BA, "\""},  {0x02BB, "'"},   {0x02BC, "'"},
    {0x02C6, "^"},   {0x02DC, "~"},   {0x1E9E, "SS"}, {0x2010, "-"},
    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},   {0x2018, "'"},
    {0x2019, "'"},   {0x201A, ","},   {0x201B, "'"},   {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},
    {0x201F, "\""},  {0x2020, "+"},   {0x2022, "\xF9"}, {0x2026, "..."}, {0x2030, "%"},  {0x2032, "'"},
    {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},   {0x20AC, "EUR"}, {0x2113, "l"},   {0x2122, "TM"},
    {0x266D, "b"},   {0x266F, "#"},
};

struct Tables {
    std::unordered_map<char32_t, std::pair<char32_t, char32_t>> decomposed;  // letter -> base, mark
    std::unordered_map<std::uint64_t, char32_t> composed;                    // base, mark -> letter
    std::unordered_map<char32_t, std::string_view> spelled;

    static std::uint64_t key(char32_t base, char32_t mark) { return (std::uint64_t{base} << 32) | mark; }

    void addLetter(char32_t letter, char32_t base, char32_t mark) {
        decomposed.emplace(letter, std::pair{base, mark});
        composed.emplace(key(base, mark), letter);
    }

    Tables() {
        const auto lower = [](char base) { return static_cast<char32_t>(base - 'A' + 'a'); };
        for (const Letter& l : kLatin1) {
            addLetter(l.composed, static_cast<char32_t>(l.base), l.mark);
            addLetter(l.composed + 0x20, lower(l.base), l.mark);
        }
        for (const Letter& l : kPairs) {
            addLetter(l.composed, static_cast<char32_t>(l.base), l.mark);
            addLetter(l.composed + 1, lower(l.base), l.mark);
        }
        for (const Letter& l : kSingles) addLetter(l.composed, static_cast<char32_t>(l.base), l.mark);
        for (const Spelling& s : kSpellings) spelled.emplace(s.character, s.text);
    }
};

const Tables& tables() {
    static const Tables instance;
    return instance;
}

// The PC code of a character, or 0 when the PC set has no place for it.
std::uint8_t pcCodeOf(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
    // The PC's alpha, pi, sigma ... are mathematical symbols: Greek letters
    // are transliterated instead.
    if (c >= 0x0370 && c <= 0x03FF) return 0;
    // The PC's symbols for control codes are no letters.
    const auto code = platform::unicodeToCp437(c);
    return code && *code >= 0x80 ? *code : 0;
}

// A base letter with the marks that follow it, written in the PC set;
// false, with nothing written, when the PC set has nothing like it.
bool appendLetter(std::string& out, char32_t base, std::u32string_view marks, TextStats& stats) {
    const Tables& t = tables();
    char32_t mark = marks.empty() ? 0 : marks.front();
    bool exact = marks.size() <= 1;
    if (const auto split = t.decomposed.find(base); split != t.decomposed.end()) {
        // A letter's own diacritic wins over any that follow it.
        exact = exact && mark == 0;
        base = split->second.first;
        mark = split->second.second;
    }
    const auto composedCode = [&](char32_t m) -> std::uint8_t {
        const auto found = t.composed.find(Tables::key(base, m));
        return found == t.composed.end() ? 0 : pcCodeOf(found->second);
    };
    std::uint8_t code = mark == 0 ? 0 : composedCode(mark);
    if (code == 0 && mark == kDoubleAcute) {
        // The Hungarian double acute is nearest to the umlaut.
        code = composedCode(kDiaeresis);
        exact = false;
    }
    if (code == 0) {
        code = pcCodeOf(base);
        exact = exact && mark == 0;
    }
    if (code != 0) {
        out.push_back(static_cast<char>(code));
        if (!exact) ++stats.charactersTransliterated;
        return true;
    }
    if (const auto spelling = t.spelled.find(base); spelling != t.spelled.end()) {
        out += spelling->second;
        ++stats.charactersTransliterated;
        return true;
    }
    return false;
}

// A Latin letter the tables do not know (Vietnamese e with circumflex and
// tilde) taken apart into its base letter and marks.
std::u32string decomposed(char32_t letter) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString parts;
    if (U_FAILURE(status) || !nfd->getDecomposition(static_cast<UChar32>(letter), parts)) return {};
    std::u32string out;
    for (int32_t i = 0; i < parts.length(); i = parts.moveIndex32(i, 1)) out.push_back(parts.char32At(i));
    return out;
}

bool isBlank(char32_t c) {
    return c < 0x20 || c == ' ' || (c >= 0x7F && c <= 0xA0) || c == 0x2028 || c == 0x2029;
}

// Control characters (a NUL among them) stand in no name: they become
// blanks, and are counted; tabs and line ends are only blanks.
bool isControl(char32_t c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F); }

// "original -> result" in UTF-8 for the summary; a control character of the
// original is shown by its picture (a NUL as U+2400), never as itself.
std::string example(std::u32string_view original, const std::string& written) {
    std::string text;
    for (const char32_t c : original) {
        if (c < 0x20) platform::appendUtf8(text, 0x2400 + c);
        else if (c == 0x7F) platform::appendUtf8(text, 0x2421);
        else if (isControl(c)) platform::appendUtf8(text, 0xFFFD);
        else platform::appendUtf8(text, c);
    }
    return text + " -> " + platform::toUtf8(written);
}

// The script whose transliteration a character needs; USCRIPT_COMMON for
// one that belongs to no script of its own (marks, punctuation, symbols).
UScriptCode scriptOf(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    if (U_FAILURE(status) || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN) return USCRIPT_COMMON;
    return script;
}

// Letters only some Cyrillic alphabets have tell which of the BGN/PCGN
// systems fits; Russian's fits the rest.
std::string_view cyrillicSystem(std::u32string_view run) {
    const auto has = [run](std::u32string_view letters) {
        return run.find_first_of(letters) != std::u32string_view::npos;
    };
    if (has(U"ҐґЄєІіЇї")) return "Ukrainian-Latin/BGN; Cyrillic-Latin";
    if (has(U"Ўў")) return "Belarusian-Latin/BGN; Cyrillic-Latin";
    if (has(U"ЃѓЌќЅѕ")) return "Macedonian-Latin/BGN; Cyrillic-Latin";
    if (has(U"ЂђЋћЏџЈјЉљЊњ")) return "Serbian-Latin/BGN; Cyrillic-Latin";
    return "Russian-Latin/BGN; Cyrillic-Latin";
}

// The transliteration of a run of one script. Cyrillic and Greek follow
// BGN/PCGN, whose letters with accents the PC set partly has; the others
// lose their marks (pinyin's tones among them).
std::string_view systemFor(UScriptCode script, std::u32string_view run) {
    switch (script) {
    case USCRIPT_CYRILLIC: return cyrillicSystem(run);
    case USCRIPT_GREEK: return "Greek-Latin/BGN; Greek-Latin";
    case USCRIPT_HAN: return "Han-Latin/Names; Latin-ASCII";  // surnames read as surnames
    case USCRIPT_HIRAGANA: return "Hiragana-Latin; Latin-ASCII";
    case USCRIPT_KATAKANA: return "Katakana-Latin; Latin-ASCII";
    case USCRIPT_HANGUL: return "Hangul-Latin; Latin-ASCII";
    case USCRIPT_HEBREW: return "Hebrew-Latin; Latin-ASCII";
    case USCRIPT_ARABIC: return "Arabic-Latin; Latin-ASCII";
    default: return "Any-Latin; Latin-ASCII";
    }
}

std::u32string utf32Of(const icu::UnicodeString& text) {
    std::u32string out;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) out.push_back(text.char32At(i));
    return out;
}

// A script without capital letters: its romanised words are given them
// ("lín mù" as "Lín Mù").
bool hasNoCase(std::u32string_view run) {
    return std::none_of(run.begin(), run.end(),
                        [](char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED); });
}

void capitaliseWords(std::u32string& text) {
    bool start = true;
    for (char32_t& c : text) {
        if (start && u_isalpha(static_cast<UChar32>(c))) c = static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
        start = isBlank(c) || c == U'-';
    }
}

}  // namespace

struct PcText::Transliterators {
    std::vector<std::pair<std::string, std::unique_ptr<icu::Transliterator>>> made;

    const icu::Transliterator* get(std::string_view id) {
        for (const auto& [name, transliterator] : made) {
            if (name == id) return transliterator.get();
        }
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> transliterator(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<int32_t>(id.size()))),
            UTRANS_FORWARD, status));
        if (U_FAILURE(status)) transliterator.reset();
        // A system ICU lacks is not asked for again.
        made.emplace_back(std::string(id), std::move(transliterator));
        return made.back().second.get();
    }
};

PcText::PcText() : transliterators_(std::make_unique<Transliterators>()) {}
PcText::~PcText() = default;

std::size_t PcText::transliteratorsMade() const { return transliterators_->made.size(); }

// Letters of another script in Latin letters ("Жуков" as "Zhukov").
std::u32string PcText::transliterated(std::u32string_view run, UScriptCode script) {
    const icu::Transliterator* latin = transliterators_->get(systemFor(script, run));
    if (latin == nullptr) return {};
    icu::UnicodeString text = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(run.data()),
                                                            static_cast<int32_t>(run.size()));
    latin->transliterate(text);
    std::u32string out = utf32Of(text);
    // BGN/PCGN's middle dot only tells "t·s" from "ts".
    std::erase(out, U'\u00B7');
    if (hasNoCase(run)) capitaliseWords(out);
    return out;
}

std::string PcText::convert(std::u32string_view text, std::size_t maxBytes) {
    const std::size_t nearAtStart = stats.charactersTransliterated;
    std::string out;
    bool pendingBlank = false;
    bool anyTransliterated = false;
    std::u32string foreign;  // letters of another script, written out as a run
    UScriptCode foreignScript = USCRIPT_COMMON;
    const auto append = [&](char32_t base, std::u32string_view marks) {
        const std::size_t before = out.size();
        if (pendingBlank) out.push_back(' ');
        const std::size_t start = out.size();
        bool written = base < 0x7F && marks.empty() ? (out.push_back(static_cast<char>(base)), true)
                                                    : appendLetter(out, base, marks, stats);
        if (!written) {
            out.resize(before);
            return false;
        }
        if (out.size() == start) out.resize(before);  // nothing written: keep the blank for what follows
        pendingBlank = pendingBlank && out.size() == before;
        return true;
    };
    const auto flushForeign = [&] {
        if (foreign.empty()) return;
        // Characters of no script alone (a snowman) are no letters; ICU is
        // not asked about them.
        const std::u32string latin =
            foreignScript == USCRIPT_COMMON ? std::u32string{} : transliterated(foreign, foreignScript);
        bool wrote = false;
        for (std::size_t k = 0; k < latin.size();) {
            const char32_t c = latin[k];
            std::size_t end = k + 1;
            while (end < latin.size() && isCombining(latin[end])) ++end;
            if (isBlank(c)) {
                pendingBlank = pendingBlank || !out.empty();
            } else if (!isCombining(c)) {
                // BGN/PCGN's accents stay where the PC set has the letter.
                wrote = append(c, std::u32string_view(latin).substr(k + 1, end - k - 1)) || wrote;
            }
            k = end;
        }
        if (wrote) {
            anyTransliterated = true;
        } else {
            stats.charactersDropped += foreign.size();
        }
        foreign.clear();
        foreignScript = USCRIPT_COMMON;
    };
    const auto addForeign = [&](std::u32string_view letters) {
        const UScriptCode script = scriptOf(letters.front());
        if (script != USCRIPT_COMMON && foreignScript != USCRIPT_COMMON && script != foreignScript) flushForeign();
        if (script != USCRIPT_COMMON) foreignScript = script;
        foreign.append(letters);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = text[i];
        if (isBlank(c)) {
            if (isControl(c)) ++stats.charactersTransliterated;
            flushForeign();
            pendingBlank = !out.empty();
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && isCombining(text[end])) ++end;
        if (isCombining(c)) {
            if (!foreign.empty()) {
                foreign.append(text.substr(i, end - i));  // marks of another script's letters
            } else {
                stats.charactersDropped += end - i;  // marks with no letter before them
            }
            i = end;
            continue;
        }
        const std::u32string_view marks = text.substr(i + 1, end - i - 1);
        bool kept = false;
        if (foreign.empty() || c < 0x80) {
            const std::size_t nearBefore = stats.charactersTransliterated;
            if (!foreign.empty()) flushForeign();
            kept = append(c, marks);
            if (!kept && c >= 0x80) {
                // A letter with marks the tables do not know: its base letter
                // and its first mark.
                const std::u32string parts = decomposed(c);
                if (parts.size() > 1 && parts[0] < 0x250) {
                    std::u32string allMarks = parts.substr(1);
                    allMarks.append(marks);
                    kept = append(parts[0], allMarks);
                    if (kept && stats.charactersTransliterated == nearBefore) ++stats.charactersTransliterated;
                }
            }
        }
        if (!kept) addForeign(text.substr(i, end - i));
        i = end;
    }
    flushForeign();
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() > maxBytes) {
        out.resize(maxBytes);
        while (!out.empty() && out.back() == ' ') out.pop_back();
        ++stats.textsCut;
    }
    if (anyTransliterated) {
        ++stats.textsTransliterated;
        if (stats.transliterated.size() < 3) stats.transliterated.push_back(example(text, out));
    } else if (stats.charactersTransliterated > nearAtStart && stats.replaced.size() < 3) {
        stats.replaced.push_back(example(text, out));
    }
    return out;
}

std::string upperCasedUtf8(std::u32string_view text) {
    // Most names are ASCII, which needs no library.
    if (std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; })) {
        std::string ascii;
        ascii.reserve(text.size());
        for (const char32_t c : text) ascii += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return ascii;
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                                static_cast<std::int32_t>(text.size()));
    unicode.toUpper(icu::Locale::getRoot());
    std::string utf8;
    unicode.toUTF8String(utf8);
    return utf8;
}

}  // namespace talverine::gedcom
