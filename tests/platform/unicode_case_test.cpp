/*
 * Compares the program's own capitals with those of ICU, which serves as the reference. Single PC
 * characters are tried first, then names, then all 256 in one text and random mixtures, each
 * brought to UTF-8 by `toUtf8`. The last test covers input outside that set, where the two are
 * meant to differ, so its results are written out.
 */
#include "platform/unicode_case.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/cp437.hpp"

namespace talverine::platform {
namespace {

// What ICU makes of a text: Unicode's full case mapping, root locale.
std::string icuUpperCased(const std::string& utf8) {
    std::string out;
    icu::UnicodeString::fromUTF8(utf8).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

// The length is given as 1, so byte 0 makes a text of one character and not an empty one.
std::string pcCharacter(int byte) { return toUtf8(std::string(1, static_cast<char>(byte))); }

TEST(UnicodeUpperCased, GivesWhatIcuGivesForEveryPcCharacter) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string ch = pcCharacter(byte);
        EXPECT_EQ(unicodeUpperCased(ch), icuUpperCased(ch)) << "PC character " << byte;
    }
}

TEST(UnicodeUpperCased, GivesWhatIcuGivesForWholeTexts) {
    const std::string names[] = {
        "",
        "Lef\u00E8vre",
        "\u00E7elik",
        "Gro\u00DF",
        "stra\u00DFe stra\u00DFe",
        "\u00B5ller",
        "\u00FFvon",
        "\u03C3\u03C4\u03B1",
        "van der Berg-\u00E5str\u00F6m",
        "O'Brien \u00E6\u00F1\u00FC",
    };
    for (const std::string& name : names) EXPECT_EQ(unicodeUpperCased(name), icuUpperCased(name)) << name;

    std::string everyCharacter;
    for (int byte = 0; byte < 256; ++byte) everyCharacter += pcCharacter(byte);
    EXPECT_EQ(unicodeUpperCased(everyCharacter), icuUpperCased(everyCharacter));

    // Texts of PC characters in any order, so that no neighbour changes a
    // character's capital.
    std::mt19937 random(1);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int text = 0; text < 200; ++text) {
        std::string pc;
        for (int i = 0; i < 16; ++i) pc += static_cast<char>(byte(random));
        const std::string utf8 = toUtf8(pc);
        EXPECT_EQ(unicodeUpperCased(utf8), icuUpperCased(utf8)) << utf8;
    }
}

TEST(UnicodeUpperCased, KeepsWhatIsNotAPcCharacter) {
    const std::string cases[] = {"\u014D", "\u0101b", "\xFF" "a", "\xC3", "a\xE2\x82"};
    const std::string upper[] = {"\u014D", "\u0101B", "\xFF" "A", "\xC3", "A\xE2\x82"};
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(unicodeUpperCased(cases[i]), upper[i]) << i;
}

}  // namespace
}  // namespace talverine::platform
