// The packed date: decoding, packing, the event key and its date text.

#include <gtest/gtest.h>

#include <string>

#include "paf/date.hpp"

namespace talverine::paf {
namespace {

// Table-driven checks of a date packed into three bytes: decoding, packing, ordering, and the
// numeric event key with its text. Read as one 24-bit number, high byte first, the bytes hold the
// year in the top 12 bits, then 5 bits of month code, 5 of day and 2 of modifier. For example 79
// E4 F6 splits into 0x79E, 01001, 11101 and 10, which is 1950, 9, 29 and Plain. The decoding table
// pins that layout from raw bytes, and the packing table then checks both directions against it.
PafDate raw(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4 = 0) { return PafDate{{b1, b2, b3, b4}}; }

struct DecodeCase {
    PafDate date;
    DateParts parts;  // day, month, year
    // The five bits as stored, so 0 to 31, whereas the month in parts is 0 for a code above 12.
    int monthCode;
    DateModifier modifier;
};

TEST(DecodeDate, TakesEachBitFieldFromItsPlace) {
    const DecodeCase cases[] = {
        {raw(0x79, 0xE4, 0xF6), {29, 9, 1950}, 9, DateModifier::Plain},
        {raw(0, 0, 0), {0, 0, 0}, 0, DateModifier::Before},
        // Byte 4 is not part of the value.
        {raw(0x79, 0xE4, 0xF6, 0xFF), {29, 9, 1950}, 9, DateModifier::Plain},
        // SEE NOTE and the codes beyond it carry no month.
        {raw(0x00, 0x06, 0x80), {0, 0, 0}, 13, DateModifier::Before},
        {raw(0x00, 0x0F, 0xFF), {31, 0, 0}, 31, DateModifier::After},
        {raw(0x00, 0x06, 0x00), {0, 12, 0}, 12, DateModifier::Before},
        {raw(0xFF, 0xF0, 0x05), {1, 0, 4095}, 0, DateModifier::About},
        {raw(0x00, 0x10, 0x84), {1, 1, 1}, 1, DateModifier::Before},
    };
    for (const auto& c : cases) {
        // The casts make the bytes print as numbers; a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << int(c.date.bytes[0]) << ' ' << int(c.date.bytes[1]) << ' '
                                        << int(c.date.bytes[2]));
        EXPECT_EQ(decodeDate(c.date), c.parts);
        EXPECT_EQ(monthCodeOf(c.date), c.monthCode);
        EXPECT_EQ(modifierOf(c.date), c.modifier);
    }
}

struct PackCase {
    int year, monthCode, day;
    DateModifier modifier;
    PafDate packed;
    DateParts decoded;
};

// A value too big for its field, or negative, becomes zero and leaves the other fields intact. The
// negative row shows that this is more than masking: -1 cut to 12 bits would give 4095, and -5 cut
// to 5 bits would give 27.
TEST(PackDate, IsTheInverseOfDecodingAndZeroesWhatDoesNotFit) {
    const PackCase cases[] = {
        {1950, 9, 29, DateModifier::Plain, raw(0x79, 0xE4, 0xF6), {29, 9, 1950}},
        {1850, 1, 12, DateModifier::About, raw(0x73, 0xA0, 0xB1), {12, 1, 1850}},
        {1850, 0, 0, DateModifier::Before, raw(0x73, 0xA0, 0x00), {0, 0, 1850}},
        {0, 13, 0, DateModifier::Plain, raw(0x00, 0x06, 0x82), {0, 0, 0}},
        {4095, 12, 31, DateModifier::After, raw(0xFF, 0xF6, 0x7F), {31, 12, 4095}},
        {4096, 5, 3, DateModifier::Plain, raw(0x00, 0x02, 0x8E), {3, 5, 0}},
        {1900, 2, 32, DateModifier::Plain, raw(0x76, 0xC1, 0x02), {0, 2, 1900}},
        {-1, 2, -5, DateModifier::Plain, raw(0x00, 0x01, 0x02), {0, 2, 0}},
        {1900, 32, 1, DateModifier::Plain, raw(0x76, 0xC0, 0x06), {1, 0, 1900}},
        {1900, -1, 1, DateModifier::Plain, raw(0x76, 0xC0, 0x06), {1, 0, 1900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << '/' << c.monthCode << '/' << c.day);
        const PafDate packed = packDate(c.year, c.monthCode, c.day, c.modifier);
        EXPECT_EQ(packed, c.packed);
        EXPECT_EQ(decodeDate(packed), c.decoded);
        EXPECT_EQ(modifierOf(packed), c.modifier);
    }
}

TEST(PackDate, ModifierLeavesTheDecodedDateAlone) {
    for (const auto modifier : {DateModifier::Before, DateModifier::About, DateModifier::After})
        EXPECT_EQ(decodeDate(packDate(1850, 1, 12, modifier)), decodeDate(packDate(1850, 1, 12, DateModifier::Plain)));
}

// This holds because the fields run from year down to modifier. 31 Aug 1851 packs as 73 B4 7E and
// 1 Sep 1851 as 73 B4 86, so the third byte decides.
TEST(PafDateOrder, BytewiseComparisonIsChronological) {
    const PafDate ordered[] = {
        packDate(0, 0, 0, DateModifier::Before),   packDate(1850, 12, 31, DateModifier::After),
        packDate(1851, 1, 1, DateModifier::Plain), packDate(1851, 8, 31, DateModifier::Plain),
        packDate(1851, 9, 1, DateModifier::Plain), packDate(2024, 2, 29, DateModifier::Plain),
    };
    for (std::size_t i = 1; i < std::size(ordered); ++i) EXPECT_LT(ordered[i - 1], ordered[i]) << i;
}

struct KeyCase {
    DateParts parts;
    std::int32_t key;
    std::string text;
};

// The key is month * 1000000 + day * 10000 + year, so 29 Sep 1950 gives 9000000 + 290000 + 1950 =
// 9291950. Sorting by it groups anniversaries, with the year last.
TEST(EventKey, OrdersByMonthDayYearAndFormatsForReports) {
    const KeyCase cases[] = {
        {{15, 1, 950}, 1150950, "15 Jan 950"},
        {{29, 9, 1950}, 9291950, "29 Sep 1950"},
        {{5, 3, 1900}, 3051900, " 5 Mar 1900"},
        {{31, 12, 4095}, 12314095, "31 Dec 4095"},
        {{1, 1, 0}, 1010000, " 1 Jan 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eventKey(c.parts), c.key);
        // The text is made from the key alone; the day is padded to two places with a space, the
        // year not at all.
        EXPECT_EQ(formatEventDate(c.key), c.text);
    }
}

}  // namespace
}  // namespace talverine::paf
