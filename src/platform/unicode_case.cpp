#include "platform/unicode_case.hpp"

#include <algorithm>

#include "platform/ascii.hpp"
#include "platform/cp437.hpp"

namespace talverine::platform {

namespace {

struct Capital {
    char32_t lower;
    std::string_view upper;  // UTF-8
};

// The characters of the PC set beyond a to z that have a capital, by code
// point. The set's other characters (its capitals, ª, º, ⁿ, symbols, box
// drawing) have none.
constexpr Capital kCapitals[] = {
    {U'\u00B5', "\u039C"},  // micro sign: Greek capital mu
    {U'\u00DF', "SS"},
    {U'\u00E0', "\u00C0"}, {U'\u00E1', "\u00C1"}, {U'\u00E2', "\u00C2"}, {U'\u00E4', "\u00C4"},
    {U'\u00E5', "\u00C5"}, {U'\u00E6', "\u00C6"}, {U'\u00E7', "\u00C7"}, {U'\u00E8', "\u00C8"},
    {U'\u00E9', "\u00C9"}, {U'\u00EA', "\u00CA"}, {U'\u00EB', "\u00CB"}, {U'\u00EC', "\u00CC"},
    {U'\u00ED', "\u00CD"}, {U'\u00EE', "\u00CE"}, {U'\u00EF', "\u00CF"}, {U'\u00F1', "\u00D1"},
    {U'\u00F2', "\u00D2"}, {U'\u00F3', "\u00D3"}, {U'\u00F4', "\u00D4"}, {U'\u00F6', "\u00D6"},
    {U'\u00F9', "\u00D9"}, {U'\u00FA', "\u00DA"}, {U'\u00FB', "\u00DB"}, {U'\u00FC', "\u00DC"},
    {U'\u00FF', "\u0178"},  // y diaeresis: its capital lies outside Latin-1
    {U'\u0192', "\u0191"},  // f hook
    {U'\u03B1', "\u0391"}, {U'\u03B4', "\u0394"}, {U'\u03B5', "\u0395"}, {U'\u03C0', "\u03A0"},
    {U'\u03C3', "\u03A3"}, {U'\u03C4', "\u03A4"}, {U'\u03C6', "\u03A6"},
};

static_assert(std::is_sorted(std::begin(kCapitals), std::end(kCapitals),
                             [](const Capital& a, const Capital& b) { return a.lower < b.lower; }));

const Capital* capitalOf(char32_t ch) {
    const auto it = std::lower_bound(std::begin(kCapitals), std::end(kCapitals), ch,
                                     [](const Capital& capital, char32_t wanted) { return capital.lower < wanted; });
    return it != std::end(kCapitals) && it->lower == ch ? it : nullptr;
}

}  // namespace

std::string unicodeUpperCased(std::string_view pcUtf8) {
    std::string out;
    out.reserve(pcUtf8.size());
    while (!pcUtf8.empty()) {
        if (static_cast<unsigned char>(pcUtf8.front()) < 0x80) {
            out += upperCased(pcUtf8.front());
            pcUtf8.remove_prefix(1);
            continue;
        }
        const Utf8Step step = decodeUtf8(pcUtf8);
        const bool character = step.kind == Utf8Step::Kind::Character;
        const std::size_t length = character ? step.length : 1;
        if (const Capital* capital = character ? capitalOf(step.ch) : nullptr)
            out += capital->upper;
        else
            out += pcUtf8.substr(0, length);
        pcUtf8.remove_prefix(length);
    }
    return out;
}

}  // namespace talverine::platform
