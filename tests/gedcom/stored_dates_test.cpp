/*
 * Checks that packed dates survive a trip through GEDCOM text in versions 5.5.1 and 7.0. Each row
 * of the first table is turned into a value and a phrase by gedcomDate, laid out as DATE and
 * PHRASE lines by dateLines, wrapped in a one-person file by birthRead and read back through
 * convertGedcom; the result must equal the date it started from. The second table feeds
 * hand-written lines to birthRead alone and fixes which phrases count as a date and which are
 * passed over.
 */
#include "gedcom/stored_dates.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gedcom/converter.hpp"

namespace talverine::gedcom {
namespace {

using paf::DateModifier;
using paf::packDate;

// The birth date the bridge reads from an individual's BIRT lines.
paf::PafDate birthRead(std::string_view version, std::string_view birthLines) {
    // The lines passed in sit below BIRT, so they must carry their own level numbers and each end
    // in a newline; without the last newline, 0 TRLR would run on from the date.
    const std::string file = "0 HEAD\n1 GEDC\n2 VERS " + std::string(version) + "\n1 CHAR UTF-8\n0 @I1@ INDI\n1 BIRT\n" +
                             std::string(birthLines) + "0 TRLR\n";
    const ConversionResult result = convertGedcom(file);
    EXPECT_TRUE(result.ok) << result.error;
    // A failed EXPECT_TRUE does not leave the function, so a refused file can get here with no
    // people, and front() on an empty list is undefined.
    return result.database.people.empty() ? paf::PafDate{} : result.database.people.front().birth.date;
}

std::string dateLines(const GedcomDate& date) {
    // An empty value still gets a bare DATE line, because the phrase hangs below it at level 3:
    // month 13 alone becomes "2 DATE" and "3 PHRASE SEE NOTE" in 7.0.
    std::string lines = date.value.empty() ? "2 DATE\n" : "2 DATE " + date.value + "\n";
    if (!date.phrase.empty()) lines += "3 PHRASE " + date.phrase + "\n";
    return lines;
}

TEST(StoredDates, EveryStoredFormIsWrittenAndReadBack) {
    // Version 5.5.1 has no phrase column, as its phrase stands in parentheses inside the value.
    // INT takes the modifier's place there, so "about 31 June 1950" is "INT JUN 1950 (ABT 31 JUN
    // 1950)", while 7.0 keeps "ABT JUN 1950" beside the phrase. The value holds only the part that
    // makes a real date: 29 FEB 1900 falls back to FEB 1900, since 1900 was no leap year.
    const struct {
        paf::PafDate date;
        std::string_view v551, v70, phrase70;
    } cases[] = {
        {packDate(1950, 9, 29, DateModifier::Plain), "29 SEP 1950", "29 SEP 1950", ""},
        {packDate(1950, 9, 0, DateModifier::Plain), "SEP 1950", "SEP 1950", ""},
        {packDate(1850, 0, 0, DateModifier::About), "ABT 1850", "ABT 1850", ""},
        {packDate(1850, 3, 2, DateModifier::Before), "BEF 2 MAR 1850", "BEF 2 MAR 1850", ""},
        {packDate(1850, 0, 0, DateModifier::After), "AFT 1850", "AFT 1850", ""},
        {packDate(2000, 2, 29, DateModifier::Plain), "29 FEB 2000", "29 FEB 2000", ""},
        {packDate(950, 1, 15, DateModifier::Plain), "15 JAN 950", "15 JAN 950", ""},
        {packDate(0, 13, 0, DateModifier::Plain), "(SEE NOTE)", "", "SEE NOTE"},
        {packDate(1850, 13, 0, DateModifier::Plain), "INT 1850 (SEE NOTE 1850)", "1850", "SEE NOTE 1850"},
        {packDate(1850, 13, 4, DateModifier::About), "INT 1850 (ABT 4 SEE NOTE 1850)", "ABT 1850",
         "ABT 4 SEE NOTE 1850"},
        {packDate(0, 3, 12, DateModifier::Plain), "(12 MAR)", "", "12 MAR"},
        {packDate(0, 3, 0, DateModifier::Before), "(BEF MAR)", "", "BEF MAR"},
        {packDate(0, 2, 30, DateModifier::Plain), "(30 FEB)", "", "30 FEB"},
        {packDate(1850, 0, 12, DateModifier::Plain), "INT 1850 (day 12, month unknown, 1850)", "1850",
         "day 12, month unknown, 1850"},
        {packDate(0, 0, 5, DateModifier::After), "(AFT day 5, month unknown)", "", "AFT day 5, month unknown"},
        {packDate(1950, 6, 31, DateModifier::About), "INT JUN 1950 (ABT 31 JUN 1950)", "ABT JUN 1950",
         "ABT 31 JUN 1950"},
        {packDate(1900, 2, 29, DateModifier::Plain), "INT FEB 1900 (29 FEB 1900)", "FEB 1900", "29 FEB 1900"},
        {packDate(1850, 20, 12, DateModifier::Plain), "INT 1850 (12 month 20 1850)", "1850", "12 month 20 1850"},
        {packDate(0, 25, 0, DateModifier::Plain), "(month 25)", "", "month 25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.v551));
        const GedcomDate v551 = gedcomDate(c.date, GedcomVersion::V551);
        EXPECT_EQ(v551.value, c.v551);
        EXPECT_EQ(v551.phrase, "");
        const GedcomDate v70 = gedcomDate(c.date, GedcomVersion::V70);
        EXPECT_EQ(v70.value, c.v70);
        EXPECT_EQ(v70.phrase, c.phrase70);
        EXPECT_EQ(birthRead("5.5.1", dateLines(v551)), c.date);
        EXPECT_EQ(birthRead("7.0", dateLines(v70)), c.date);
    }
    // Four zero bytes, whatever the modifier bits say, are no date.
    EXPECT_TRUE(gedcomDate(paf::PafDate{}, GedcomVersion::V551).empty());
    EXPECT_TRUE(gedcomDate(packDate(0, 0, 0, DateModifier::About), GedcomVersion::V70).empty());
}

TEST(StoredDates, OtherPhrasesReadAsBefore) {
    // The wording must fit closely before a phrase counts: "(12 MARCH)" gives no date, but "31
    // apr" is accepted in small letters and takes 1902 from its DATE line. "INT 1900 (12 MAR)"
    // stays at 1900, since 12 March 1900 is a date GEDCOM can say outright.
    const struct {
        std::string_view version, lines;
        paf::PafDate read;
    } cases[] = {
        {"5.5.1", "2 DATE INT 1900 (12 MAR)\n", packDate(1900, 0, 0, DateModifier::Plain)},
        {"5.5.1", "2 DATE INT 1995 (from estimated age)\n", packDate(1995, 0, 0, DateModifier::Plain)},
        {"5.5.1", "2 DATE (No idea of the date)\n", paf::PafDate{}},
        {"5.5.1", "2 DATE (ABT 12 MAR 1950)\n", paf::PafDate{}},
        {"5.5.1", "2 DATE (12 MARCH)\n", paf::PafDate{}},
        {"5.5.1", "2 DATE (SEE NOTE 1950 maybe)\n", paf::PafDate{}},
        {"7.0", "2 DATE 1950\n3 PHRASE in the spring\n", packDate(1950, 0, 0, DateModifier::Plain)},
        {"7.0", "2 DATE BET 1950 AND 1960\n3 PHRASE 1955\n", packDate(1950, 0, 0, DateModifier::After)},
        {"7.0", "2 DATE\n3 PHRASE the day after\n", paf::PafDate{}},
        // The words this program writes for a date GEDCOM cannot say, from
        // another writer: a phrase without a year takes the date's.
        {"5.5.1", "2 DATE INT 1850 (SEE NOTE)\n", packDate(1850, 13, 0, DateModifier::Plain)},
        {"5.5.1", "2 DATE INT 1850 (day 12, month unknown)\n", packDate(1850, 0, 12, DateModifier::Plain)},
        {"7.0", "2 DATE 1902\n3 PHRASE 31 apr\n", packDate(1902, 4, 31, DateModifier::Plain)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lines));
        EXPECT_EQ(birthRead(c.version, c.lines), c.read);
    }
}

}  // namespace
}  // namespace talverine::gedcom
