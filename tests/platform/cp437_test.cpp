/*
 * Checks the conversions between PC character bytes, Unicode characters and UTF-8 text by fixed
 * examples and by round trips over the whole byte range. Single bytes go through cp437ToUnicode
 * and come back through unicodeToCp437; whole strings go through toUtf8 and fromUtf8, where one
 * character that cannot be converted refuses the entire text. The UTF-8 decoder is tested on its
 * own for its three outcomes: a character, an incomplete sequence and an invalid one.
 */
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace talverine::platform {
namespace {

TEST(Cp437, KnownCharactersOfTheSet) {
    struct Case {
        std::uint8_t byte;
        char32_t ch;
    } cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x0D, U'\u266A'},
        {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
        {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9E, U'\u20A7'},
        {0xB0, U'\u2591'}, {0xC4, U'\u2500'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'},
        {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xF9, U'\u2219'},
        {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437ToUnicode(c.byte), c.ch) << int(c.byte);
}

// Bytes 0x00 and 0x20 both show as a space, so the loop starts at 1 and the space must map back to
// 0x20.
TEST(Cp437, EveryByteButZeroHasItsOwnCharacterAndMapsBack) {
    for (int b = 1; b < 256; ++b) {
        const char32_t ch = cp437ToUnicode(static_cast<std::uint8_t>(b));
        EXPECT_EQ(unicodeToCp437(ch), b) << b;
    }
    EXPECT_EQ(unicodeToCp437(U' '), 0x20);
    EXPECT_EQ(unicodeToCp437(U'\n'), 0x0A);
    EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);  // euro sign
    // The sum is 0x100E8, whose low 16 bits are a letter the set has; a lookup that cut the value
    // to 16 bits would wrongly find it.
    EXPECT_EQ(unicodeToCp437(U'\u00E8' + 0x10000), std::nullopt);
}

TEST(Cp437, UpperCaseTakesTheCapitalsTheSetHas) {
    // Lower-case letter, capital, and what Unicode calls them.
    const std::pair<std::uint8_t, std::uint8_t> capitals[] = {
        {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
    };
    for (const auto& [lower, upper] : capitals) {
        EXPECT_EQ(static_cast<std::uint8_t>(upperCasedPc(static_cast<char>(lower))), upper) << int(lower);
        EXPECT_EQ(cp437ToUnicode(upper), cp437ToUnicode(lower) - 0x20) << int(lower);
    }
    int changed = 0;
    for (int b = 0; b < 256; ++b) changed += upperCasedPc(static_cast<char>(b)) != static_cast<char>(b);
    // The 26 ASCII letters and the eight pairs above change, and no other byte does.
    EXPECT_EQ(changed, 26 + 8);
    for (const char kept : {'A', 'Z', '1', '\x8A', '\x93', '\x80', '\xE1'}) EXPECT_EQ(upperCasedPc(kept), kept);
    EXPECT_EQ(upperCasedPc('q'), 'Q');
}

TEST(Cp437, Utf8EncodingAndDecodingAgree) {
    for (const char32_t ch : {U'A', U'\u00E9', U'\u2580', U'\U0001F600'}) {
        std::string bytes;
        appendUtf8(bytes, ch);
        const Utf8Step step = decodeUtf8(bytes);
        EXPECT_EQ(step.kind, Utf8Step::Kind::Character);
        EXPECT_EQ(step.ch, ch);
        EXPECT_EQ(step.length, bytes.size());
        // For 'A' this leaves an empty view, so empty input counts as incomplete, not invalid.
        EXPECT_EQ(decodeUtf8(std::string_view(bytes).substr(0, bytes.size() - 1)).kind,
                  Utf8Step::Kind::Incomplete);
    }
    std::string surrogate;
    appendUtf8(surrogate, 0xD800);
    EXPECT_TRUE(surrogate.empty());
}

TEST(Cp437, MalformedUtf8IsRefused) {
    // In order: a stray continuation byte, two overlong slashes, a surrogate, a value above
    // U+10FFFF, a five-byte lead, and a lead without its continuation.
    for (const std::string_view bad :
         {"\x80", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80", "\xc3("}) {
        EXPECT_EQ(decodeUtf8(bad).kind, Utf8Step::Kind::Invalid) << bad;
        EXPECT_EQ(fromUtf8(bad), std::nullopt);
    }
}

TEST(Cp437, TextsConvertBothWays) {
    const std::string pc = "CAF\x90 \xdf\xdb \x01";
    const std::string utf8 = toUtf8(pc);
    EXPECT_EQ(utf8, "CAF\u00C9 \u2580\u2588 \u263A");
    EXPECT_EQ(fromUtf8(utf8), pc);
    EXPECT_EQ(fromUtf8("M\u00fcller.dat"), "M\x81ller.dat");
    EXPECT_EQ(fromUtf8("price\u20AC.txt"), std::nullopt);
    EXPECT_EQ(fromUtf8("name\xff"), std::nullopt);
    EXPECT_EQ(fromUtf8(""), "");
    // A file's text keeps its line ends and tabs, where the screen shows symbols.
    EXPECT_EQ(textToUtf8("CAF\x90\tx\r\n\x01"), "CAF\u00C9\tx\r\n\x01");
}

}  // namespace
}  // namespace talverine::platform
