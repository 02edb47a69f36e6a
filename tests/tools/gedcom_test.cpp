/*
 * Feeds GEDCOM text to the converter and checks the PAF database that comes out. Single steps, the
 * reading of dates and the change to PC characters, are tested first through readDate and
 * toPcText. Then whole texts go through convertGedcom, which works in memory and returns a
 * database, an error and counts of what was lost. The last tests use convertFile, which writes
 * INDIV2.DAT, MARR2.DAT and NAME2.DAT, and read these back with the paf readers. Most cases stand
 * in tables of input and expected result, and the input text is part of each failure message, so a
 * failing row can be found.
 */
#include "gedcom/converter.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gedcom/charset.hpp"
#include "gedcom/dates.hpp"
#include "gedcom/pc_text.hpp"
#include "paf/records.hpp"
#include "support/fake_platform.hpp"

namespace talverine::gedcom {
namespace {

namespace fs = std::filesystem;
using paf::DateModifier;
using pafwrite::Database;
using pafwrite::kNoPerson;

// The packed date built bit by bit: year 12 bits, month 5, day 5, modifier 2.
paf::PafDate packed(int year, int month, int day, DateModifier modifier = DateModifier::Plain) {
    // The fields are not masked, so they must fit their bits: a year up to 4095, a month and a day
    // up to 31. The 24 bits are stored with the highest byte first, and the fourth byte stays 0.
    // For 29 SEP 1950 the year gives 0x79E000, the month 0x480 and the day 0x74, together
    // 0x79E4F4, to which the modifier is added in the lowest two bits.
    const unsigned bits = (unsigned(year) << 12) | (unsigned(month) << 7) | (unsigned(day) << 2) | unsigned(modifier);
    return {{std::uint8_t(bits >> 16), std::uint8_t(bits >> 8), std::uint8_t(bits), 0}};
}

// A GEDCOM file: a header naming the character set, the records, a trailer.
std::string gedcom(std::string_view records, std::string_view charset = "UTF-8") {
    // The records must end with a newline, or the trailer would become part of their last line.
    // The charset is only the name in the header: the caller has to supply bytes that match it.
    return "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR " + std::string(charset) + "\n" + std::string(records) + "0 TRLR\n";
}

// A function that returns a value cannot use the ASSERT macros, so a failed conversion is reported
// here and the test goes on with whatever database came back. Callers therefore use at() or check
// the sizes before they index.
Database convertOk(std::string_view text, ConversionStats* stats = nullptr) {
    ConversionResult result = convertGedcom(text);
    EXPECT_TRUE(result.ok) << result.error;
    if (stats) *stats = result.stats;
    return std::move(result.database);
}

// The lines go below a level 0 INDI record, so they start at level 1, and each must end with a
// newline. An empty database gives a blank person instead of a call to front() on an empty vector,
// since EXPECT_EQ does not stop the function.
pafwrite::Person onePerson(std::string_view indiLines, ConversionStats* stats = nullptr) {
    const Database db = convertOk(gedcom("0 @I1@ INDI\n" + std::string(indiLines)), stats);
    EXPECT_EQ(db.people.size(), 1u);
    return db.people.empty() ? pafwrite::Person{} : db.people.front();
}

// Takes the same two steps for each text: UTF-8 to characters, then characters to PC bytes. The
// limit counts bytes of the result, not of the UTF-8 input.
std::string pc(std::string_view utf8, TextStats& stats, std::size_t maxBytes = 16) {
    return toPcText(decodeText(utf8, Charset::Utf8), maxBytes, stats);
}

// A PAF date has one day, month, year and modifier, so richer forms lose something. CAL and EST
// become About, BET keeps its first year as After, FROM keeps its start as Plain, and a lone TO
// becomes Before. A double year such as 1750/51 keeps 1750. French and Hebrew dates keep day and
// year as written, but their month becomes 0.
TEST(GedcomDate, FormsPackAsPafDates) {
    using M = DateModifier;
    struct Case {
        const char* text;
        int year, month, day;
        M modifier;
    };
    const Case cases[] = {
        {"12 JAN 1850", 1850, 1, 12, M::Plain},
        {"  12  jan   1850 ", 1850, 1, 12, M::Plain},
        {"Sep 1950", 1950, 9, 0, M::Plain},
        {"1850", 1850, 0, 0, M::Plain},
        {"12 JAN", 0, 1, 12, M::Plain},
        {"ABT 1850", 1850, 0, 0, M::About},
        {"CAL 3 MAR 1900", 1900, 3, 3, M::About},
        {"est. 1900", 1900, 0, 0, M::About},
        {"BEF 23 JUL 1930", 1930, 7, 23, M::Before},
        {"AFT DEC 1823", 1823, 12, 0, M::After},
        {"BET 1794 AND 1796", 1794, 0, 0, M::After},
        {"FROM 1 MAY 1900 TO 1910", 1900, 5, 1, M::Plain},
        {"FROM 1900", 1900, 0, 0, M::Plain},
        {"TO 1910", 1910, 0, 0, M::Before},
        {"INT 5 JUN 1870 (about when the church burned)", 1870, 6, 5, M::Plain},
        {"1750/51", 1750, 0, 0, M::Plain},
        {"12 FEB 1750/51", 1750, 2, 12, M::Plain},
        {"@#DJULIAN@ 12 JAN 1700", 1700, 1, 12, M::Plain},
        {"ABT @#DJULIAN@ 1700", 1700, 0, 0, M::About},
        {"@#DFRENCH R@ 1 VEND 12", 12, 0, 1, M::Plain},
        {"@#DHEBREW@ 3 NSN 3500", 3500, 0, 3, M::Plain},
        {"4095", 4095, 0, 0, M::Plain},
    };
    for (const Case& c : cases) {
        const DateReading reading = readDate(c.text);
        EXPECT_EQ(reading.outcome, DateOutcome::Read) << c.text;
        EXPECT_EQ(reading.date, packed(c.year, c.month, c.day, c.modifier)) << c.text;
    }
    // The table compares readDate with packed(), so a wrong idea of the layout shared by both
    // would pass. These literal bytes pin the layout itself: year, month and day give 0x79E4F4,
    // and the last byte F6 shows that Plain adds 2.
    EXPECT_EQ(readDate("29 SEP 1950").date, (paf::PafDate{{0x79, 0xE4, 0xF6, 0x00}}));
}

// Each outcome other than Read must come with an empty date, so that a half-read value does not
// reach a record. The rows mark the limits: 4096 is one more than 12 bits hold, and a month alone
// is refused although a day with a month ("12 JAN") is accepted.
TEST(GedcomDate, WhatCannotBeKeptIsLeftEmpty) {
    const std::pair<const char*, DateOutcome> cases[] = {
        {"", DateOutcome::Empty},
        {"   ", DateOutcome::Empty},
        {"(in the spring)", DateOutcome::NotUnderstood},
        {"32 JAN 1850", DateOutcome::NotUnderstood},
        {"0 JAN 1850", DateOutcome::NotUnderstood},
        {"12 XYZ 1850", DateOutcome::NotUnderstood},
        {"12 VEND 1850", DateOutcome::NotUnderstood},  // a French month outside its calendar
        {"JAN", DateOutcome::NotUnderstood},
        {"4096", DateOutcome::NotUnderstood},
        {"0", DateOutcome::NotUnderstood},
        {"1 2 3 1850", DateOutcome::NotUnderstood},
        {"1850/xx", DateOutcome::NotUnderstood},
        {"AND 1850", DateOutcome::NotUnderstood},
        {"@#DJULIAN 1850", DateOutcome::NotUnderstood},
        {"44 B.C.", DateOutcome::BeforeChrist},
        {"12 MAR 100 BC", DateOutcome::BeforeChrist},
    };
    for (const auto& [text, outcome] : cases) {
        const DateReading reading = readDate(text);
        EXPECT_EQ(reading.outcome, outcome) << text;
        EXPECT_EQ(reading.date, paf::PafDate{}) << text;
    }
}

TEST(GedcomText, ConvertsToThePcCharacterSet) {
    struct Case {
        const char* utf8;
        std::string pc;
        std::size_t transliterated, dropped, cut;
        // A row that leaves this out gets the same limit as pc() has by default.
        std::size_t maxBytes = 16;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\x94derup"
    // would swallow the "de". The counts are per source character, not per byte written: the
    // single letter in "Œuvre" becomes two bytes and counts once. In "Łódź" the ó has its own PC
    // code, so just the Ł and the ź count as transliterated.
    const Case cases[] = {
        {"Löderup", "L\x94" "derup", 0, 0, 0},
        {"Straße", "Stra\xE1" "e", 0, 0, 0},
        {"Zoe\xCC\x88", "Zo\x89", 0, 0, 0},  // decomposed: e and a combining diaeresis
        {"Łódź", "L\xA2" "dz", 2, 0, 0},
        {"Őri Ű", "\x99ri \x9A", 2, 0, 0},
        {"Œuvre", "OEuvre", 1, 0, 0},
        {"Rønne", "Ronne", 1, 0, 0},
        {"Ærø", "\x92ro", 1, 0, 0},
        {"Ã\xCC\x81", "A", 1, 0, 0},  // a second mark cannot be kept
        {"李 Wei", "Wei", 0, 1, 0},
        {"Anna 李 Wei", "Anna Wei", 0, 1, 0},
        {"\xCC\x88" "Anna", "Anna", 0, 1, 0},  // a mark with no letter
        {"  Anna \t Maria  ", "Anna Maria", 0, 0, 0},
        {"Bartholomew Alexander", "Bartholomew Alex", 0, 0, 1},
        {"Bartholomew Alexander", "Bartholomew", 0, 0, 1, 12},  // no blank left at the end
    };
    for (const Case& c : cases) {
        // A fresh object for each row keeps the counts to one text.
        TextStats stats;
        EXPECT_EQ(pc(c.utf8, stats, c.maxBytes), c.pc) << c.utf8;
        EXPECT_EQ(stats.charactersTransliterated, c.transliterated) << c.utf8;
        EXPECT_EQ(stats.charactersDropped, c.dropped) << c.utf8;
        EXPECT_EQ(stats.textsCut, c.cut) << c.utf8;
    }
}

TEST(GedcomEncoding, EveryCharacterSetGivesTheSameName) {
    // Writes a byte order mark and then two bytes a character, the high one zero, which is enough
    // for text below U+0100.
    const auto utf16 = [](std::string_view ascii, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : ascii) {
            // Only "ö" (U+00F6) is not ASCII in these texts; it stands as '~'.
            const char unit = c == '~' ? '\xF6' : c;
            // The braces build the string from a list of two characters, so the zero byte is kept.
            // A string made from a literal would end at it.
            out += bigEndian ? std::string{'\0', unit} : std::string{unit, '\0'};
        }
        return out;
    };
    struct Case {
        const char* label;
        std::string file;
        const char* charset;
    };
    const std::string records = "0 @I1@ INDI\n1 NAME J~rgen /L~w/\n";
    // Puts the encoded form of the letter in place of each '~', while the rest of the file stays
    // ASCII, which has the same bytes in these one-byte sets and in UTF-8. The header still says
    // UTF-8 afterwards.
    const auto ascii = [&](std::string bytes) {
        std::string out;
        for (const char c : gedcom(records, "UTF-8")) out += c == '~' ? bytes : std::string(1, c);
        return out;
    };
    // Changes the first "UTF-8" in the text, which is the one in the CHAR line. The name must be
    // there: find() would otherwise return npos and replace() would throw.
    const auto withCharset = [](std::string file, std::string_view name) {
        return file.replace(file.find("UTF-8"), 5, name);
    };
    // The last column is the character set the converter has to report, which is not in every row
    // the one the bytes are in. A byte order mark outranks the CHAR line, so the third row reports
    // UTF-8 over ANSEL. A lone F6 is not valid UTF-8 and is read as code page 1252, yet the report
    // stays UTF-8. The UTF-16 rows report the name in their header.
    const Case cases[] = {
        {"UTF-8", ascii("\xC3\xB6"), "UTF-8"},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + ascii("\xC3\xB6"), "UTF-8"},
        {"UTF-8 mark over another CHAR", "\xEF\xBB\xBF" + withCharset(ascii("\xC3\xB6"), "ANSEL"), "UTF-8"},
        {"ANSEL", withCharset(ascii("\xE8o"), "ANSEL"), "ANSEL"},
        {"ANSI", withCharset(ascii("\xF6"), "ANSI"), "ANSI"},
        {"UTF-8 holding code page 1252", ascii("\xF6"), "UTF-8"},
        {"IBMPC", withCharset(ascii("\x94"), "IBMPC"), "IBMPC"},
        {"UTF-16 little-endian", utf16(gedcom(records), false), "UTF-8"},
        {"UTF-16 big-endian", utf16(gedcom(records), true), "UTF-8"},
    };
    for (const Case& c : cases) {
        const ConversionResult result = convertGedcom(c.file);
        // The checks below index people[0], so the test has to stop here when the conversion
        // failed or gave no person.
        ASSERT_TRUE(result.ok) << c.label << ": " << result.error;
        ASSERT_EQ(result.database.people.size(), 1u) << c.label;
        EXPECT_EQ(result.database.people[0].given1, "J\x94rgen") << c.label;
        EXPECT_EQ(result.database.people[0].surname, "L\x94w") << c.label;
        EXPECT_EQ(result.charset, c.charset) << c.label;
    }
}

// ANSEL puts a diacritic before its letter, while Unicode puts a combining mark after it, so the
// reader must hold the mark until the letter comes. In the first row E2 followed by E becomes the
// single PC byte 90.
TEST(GedcomEncoding, AnselDiacriticsComposeWithTheLetterAfterThem) {
    struct Case {
        const char* ansel;
        std::string pc;
    };
    const Case cases[] = {
        {"\xE2" "Eve", "\x90ve"},                       // acute E
        {"M\xE8" "unster", "M\x81nster"},              // umlaut u
        {"\xF0" "C\xE1" "aceres", "\x80\x85" "ceres"},   // cedilla C, grave a
        {"\xEA" "Asa", "\x8Fsa"},                       // ring A
        {"\xA1\xE2od\xE2z", "L\xA2" "dz"},             // stroke L; acute o has a place, acute z none
        {"Stra\xCF" "e", "Stra\xE1" "e"},       // GEDCOM's eszett
        {"\xB5r\xB2", "\x91ro"},                // ae, o with stroke
        {"Erd\xEEo", "Erd\x94"},                // double acute
    };
    for (const Case& c : cases) {
        // With nothing outside the slashes the whole text is the surname, so one field shows the
        // result.
        const Database db = convertOk(gedcom("0 @I1@ INDI\n1 NAME /" + std::string(c.ansel) + "/\n", "ANSEL"));
        EXPECT_EQ(db.people.at(0).surname, c.pc) << c.ansel;
    }
}

TEST(GedcomLines, AnyLineEndingReadsTheSame) {
    const std::string lf = gedcom(
        "0 @I1@ INDI\n1 NAME Anna /Smith/\n1 BIRT\n2 DATE 2 OCT 1864\n2 PLAC Boston\n"
        "0 @I2@ INDI\n1 NAME Bo /Ek/\n");
    for (const char* ending : {"\r\n", "\r", "\n\r", "\n\n"}) {
        std::string other;
        // The ending "\n\n" puts an empty line after each line. The zero expected for linesSkipped
        // below means that such empty lines are passed over without being counted as malformed.
        for (const char c : lf) other += c == '\n' ? std::string(ending) : std::string(1, c);
        ConversionStats stats;
        const Database db = convertOk(other, &stats);
        ASSERT_EQ(db.people.size(), 2u);
        EXPECT_EQ(db.people[0].surname, "Smith");
        EXPECT_EQ(db.people[0].birth.date, packed(1864, 10, 2));
        EXPECT_EQ(db.people[0].birth.place[0], "Boston");
        EXPECT_EQ(db.people[1].given1, "Bo");
        EXPECT_EQ(stats.linesSkipped, 0u);
    }
}

// CONC adds its value with nothing between, so "Bartho", "lomew /Sm" and "ith/" give "Bartholomew
// /Smith/" before the name is split. The last line has two blanks after CONC: the first separates
// tag and value, the second belongs to the value and makes "12 JAN 1850".
TEST(GedcomLines, ContinuationsJoinTheirValue) {
    const Database db = convertOk(gedcom(
        "0 @I1@ INDI\n"
        "1 NAME Bartho\n"
        "2 CONC lomew /Sm\n"
        "2 CONC ith/\n"
        "1 BIRT\n"
        "2 PLAC Boston,\n"
        "3 CONT Suffolk\n"
        "2 DATE 12 JAN\n"
        "3 CONC  1850\n"));
    const pafwrite::Person& p = db.people.at(0);
    EXPECT_EQ(p.given1, "Bartholomew");
    EXPECT_EQ(p.surname, "Smith");
    EXPECT_EQ(p.birth.place[0], "Boston");
    EXPECT_EQ(p.birth.place[1], "Suffolk");  // the line break is a blank, trimmed
    EXPECT_EQ(p.birth.date, packed(1850, 1, 12));
}

// The seven skipped lines are the one before the first record, the bare "1", the one with level
// "x", the one with an empty pointer, the BIRT, the DATE below it, and the CONC at level 0, which
// has no value above it to continue. The good lines among them must still reach the first person.
TEST(GedcomLines, MalformedLinesAreCountedAndSkipped) {
    ConversionStats stats;
    const Database db = convertOk(gedcom(
        "this is no line\n"
        "0 @I1@ INDI\n"
        "   1   NAME Anna /Smith/\n"  // leading and doubled blanks are fine
        "1\n"
        "x SEX F\n"
        "1 @@ SEX F\n"
        "3 BIRT\n"                    // two levels deeper
        "4 DATE 1850\n"               // below the skipped line
        "1 SEX F\n"
        "0 CONC lost\n"
        "0 @I2@ INDI\n"),
        &stats);
    ASSERT_EQ(db.people.size(), 2u);
    EXPECT_EQ(db.people[0].surname, "Smith");
    EXPECT_EQ(db.people[0].sex, 'F');
    EXPECT_EQ(db.people[0].birth.date, paf::PafDate{});
    EXPECT_EQ(stats.linesSkipped, 7u);
}

TEST(GedcomFile, RefusesWhatIsNotGedcom) {
    // A file is accepted by its HEAD record at level 0, so records without a header, HEAD at level
    // 1 and a byte order mark with nothing after it are all refused with the same message.
    for (const char* text : {"", "hello\nworld\n", "0 @I1@ INDI\n1 NAME A /B/\n", "1 HEAD\n", "\xFF\xFE"}) {
        const ConversionResult result = convertGedcom(text);
        EXPECT_FALSE(result.ok) << text;
        EXPECT_NE(result.error.find("not a GEDCOM file"), std::string::npos) << result.error;
    }
}

// PAF has three given names and one title. Names from the third on share given3, as "Augusta
// Maria" does. For the title, text after the surname comes before NSFX, and NSFX before NPFX,
// whatever the order of the lines. GIVN and SURN serve when NAME itself is empty, and the first of
// several NAME lines is the one kept.
TEST(GedcomIndividual, NamesSplitIntoPafFields) {
    struct Case {
        const char* lines;
        const char *given1, *given2, *given3, *surname, *title;
    };
    const Case cases[] = {
        {"1 NAME John /Smith/\n", "John", "", "", "Smith", ""},
        {"1 NAME Mary Ann /Jones/\n", "Mary", "Ann", "", "Jones", ""},
        {"1 NAME Astrid Shermanna Augusta Maria /Smith/\n", "Astrid", "Shermanna", "Augusta Maria", "Smith", ""},
        {"1 NAME Gustaf /Smith/ Sr.\n", "Gustaf", "", "", "Smith", "Sr."},
        {"1 NAME John /van der Berg/\n", "John", "", "", "van der Berg", ""},
        {"1 NAME John\n", "John", "", "", "", ""},
        {"1 NAME /Smith/\n", "", "", "", "Smith", ""},
        {"1 NAME John /Smith\n", "John", "", "", "Smith", ""},
        {"1 NAME John /Smith/\n2 NSFX Jr.\n2 NPFX Dr.\n", "John", "", "", "Smith", "Jr."},
        {"1 NAME John /Smith/\n2 NPFX Dr.\n", "John", "", "", "Smith", "Dr."},
        {"1 TITL Count\n1 NAME John /Smith/\n", "John", "", "", "Smith", "Count"},
        {"1 NAME John /Smith/ III\n2 NSFX Jr.\n", "John", "", "", "Smith", "III"},
        {"1 NAME\n2 GIVN Karl Emil\n2 SURN Berg\n", "Karl", "Emil", "", "Berg", ""},
        {"1 NAME Eva /Ek/\n1 NAME Eve /Oak/\n", "Eva", "", "", "Ek", ""},
    };
    for (const Case& c : cases) {
        const pafwrite::Person p = onePerson(c.lines);
        EXPECT_EQ(p.given1, c.given1) << c.lines;
        EXPECT_EQ(p.given2, c.given2) << c.lines;
        EXPECT_EQ(p.given3, c.given3) << c.lines;
        EXPECT_EQ(p.surname, c.surname) << c.lines;
        EXPECT_EQ(p.title, c.title) << c.lines;
    }
}

TEST(GedcomIndividual, PlacesSplitIntoFourLevels) {
    struct Case {
        const char* place;
        pafwrite::Place levels;
        std::size_t dropped;
    };
    // Levels run from the smallest to the largest, and when there are more than four the last four
    // stay, so the street goes and the country is kept. Empty levels inside hold their position,
    // as in "Boston, , , USA". The count covers levels with text: the last row loses "a" and an
    // empty level but counts 1.
    const Case cases[] = {
        {"Boston, Suffolk, Massachusetts, USA", {"Boston", "Suffolk", "Massachusetts", "USA"}, 0},
        {"Sweden", {"Sweden", "", "", ""}, 0},
        {" Reno ,  Washoe Co. ,NV", {"Reno", "Washoe Co.", "NV", ""}, 0},
        {"Boston, , , USA", {"Boston", "", "", "USA"}, 0},
        {"Main Street 5, Boston, Suffolk, Massachusetts, USA", {"Boston", "Suffolk", "Massachusetts", "USA"}, 1},
        {"a, , b, c, d, e", {"b", "c", "d", "e"}, 1},
    };
    for (const Case& c : cases) {
        ConversionStats stats;
        const pafwrite::Person p = onePerson("1 DEAT\n2 PLAC " + std::string(c.place) + "\n", &stats);
        EXPECT_EQ(p.death.place, c.levels) << c.place;
        EXPECT_EQ(stats.placeLevelsDropped, c.dropped) << c.place;
    }
}

// Where an event is repeated, the first BIRT wins. A CHR is preferred to a BAPM even when it comes
// later, and a BAPM is used when it stands alone. The REFN is cut to ten characters, and a date
// that cannot be read leaves the place of the same event in use.
TEST(GedcomIndividual, EventsSexAndIdNumber) {
    ConversionStats stats;
    const pafwrite::Person p = onePerson(
        "1 SEX M\n"
        "1 REFN AB-1234567-XYZ\n"
        "1 BAPM\n2 DATE 1 JAN 1801\n"
        "1 BIRT\n2 DATE 30 DEC 1800\n2 PLAC Ystad\n"
        "1 BIRT\n2 DATE 1799\n"
        "1 CHR\n2 DATE 2 JAN 1801\n2 PLAC Lund\n"
        "1 DEAT\n2 DATE ABT 1870\n"
        "1 BURI\n2 DATE (unknown)\n2 PLAC Malmö\n",
        &stats);
    EXPECT_EQ(p.sex, 'M');
    EXPECT_EQ(p.idNumber, "AB-1234567");
    EXPECT_EQ(stats.idNumbersCut, 1u);
    EXPECT_EQ(p.birth.date, packed(1800, 12, 30));  // the first BIRT
    EXPECT_EQ(p.birth.place[0], "Ystad");
    EXPECT_EQ(p.christening.date, packed(1801, 1, 2));  // CHR before BAPM
    EXPECT_EQ(p.christening.place[0], "Lund");
    EXPECT_EQ(p.death.date, packed(1870, 0, 0, DateModifier::About));
    EXPECT_EQ(p.burial.date, paf::PafDate{});
    EXPECT_EQ(p.burial.place[0], "Malm\x94");
    EXPECT_EQ(stats.datesNotUnderstood, 1u);

    EXPECT_EQ(onePerson("1 BAPM\n2 DATE 1 JAN 1801\n").christening.date, packed(1801, 1, 1));
    // The sex code is read in either case; anything unknown or missing becomes a blank, not a zero
    // character.
    const std::pair<const char*, char> sexes[] = {{"1 SEX F\n", 'F'}, {"1 SEX f\n", 'F'}, {"1 SEX U\n", ' '}, {"", ' '}};
    for (const auto& [lines, sex] : sexes) EXPECT_EQ(onePerson(lines).sex, sex) << lines;
}

// Links in the database are positions from 0 in file order, so @I5@ is person 4 and @F2@ is family
// 1. Children keep the order of the CHIL lines. A DIV line without a value counts as a divorce,
// while "DIV N" does not.
TEST(GedcomFamily, SpousesChildrenAndMarriageOrder) {
    ConversionStats stats;
    const Database db = convertOk(gedcom(
        "0 @I1@ INDI\n1 NAME Hans /Smith/\n1 FAMS @F2@\n1 FAMS @F1@\n"
        "0 @I2@ INDI\n1 NAME Anna /Berg/\n1 FAMS @F1@\n"
        "0 @I3@ INDI\n1 NAME Eva /Ek/\n"  // no FAMS for her marriage
        "0 @I4@ INDI\n1 NAME Tom /Smith/\n"
        "0 @I5@ INDI\n1 NAME Ida /Smith/\n"
        "0 @I6@ INDI\n1 NAME Per /Smith/\n"
        "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I5@\n1 CHIL @I4@\n"
        "1 MARR\n2 DATE 14 JUN 1975\n2 PLAC Lund, Sweden\n1 DIV\n"
        "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n1 CHIL @I6@\n1 DIV Y\n"
        "0 @F3@ FAM\n1 WIFE @I3@\n1 DIV N\n"),
        &stats);
    ASSERT_EQ(db.people.size(), 6u);
    ASSERT_EQ(db.families.size(), 3u);
    const pafwrite::Family& f1 = db.families[0];
    EXPECT_EQ(f1.husband, 0u);
    EXPECT_EQ(f1.wife, 1u);
    EXPECT_EQ(f1.children, (std::vector<std::size_t>{4, 3}));
    EXPECT_EQ(f1.marriage.date, packed(1975, 6, 14));
    EXPECT_EQ(f1.marriage.place, (pafwrite::Place{"Lund", "Sweden", "", ""}));
    EXPECT_TRUE(f1.divorced);
    EXPECT_TRUE(db.families[1].divorced);
    EXPECT_FALSE(db.families[2].divorced);
    EXPECT_EQ(db.families[2].husband, kNoPerson);
    // The FAMS lines name F2 before F1, and that order wins over the order of the families. The
    // third person has no FAMS lines at all, so her marriages come from the WIFE lines, in the
    // order of the families.
    EXPECT_EQ(db.people[0].spouseIn, (std::vector<std::size_t>{1, 0}));  // FAMS order
    EXPECT_EQ(db.people[1].spouseIn, (std::vector<std::size_t>{0}));
    EXPECT_EQ(db.people[2].spouseIn, (std::vector<std::size_t>{1, 2}));  // from the families
    EXPECT_TRUE(db.people[3].spouseIn.empty());
    EXPECT_EQ(stats.pointersDropped, 0u);
    EXPECT_EQ(stats.individuals, 6u);
    EXPECT_EQ(stats.families, 3u);
}

// A marriage holds when the family names the person as husband or wife; a FAMS line alone is not
// enough. So the second person loses the claim to F1 but gets F2 through its WIFE line without a
// FAMS for it.
TEST(GedcomFamily, LinksThatCannotHoldAreDroppedAndCounted) {
    ConversionStats stats;
    const Database db = convertOk(gedcom(
        "0 @I1@ INDI\n1 FAMS @F9@\n1 FAMS @F2@\n1 FAMS @F1@\n1 FAMS @F1@\n"
        "0 @I2@ INDI\n1 FAMS @F1@\n"
        "0 @I3@ INDI\n"
        "0 @F1@ FAM\n1 HUSB @I1@\n1 HUSB @I3@\n1 WIFE @I1@\n1 CHIL @I77@\n"
        "1 CHIL @I3@\n1 CHIL @I3@\n1 CHIL @I1@\n1 CHIL I3\n"
        "0 @F2@ FAM\n1 HUSB @I99@\n1 WIFE @I2@\n"),
        &stats);
    const pafwrite::Family& f1 = db.families.at(0);
    EXPECT_EQ(f1.husband, 0u);
    EXPECT_EQ(f1.wife, kNoPerson);                        // the husband again
    EXPECT_EQ(f1.children, (std::vector<std::size_t>{2}));  // once, and not a parent
    EXPECT_EQ(db.families.at(1).husband, kNoPerson);
    EXPECT_EQ(db.people[0].spouseIn, (std::vector<std::size_t>{0}));  // not F2, which does not name him
    EXPECT_EQ(db.people[1].spouseIn, (std::vector<std::size_t>{1}));  // not F1, which names another wife
    // F9, F2 and the second F1 of I1; F1 of I2; the second HUSB, WIFE = HUSB,
    // @I77@, the repeated and the parent child, "I3"; @I99@.
    EXPECT_EQ(stats.pointersDropped, 11u);
}

TEST(GedcomFile, RefusesMoreRecordsThanPafHolds) {
    ConversionOptions small;
    // The limit applies to individuals and to families separately: two of each pass, and three of
    // either kind are refused.
    small.maxRecords = 2;
    const std::string people = gedcom("0 @I1@ INDI\n0 @I2@ INDI\n0 @I3@ INDI\n");
    const std::string families = gedcom("0 @F1@ FAM\n0 @F2@ FAM\n0 @F3@ FAM\n");
    EXPECT_TRUE(convertGedcom(gedcom("0 @I1@ INDI\n0 @I2@ INDI\n0 @F1@ FAM\n0 @F2@ FAM\n"), small).ok);
    const ConversionResult tooManyPeople = convertGedcom(people, small);
    EXPECT_FALSE(tooManyPeople.ok);
    EXPECT_NE(tooManyPeople.error.find("3 individuals"), std::string::npos) << tooManyPeople.error;
    const ConversionResult tooManyFamilies = convertGedcom(families, small);
    EXPECT_FALSE(tooManyFamilies.ok);
    EXPECT_NE(tooManyFamilies.error.find("3 families"), std::string::npos) << tooManyFamilies.error;

    // Nothing is written, and what was there stays.
    testing::TempFolder folder;
    testing::writeFile(folder.path() / "in.ged", people);
    testing::writeFile(folder.path() / "out" / "INDIV2.DAT", "old");
    // The refusal must come before any output file is opened. The old INDIV2.DAT shows that
    // nothing was overwritten, and the absent NAME2.DAT that nothing was started.
    const FileConversionResult result = convertFile(folder.path() / "in.ged", folder.path() / "out", small);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(testing::readFile(folder.path() / "out" / "INDIV2.DAT"), "old");
    EXPECT_FALSE(fs::exists(folder.path() / "out" / "NAME2.DAT"));
}

TEST(GedcomFile, ReportsInputThatCannotBeRead) {
    testing::TempFolder folder;
    const FileConversionResult missing = convertFile(folder.path() / "none.ged", folder.path() / "out");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("cannot find"), std::string::npos) << missing.error;
    const FileConversionResult directory = convertFile(folder.path(), folder.path() / "out");
    EXPECT_FALSE(directory.ok);
    EXPECT_NE(directory.error.find("folder"), std::string::npos) << directory.error;
    // Both failures concern the input, so the output folder must not have been created either.
    EXPECT_FALSE(fs::exists(folder.path() / "out"));

    testing::writeFile(folder.path() / "in.ged", gedcom("0 @I1@ INDI\n"));
    testing::writeFile(folder.path() / "file", "a file where the folder should be");
    // A plain file in the path stops the creation of the folder for root as well, which folder
    // permissions would not do.
    const FileConversionResult blocked = convertFile(folder.path() / "in.ged", folder.path() / "file" / "out");
    EXPECT_FALSE(blocked.ok);
    EXPECT_NE(blocked.error.find("cannot write"), std::string::npos) << blocked.error;
}

// Writes through host paths and reads back through the DOS paths of the fake disk, so "new/data"
// has to be found as C:\NEW\DATA\. Record numbers count from 1, unlike the positions in the
// database: the three people are 1, 2 and 3, and the wife is linked through the WIFE line alone.
TEST(GedcomFile, WritesADatabaseTheReadersRead) {
    testing::FakePlatform fake;
    testing::writeFile(fake.driveC() / "family.ged",
                       gedcom("0 @I1@ INDI\n1 NAME Hans Peter /Smith/\n1 SEX M\n1 REFN 17\n1 FAMS @F1@\n"
                              "1 BIRT\n2 DATE 17 APR 1904\n2 PLAC Rønne, Bornholm, Denmark\n"
                              "0 @I2@ INDI\n1 NAME Anna /Berg/\n1 SEX F\n"
                              "0 @I3@ INDI\n1 NAME Bo /Smith/\n1 FAMC @F1@\n"
                              "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 MARR\n2 DATE BEF 1930\n"));
    const FileConversionResult result = convertFile(fake.driveC() / "family.ged", fake.driveC() / "new" / "data");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.written.individuals, 3u);
    EXPECT_EQ(result.written.marriages, 1u);
    const std::string summary = summaryText(result);
    EXPECT_NE(summary.find("Individuals: 3\nMarriages: 1\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Characters replaced by near PC characters: 1\n"), std::string::npos) << summary;

    const std::string dir = "C:\\NEW\\DATA\\";
    const auto indiv = fake.disk.openRead(dir + "INDIV2.DAT");
    const auto marr = fake.disk.openRead(dir + "MARR2.DAT");
    ASSERT_TRUE(indiv && marr);
    const paf::IndividualRecord hans = paf::readIndividual(*indiv, 1);
    EXPECT_EQ(paf::nameText(fake.disk, dir, hans.given1), "Hans");
    EXPECT_EQ(paf::nameText(fake.disk, dir, hans.given2), "Peter");
    EXPECT_EQ(paf::nameText(fake.disk, dir, hans.surname), "Smith");
    EXPECT_EQ(paf::nameText(fake.disk, dir, hans.birthPlace[0]), "Ronne");
    EXPECT_EQ(paf::decodeDate(hans.birthDate), (paf::DateParts{17, 4, 1904}));
    // The field has a fixed width and no end mark, so the text is built from its size and a short
    // number is padded with blanks.
    EXPECT_EQ(std::string(hans.idNumber.data(), hans.idNumber.size()), "17        ");
    EXPECT_EQ(hans.firstMarriage, 1);
    const paf::MarriageRecord marriage = paf::readMarriage(*marr, 1);
    EXPECT_EQ(marriage.husband, 1);
    EXPECT_EQ(marriage.wife, 2);
    EXPECT_EQ(marriage.firstChild, 3);
    EXPECT_EQ(paf::modifierOf(marriage.marriageDate), DateModifier::Before);
    EXPECT_EQ(paf::readIndividual(*indiv, 3).parentsMarriage, 1);
}

TEST(GedcomSample, ConvertsTheSampleFile) {
    const fs::path sample = fs::path(TALVERINE_SHARED_DIR) / "gedcom" / "sample.ged";
    // The sample is optional: without it the test is skipped rather than failed.
    if (!fs::exists(sample)) GTEST_SKIP() << "no " << sample;
    testing::FakePlatform fake;
    const FileConversionResult result = convertFile(sample, fake.driveC());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.charset, "UTF-8");
    EXPECT_EQ(result.stats.individuals, 42u);
    EXPECT_EQ(result.stats.families, 15u);
    EXPECT_EQ(result.written.individuals, 42u);
    EXPECT_EQ(result.written.marriages, 15u);
    EXPECT_EQ(result.stats.linesSkipped, 0u);
    EXPECT_EQ(result.stats.pointersDropped, 0u);
    EXPECT_EQ(result.stats.datesNotUnderstood, 0u);

    const std::string dir = "C:\\";
    const auto indiv = fake.disk.openRead(dir + "INDIV2.DAT");
    const auto marr = fake.disk.openRead(dir + "MARR2.DAT");
    ASSERT_TRUE(indiv && marr);
    // Name and place fields of a record hold numbers, not text, so each has to be looked up before
    // it can be compared.
    const auto name = [&](paf::RecordNumber n) { return paf::nameText(fake.disk, dir, n); };

    // Anna Hansdotter, the first individual of the file.
    const paf::IndividualRecord anna = paf::readIndividual(*indiv, 1);
    EXPECT_EQ(name(anna.given1), "Anna");
    EXPECT_EQ(name(anna.surname), "Hansdotter");
    EXPECT_EQ(anna.sex, 'F');
    EXPECT_EQ(paf::decodeDate(anna.birthDate), (paf::DateParts{2, 10, 1864}));
    EXPECT_EQ(name(anna.birthPlace[0]), "L\x94" "derup");
    EXPECT_EQ(name(anna.birthPlace[1]), "Malm\x94hus L\x84n");
    EXPECT_EQ(name(anna.birthPlace[2]), "Sweden");
    EXPECT_EQ(paf::decodeDate(anna.deathDate), (paf::DateParts{29, 9, 1945}));

    // Hans Peter Smith (@I10@), third in the file, married twice.
    const paf::IndividualRecord hans = paf::readIndividual(*indiv, 3);
    // The record number follows the position in the file, not the digits of the pointer, which is
    // why @I10@ is read as record 3.
    EXPECT_EQ(name(hans.given1) + " " + name(hans.given2) + " " + name(hans.surname), "Hans Peter Smith");
    EXPECT_EQ(name(hans.birthPlace[0]), "Ronne");
    // Zero means no marriage, so the number has to be checked before it is used to read a record.
    // The individual gives the first marriage, and each marriage gives the husband's next one,
    // until a zero ends the chain after the second.
    ASSERT_GT(hans.firstMarriage, 0);
    const paf::MarriageRecord first = paf::readMarriage(*marr, hans.firstMarriage);
    EXPECT_EQ(first.husband, 3);
    ASSERT_GT(first.husbandNextMarriage, 0);
    const paf::MarriageRecord second = paf::readMarriage(*marr, first.husbandNextMarriage);
    EXPECT_EQ(second.husband, 3);
    EXPECT_EQ(second.husbandNextMarriage, 0);
}

}  // namespace
}  // namespace talverine::gedcom
