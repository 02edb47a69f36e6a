// Report lines: the name forms, every destination's line, the index lines,
// and the pass that builds them from TEMP.DAT.

#include "report/report_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/destinations.hpp"
#include "report/line_forms.hpp"
#include "report_fixture.hpp"

namespace talverine::report {
namespace {

using testing::textAt;

// The texts are views, as NameLookup gives them: of literals here.
PersonName person(std::string_view given1, std::string_view given2, std::string_view given3,
                  std::string_view surname, std::string_view title = {}) {
    // The tests count on RIN 12 and an ID number of ten characters, blanks included, unless they
    // change them. The name strings must outlive the result, because it does not own their text.
    PersonName p;
    p.rin = 12;
    p.given = {given1, given2, given3};
    p.surname = surname;
    p.title = title;
    p.idNumber = "A12       ";
    return p;
}

// The flag and the surname are set separately, so an empty argument gives a woman marked as
// married whose married surname has no text. fitName then falls back to "Mary JONES", while
// indexName still puts the empty surname first.
PersonName marriedWoman(std::string_view married) {
    PersonName p = person("Mary", "", "", "Jones");
    p.hasMarriedSurname = true;
    p.marriedSurname = married;
    return p;
}

// Going by the expected lines, print options 1 to 3 give lines in columns, 4 gives comma-separated
// fields and 5 a calendar entry. Identifier 1 shows the RIN or MRIN, 2 the ID number and 3
// neither. The year matters to option 5, which moves the event into it.
LineOptions options(std::int16_t printOption, std::int16_t identifier) {
    LineOptions o;
    o.printOption = printOption;
    o.identifier = identifier;
    o.currentYear = 2026;
    return o;
}

// The blank belongs to the join and not to the words, so a missing given name or title leaves
// neither a double blank nor one at the end.
TEST(LineForms, JoinWordsLeavesNoGapForAnEmptyWord) {
    EXPECT_EQ(joinWords("a", "b"), "a b");
    EXPECT_EQ(joinWords("", "b"), "b");
    EXPECT_EQ(joinWords("a", ""), "a");
    EXPECT_EQ(joinWords("", ""), "");
}

// Names shorten in a fixed order: the title goes, then the third, second and first given names
// become initials, then the initials go from the last to the first. A change to that order shows
// here as a different text at the same width.
TEST(LineForms, FitNameTakesTheFirstCandidateThatFits) {
    const PersonName john = person("John", "Henry", "Albert", "Smith", "Jr.");
    const PersonName mary = person("Mary", "", "", "Jones");
    struct Case {
        PersonName who;
        int width;
        std::int16_t identifier;
        bool marriedNames;
        std::string expected;
    };
    // The full name of John is 27 characters: 4, 5, 6, 5 and 3 plus four blanks. Width 26 drops
    // the title and leaves 23. Width 22 takes the form of 18 characters, 17 the one of 14, 13 the
    // one of 11, 10 the one of 9 and 8 the one of 7. For the married woman "M (JONES) SMITH" is
    // exactly 15, where the full form needs 18.
    const Case cases[] = {
        {john, 62, 3, false, "John Henry Albert SMITH Jr."},
        {john, 27, 3, false, "John Henry Albert SMITH Jr."},  // exactly the width
        {john, 26, 3, false, "John Henry Albert SMITH"},      // the title goes first
        {john, 22, 3, false, "John Henry A SMITH"},
        {john, 17, 3, false, "John H A SMITH"},
        {john, 13, 3, false, "J H A SMITH"},
        {john, 10, 3, false, "J H SMITH"},
        {john, 8, 3, false, "J SMITH"},
        {john, 6, 3, false, "SMITH"},  // surname alone
        {john, 3, 3, false, "SMITH"},  // even when too long
        {mary, 4, 3, false, "JONES"},
        {mary, 10, 1, false, "   12 Mary JONES"},       // the prefix is not counted
        {mary, 10, 2, false, "A12        Mary JONES"},  // ID as stored, trailing blanks kept
        {person("", "", "", ""), 62, 3, false, ""},
        {person("", "", "", ""), 62, 1, false, "   12 "},
        {marriedWoman("Smith"), 62, 3, true, "Mary (JONES) SMITH"},
        {marriedWoman("Smith"), 62, 3, false, "Mary JONES"},
        {marriedWoman(""), 62, 3, true, "Mary JONES"},
        {marriedWoman("Smith"), 15, 3, true, "M (JONES) SMITH"},
    };
    for (const Case& c : cases) {
        LineOptions o = options(1, c.identifier);
        o.marriedNames = c.marriedNames;
        EXPECT_EQ(fitName(c.who, c.width, o), c.expected) << c.width << " " << c.expected;
    }
}

// A spouse's name is fitted to the width given, never to the run's, and
// without the identifier a birthday's name starts with.
TEST(LineForms, FitSpouseNameTakesItsWidthAndNoIdentifier) {
    // The options ask for the RIN and a width of 62, so a spouse's name that followed them would
    // start with "   12 " and would not shorten at 17.
    LineOptions o = options(1, run::kShowRin);
    o.nameWidth = 62;
    const std::optional<PersonName> john = person("John", "Henry", "Albert", "Smith", "Jr.");
    EXPECT_EQ(fitSpouseName(john, 62, o), "John Henry Albert SMITH Jr.");
    // "John Henry A SMITH" has 18 characters and misses the width by one, so the next form, of 14,
    // is taken.
    EXPECT_EQ(fitSpouseName(john, 17, o), "John H A SMITH");
    // The word for a missing spouse is never shortened: its seven characters stand even in a width
    // of 3.
    EXPECT_EQ(fitSpouseName(std::nullopt, 3, o), "Unknown");
}

// indexName takes no options, so nothing switches the married form off here as marriedNames does
// in fitName. The comma stays even without a surname, and the title comes after the given names.
TEST(LineForms, IndexNamePutsTheSurnameFirst) {
    struct Case {
        PersonName who;
        std::string expected;
    };
    const Case cases[] = {
        {person("John", "Henry", "Albert", "Smith", "Jr."), "SMITH, John Henry Albert Jr."},
        {person("", "Henry", "", "Smith"), "SMITH, Henry"},
        {person("", "", "", "Smith"), "SMITH,"},
        {person("", "", "", "", "Dr"), ", Dr"},
        {person("", "", "", ""), ","},
        {marriedWoman("Smith"), "SMITH, Mary (JONES)"},
        // A married surname number that leads nowhere still counts.
        {marriedWoman(""), ", Mary (JONES)"},
    };
    for (const Case& c : cases) EXPECT_EQ(indexName(c.who), c.expected);
}

TEST(LineForms, BirthdayLinesOfEveryDestination) {
    PersonName mary = person("Mary", "Ann", "", "Jones");
    // The leading blank tells the forms apart: the column and calendar lines keep the ten
    // characters as stored, while the comma-separated line trims both ends to "A12".
    mary.idNumber = " A12      ";
    // A key is month times 1000000 plus day times 10000 plus year, so 5 January 1950 is 1000000 +
    // 50000 + 1950 = 1051950. Ordered by number, keys run by month and day first and by year last.
    constexpr std::int32_t fifthOfJanuary1950 = 1051950;
    constexpr std::int32_t christmas1875 = 12251875;
    struct Case {
        std::int32_t key;
        std::int16_t printOption;
        std::int16_t identifier;
        std::string expected;
    };
    // In option 4 day and month are plain numbers without padding. In option 5 the day is padded
    // to two places, the year is the current one, and the year of birth moves into brackets after
    // the name.
    const Case cases[] = {
        // Date in columns 1-11, RIN right-aligned in 13-17, name from 19.
        {fifthOfJanuary1950, 1, 1, " 5 Jan 1950    12 Mary Ann JONES"},
        // ID # in 13-22, name from 24.
        {fifthOfJanuary1950, 2, 2, " 5 Jan 1950  A12       Mary Ann JONES"},
        {fifthOfJanuary1950, 3, 3, " 5 Jan 1950 Mary Ann JONES"},
        {fifthOfJanuary1950, 4, 1, "5,1,1950,12,\"JONES, Mary Ann\""},
        {fifthOfJanuary1950, 4, 2, "5,1,1950,\"A12\",\"JONES, Mary Ann\""},
        {fifthOfJanuary1950, 4, 3, "5,1,1950,\"JONES, Mary Ann\""},
        {christmas1875, 4, 3, "25,12,1875,\"JONES, Mary Ann\""},
        {fifthOfJanuary1950, 5, 1, " 5/1/2026,\"   12 Mary Ann JONES (1950)\""},
        {fifthOfJanuary1950, 5, 2, " 5/1/2026,\" A12       Mary Ann JONES (1950)\""},
        {christmas1875, 5, 3, "25/12/2026,\"Mary Ann JONES (1875)\""},
    };
    for (const Case& c : cases) {
        LineOptions o = options(c.printOption, c.identifier);
        // The width depends on the identifier because a wider prefix leaves less room: 62 with the
        // RIN, 57 with the ID number, 68 with neither.
        o.nameWidth = columnLayout(1, c.identifier).nameWidth;
        EXPECT_EQ(composeReportLine(c.key, mary, o), c.expected);
    }
}

TEST(LineForms, AccentedSurnamesTakeTheCapitalsOfTheirText) {
    // A leap day as the date lets the same table check the calendar form in a year with 29
    // February, 2028, and in one without, 2026.
    constexpr std::int32_t leapDay1904 = 2291904;
    struct Case {
        std::string given;
        std::string surname;
        bool unicode;
        std::int16_t printOption;
        int currentYear;
        std::string expected;
    };
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\x82" followed directly by "d" would be read as one longer number.
    const Case cases[] = {
        // PC text: a to z and the eight letters the set has capitals for;
        // the e grave has none there.
        {"Marcel", "Lef\x8Avre", false, 3, 2026, "29 Feb 1904    12 Marcel LEF\x8AVRE"},
        {"Fr\x82" "d\x82ric", "B\x82langer", false, 3, 2026, "29 Feb 1904    12 Fr\x82" "d\x82ric B\x90LANGER"},
        {"Jos\x82", "\x87" "elik \x81\x84\x86\x91\x94\xA4", false, 4, 2026,
         "29,2,1904,12,\"\x80" "ELIK \x9A\x8E\x8F\x92\x99\xA5, Jos\x82\""},
        // UTF-8 text: by Unicode's rules, and widths count characters.
        {"Marcel", "Lefèvre", true, 3, 2026, "29 Feb 1904    12 Marcel LEFÈVRE"},
        {"Ayşe", "çelik", true, 4, 2026, "29,2,1904,12,\"ÇELIK, Ayşe\""},
        // 29 February in the calendar form: on the 28th unless this year
        // has one.
        {"Marcel", "Lef\x8Avre", false, 5, 2026, "28/2/2026,\"   12 Marcel LEF\x8AVRE (1904)\""},
        {"Marcel", "Lef\x8Avre", false, 5, 2028, "29/2/2028,\"   12 Marcel LEF\x8AVRE (1904)\""},
    };
    for (const Case& c : cases) {
        LineOptions o = options(c.printOption, 1);
        o.currentYear = c.currentYear;
        // The flag must match the bytes of the names: it decides whether they are capitalised and
        // measured as PC text or as UTF-8.
        o.unicode = c.unicode;
        EXPECT_EQ(composeReportLine(leapDay1904, person(c.given, "", "", c.surname), o), c.expected);
    }
    // Fitting counts the characters of UTF-8 text, not its bytes.
    LineOptions o = options(1, 3);
    o.unicode = true;
    // The full name is 21 characters but 25 bytes, since four of its letters take two bytes each.
    // Counting bytes would shorten it already at this width.
    EXPECT_EQ(fitName(person("Éléonore", "Zoë", "", "Bélanger"), 21, o), "Éléonore Zoë BÉLANGER");
    EXPECT_EQ(fitName(person("Éléonore", "Zoë", "", "Bélanger"), 20, o), "Éléonore Z BÉLANGER");
    // Both given names are initials here, and the 12 characters fit exactly. The initial É must be
    // taken as a whole character, since half of its two bytes would not be valid text.
    EXPECT_EQ(fitName(person("Éléonore", "Zoë", "", "Bélanger"), 12, o), "É Z BÉLANGER");
}

// The prefix and the name width add up to 80 columns in each layout: 18 + 62 with a RIN or MRIN,
// 23 + 57 with an ID number and 12 + 68 without either. A change to one column has to move the
// header and the width together.
TEST(LineForms, ColumnHeadersStandOverTheirColumns) {
    EXPECT_EQ(columnLayout(1, 1).header, "   Date       RIN Name");
    EXPECT_EQ(columnLayout(1, 2).header, "   Date     ID Number  Name");
    EXPECT_EQ(columnLayout(1, 3).header, "   Date     Name");
    EXPECT_EQ(columnLayout(2, 1).header, "   Date      MRIN Names");
    EXPECT_EQ(columnLayout(2, 3).header, "   Date     Names");
    EXPECT_EQ(columnLayout(1, 1).nameWidth, 62);
    EXPECT_EQ(columnLayout(1, 2).nameWidth, 57);
    EXPECT_EQ(columnLayout(1, 3).nameWidth, 68);
    EXPECT_EQ(columnLayout(2, 1).nameWidth, 62);
    EXPECT_EQ(columnLayout(2, 3).nameWidth, 68);
}

TEST(LineForms, MarriageLinesOfEveryDestination) {
    Couple couple{7, 0, person("John", "", "", "Smith"), person("Mary", "", "", "Jones")};
    // The husband's RIN is 1 and the wife's stays 12, so a line that showed a spouse's number in
    // place of MRIN 7 would not match.
    couple.husband->rin = 1;
    Couple divorced = couple;
    divorced.divorced = 1;
    Couple noHusband = couple;
    noHusband.husband.reset();
    constexpr std::int32_t june1975 = 6141975;
    struct Case {
        // The case only refers to its couple, so the three couples above must live as long as the
        // table.
        const Couple& couple;
        std::int16_t printOption;
        std::int16_t identifier;
        bool showDivorced;
        std::string expected;
    };
    // The divorce mark needs both a divorced couple and showDivorced, and it appears only in the
    // column forms, options 1 to 3. Option 5 also leaves out the MRIN even with identifier 1,
    // although a birthday keeps its RIN there.
    const Case cases[] = {
        // MRIN in columns 12-17, the mark in 18, names from 19.
        {couple, 1, 1, true, "14 Jun 1975     7 John SMITH and Mary JONES"},
        {divorced, 2, 1, true, "14 Jun 1975     7*John SMITH and Mary JONES"},
        {divorced, 3, 1, false, "14 Jun 1975     7 John SMITH and Mary JONES"},
        // Without MRINs the mark stands in column 12, names from 13.
        {divorced, 1, 3, true, "14 Jun 1975*John SMITH and Mary JONES"},
        {couple, 1, 3, false, "14 Jun 1975 John SMITH and Mary JONES"},
        {noHusband, 1, 1, false, "14 Jun 1975     7 Unknown and Mary JONES"},
        {couple, 4, 1, false, "14,6,1975,7,\"John SMITH and Mary JONES\""},
        {divorced, 4, 3, true, "14,6,1975,\"John SMITH and Mary JONES\""},
        {couple, 5, 1, false, "14/6/2026,\"John SMITH and Mary JONES (1975)\""},
        {noHusband, 5, 3, false, "14/6/2026,\"Unknown and Mary JONES (1975)\""},
    };
    for (const Case& c : cases) {
        LineOptions o = options(c.printOption, c.identifier);
        o.showDivorced = c.showDivorced;
        EXPECT_EQ(composeReportLine(june1975, c.couple, o), c.expected);
    }
}

// Options 1, 3 and 4 give the same form of index line, so only the identifier changes it. The ID
// number is trimmed inside its brackets, and the day keeps two places, which is why two blanks
// come before "5 Jan".
TEST(LineForms, IndexLinesOfBirthdaysAndMarriages) {
    const PersonName mary = person("Mary", "Ann", "", "Jones");
    EXPECT_EQ(indexLines(1051950, mary, options(1, 1)), std::vector<std::string>{"JONES, Mary Ann (12) -  5 Jan 1950"});
    EXPECT_EQ(indexLines(1051950, mary, options(3, 2)),
              std::vector<std::string>{"JONES, Mary Ann (A12) -  5 Jan 1950"});
    EXPECT_EQ(indexLines(1051950, mary, options(4, 3)), std::vector<std::string>{"JONES, Mary Ann -  5 Jan 1950"});

    // The divorce text stands in every index line of a divorced marriage,
    // whether the report marks it or not.
    const Couple divorced{7, 1, person("John", "", "", "Smith"), person("Mary", "", "", "Jones")};
    // A marriage gives two lines, the husband's first, so that it can be found under either
    // surname. Only the spouse who leads the line has the surname in front; the other is named as
    // in the report.
    EXPECT_EQ(indexLines(6141975, divorced, options(1, 1)),
              (std::vector<std::string>{"SMITH, John and Mary JONES - (7) 14 Jun 1975 (div)",
                                        "JONES, Mary and John SMITH - (7) 14 Jun 1975 (div)"}));
    // A missing spouse still gets a line of the index, in which "Unknown" stands without a comma.
    const Couple noWife{7, 0, person("John", "", "", "Smith"), std::nullopt};
    EXPECT_EQ(
        indexLines(6141975, noWife, options(1, 3)),
        (std::vector<std::string>{"SMITH, John and Unknown - 14 Jun 1975", "Unknown and John SMITH - 14 Jun 1975"}));
}

struct BuildReportLines : ReportFixture {};

TEST_F(BuildReportLines, BirthdaysWithMarriedNamesAndIndex) {
    auto john = db.person("John", "Smith").male().born(1950, 9, 29).id("A12");
    auto mary = db.person("Mary Ann", "Jones").female().born(1952, 1, 5);
    db.marriage(john, mary).on(1975, 6, 14);
    writeDatabase();
    // The records must be given in the order the sort would leave, since the pass keeps the order
    // of TEMP.DAT: 5 January comes before 29 September although Mary is the younger.
    writeEvents({birthday(mary, john.rin()), birthday(john)});
    context.MarriedNames = run::kTrue;
    context.CreateIndex = run::kTrue;
    testing::writeFile(dataFolder() / "TV.IDX", "an older index, longer than the new one\r\n\r\n\r\n\r\n\r\n\r\n");
    composed = buildReportLines(run, events);
    // The slot in use is that of the line store, which lives on in composed after the pass
    // returns.
    EXPECT_EQ(store.slotsInUse(), 1);
    EXPECT_EQ(composed.columnHeader, "   Date       RIN Name");
    EXPECT_EQ(storedLines(),
              (std::vector<std::string>{" 5 Jan 1952     2 Mary Ann (JONES) SMITH", "29 Sep 1950     1 John SMITH"}));
    // The index is still in event order here, with Mary before John. The alphabetical order seen
    // in the finished report therefore comes after this pass.
    EXPECT_EQ(testing::readFile(dataFolder() / "TV.IDX"),
              "SMITH, Mary Ann (JONES) (2) -  5 Jan 1952\r\nSMITH, John (1) - 29 Sep 1950\r\n");
    // The pass must let go of the index file once it is written, and leaves no open handle in the
    // context.
    EXPECT_FALSE(context.IndexFile);
    EXPECT_EQ(textAt(fake.screen, 22, 30, 21), "Gathering information");
    // The 56 characters are six for the percentage and fifty blocks, the bar at its full length.
    EXPECT_EQ(fake.screen.rowText(25).substr(0, 56), "  100 " + std::string(50, '\xDF'));
}

TEST_F(BuildReportLines, AccentedSurnamesInPcAndUtf8Files) {
    auto marcel = db.person("Marcel", "Lef\x8Avre").male().born(1904, 2, 29);
    auto anne = db.person("Anne", "Lefebvre").female().born(1910, 3, 1);
    auto elise = db.person("\x90lise", "\x82" "bert").female().born(1920, 4, 2);
    auto zoe = db.person("Zo\x89", "Zola").female().born(1930, 5, 3);
    writeDatabase();
    writeEvents({birthday(marcel), birthday(anne), birthday(elise), birthday(zoe)});
    context.CreateIndex = run::kTrue;
    context.PrintOption = run::kToAsciiFile;
    context.Identifier = run::kShowNothing;
    events.title = "All birthdays";
    // The 34 blanks before the 13 characters of the title and the 35 before the 11 of the date
    // give both the same centre: 34 + 6.5 and 35 + 5.5 are both 40.5.
    const std::string heading = spaces(34) + "All birthdays\n" + spaces(35) + "05 Mar 2026\n\n   Date     Name\n";
    struct Case {
        bool unicode;
        std::string expected;  // lines ended by LF
    };
    // The index runs by its lines as written, A to Z taken as a to z only:
    // a capital the PC set has after Z, a letter it has none for after E.
    const Case cases[] = {
        {false, heading +
                    "29 Feb 1904 Marcel LEF\x8AVRE\n 1 Mar 1910 Anne LEFEBVRE\n 2 Apr 1920 \x90lise \x90" "BERT\n"
                    " 3 May 1930 Zo\x89 ZOLA\n"
                    "LEFEBVRE, Anne -  1 Mar 1910\nLEF\x8AVRE, Marcel - 29 Feb 1904\nZOLA, Zo\x89 -  3 May 1930\n"
                    "\x90" "BERT, \x90lise -  2 Apr 1920\n"},
        {true, heading +
                   "29 Feb 1904 Marcel LEFÈVRE\n 1 Mar 1910 Anne LEFEBVRE\n 2 Apr 1920 Élise ÉBERT\n 3 May 1930 Zoë ZOLA\n"
                   "LEFEBVRE, Anne -  1 Mar 1910\nLEFÈVRE, Marcel - 29 Feb 1904\nZOLA, Zoë -  3 May 1930\n"
                   "ÉBERT, Élise -  2 Apr 1920\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unicode);
        // The flag has to be set before the lines are built, because their text and capitals are
        // settled then. Both rounds read the same PC text database, so the second also shows the
        // names converted to UTF-8.
        run.unicodeText = c.unicode;
        composed = buildReportLines(run, events);
        // The report file holds the heading, the event lines and then the sorted index. The É
        // comes last in both forms, because its PC byte 90 and its first UTF-8 byte C3 are both
        // greater than Z, 5A, and z, 7A.
        sendReport(run, events, composed);
        // PC text ends its lines in CR LF.
        std::string expected;
        for (const char ch : c.expected) expected += ch == '\n' && !c.unicode ? std::string("\r\n") : std::string(1, ch);
        EXPECT_EQ(testing::readFile(outFolder() / "REPORT.TXT"), expected);
    }
}

TEST_F(BuildReportLines, MarriagesLookUpTheSpousesAndCutLongLines) {
    auto john =
        db.person().given("Bartholomew", "Maximilian", "Constantine").surname("Featherstonehau").title("Esquire");
    auto mary = db.person().given("Wilhelmina", "Anastasia", "Philippa").surname("Montgomerysmith");
    auto ann = db.person("Ann", "Lee");
    writeDatabase();
    // The same record fields now hold the numbers of husband and wife and the divorce flag in
    // place of name numbers, so the event kind must be set before the pass reads them.
    context.EventKind = run::kMarriages;
    context.ShowDivorced = run::kTrue;
    context.CreateIndex = run::kTrue;
    // A husband outside INDIV2.DAT counts as not recorded.
    writeEvents({marriage(1, 6141975, john.rin(), mary.rin(), true), marriage(2, 12011980, 99, ann.rin())});

    composed = buildReportLines(run, events);
    const auto lines = storedLines();
    const std::string h = "Bartholomew Maximilian Constantine FEATHERSTONEHAU Esquire";
    const std::string w = "Wilhelmina Anastasia Philippa MONTGOMERYSMITH";
    // The whole line would be 126 characters: 18 up to the mark, 58 for the husband, 5 for " and "
    // and 45 for the wife. The cut at 120 takes the last six letters of her surname, while the
    // index lines below, longer still, are kept whole.
    EXPECT_EQ(lines[0], ("14 Jun 1975     1*" + h + " and " + w).substr(0, 120));
    EXPECT_EQ(lines[0].size(), 120u);
    // Showing divorces is on, but this couple is not divorced, so the place of the mark stays
    // blank.
    EXPECT_EQ(lines[1], " 1 Dec 1980     2 Unknown and Ann LEE");
    EXPECT_EQ(
        testing::readFile(dataFolder() / "TV.IDX"),
        crlfLines({"FEATHERSTONEHAU, Bartholomew Maximilian Constantine Esquire and " + w + " - (1) 14 Jun 1975 (div)",
                   "MONTGOMERYSMITH, Wilhelmina Anastasia Philippa and " + h + " - (1) 14 Jun 1975 (div)",
                   "Unknown and Ann LEE - (2)  1 Dec 1980", "LEE, Ann and Unknown - (2)  1 Dec 1980"}));
}

TEST_F(BuildReportLines, FilesThatCannotBeWrittenOrReadAreTold) {
    auto john = db.person("John", "Smith").born(1950, 9, 29);
    writeDatabase();
    writeEvents({birthday(john)});
    context.CreateIndex = run::kTrue;
    // Sends the pass to its message, then lets it end there with a key.
    const auto messageOfPass = [&] {
        // With no key waiting, the pass stops at its message and the exception leaves the screen
        // as it was, ready to be read. The pass is then run again with a key, so whatever makes it
        // fail must still hold the second time.
        EXPECT_THROW(testing::told(run, [&] { composed = buildReportLines(run, events); }), testing::ScriptExhausted);
        const std::string message = shownMessage();
        // The prompt may stand in row 3 or row 5, so either is accepted.
        const std::vector<std::string> below = {screenRow(3), screenRow(5)};
        EXPECT_NE(std::find(below.begin(), below.end(), "Hit any key to continue."), below.end());
        fake.keyboard.press(' ');
        // After the key the pass ends as a told failure and the program goes on, unlike the failed
        // line store in the next test, which ends it.
        EXPECT_TRUE(testing::told(run, [&] { composed = buildReportLines(run, events); }));
        return message;
    };

    std::filesystem::create_directory(dataFolder() / "TV.IDX");
    EXPECT_EQ(messageOfPass(), "TV.IDX in the data directory is a folder, not a work file.");
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder() / "TV.IDX"));
    // The folder must be gone before the next case, or the pass would stop at the index again and
    // never reach the events.
    std::filesystem::remove(dataFolder() / "TV.IDX");

    events.count = 2;  // one more than TEMP.DAT holds
    EXPECT_EQ(messageOfPass(), "The sorted events could not be read from C:\\DATA\\TEMP.DAT.");
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "TV.IDX"));  // no half index stays

    // NAME2.DAT fails from its first read on: the names would come out
    // empty without a word.
    events.count = 1;
    auto faults = std::make_shared<platform::FaultPlan>();
    fake.disk.setFaultPlan(faults);
    faults->fail(platform::Fault::Read, 1, true);
    EXPECT_EQ(messageOfPass(), "The names could not be read from C:\\DATA\\NAME2.DAT.");
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "TV.IDX"));
    // Without the fault plan the disk reads again, so the last case fails for the missing file
    // alone. It gets the same message as the failed read.
    fake.disk.setFaultPlan(nullptr);

    std::filesystem::remove(dataFolder() / "NAME2.DAT");
    EXPECT_EQ(messageOfPass(), "The names could not be read from C:\\DATA\\NAME2.DAT.");
}

TEST_F(BuildReportLines, ALineStoreThatCannotBeCreatedEndsTheProgram) {
    auto john = db.person("John", "Smith").born(1950, 9, 29);
    writeDatabase();
    writeEvents({birthday(john)});
    // The first memory request of the pass is refused, which is the one for the line store.
    fake.memory.failRequest(1);

    // The key is pressed ahead here, so the first run passes its message and reaches the end of
    // the program. The second run has no key and stops with the message on the screen for the
    // checks below.
    fake.keyboard.press(' ');
    EXPECT_THROW(testing::told(run, [&] { composed = buildReportLines(run, events); }), platform::ProgramEnd);
    fake.memory.failRequest(1);
    EXPECT_THROW(testing::told(run, [&] { composed = buildReportLines(run, events); }), testing::ScriptExhausted);
    EXPECT_EQ(shownMessage(), "An error occurred while creating the array for names.");
    EXPECT_EQ(screenRow(2), "Error was-1");
    // The twelfth cell is compared too, since screenRow trims the row: a blank must follow the
    // number, and none stands before it.
    EXPECT_EQ(textAt(fake.screen, 2, 1, 12), "Error was-1 ");
    EXPECT_EQ(fake.screen.attrAt(1, 1), platform::makeAttribute(14, 4));
    // After the failure no slot may stay taken, although the pass was ended twice by an exception.
    EXPECT_EQ(store.slotsInUse(), 0);
}

}  // namespace
}  // namespace talverine::report
