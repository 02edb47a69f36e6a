/*
 * Checks the conversion of GEDCOM text into a PAF genealogical database, from single dates, texts
 * and lines up to whole files written to disk and read back. Small helpers wrap a few record lines
 * in a header and trailer, run the conversion in memory and hand back its database, one person or
 * the counters. Most tests walk a table of cases and print the case's text or label on a mismatch,
 * so a new case is usually one more row. The file tests convert into a temporary folder or a fake
 * drive C and compare what the PAF record readers find there. Tests over the sample and corpus
 * files skip themselves when those files are absent.
 */
#include "gedcom/converter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "gedcom/charset.hpp"
#include "gedcom/dates.hpp"
#include "gedcom/lines.hpp"
#include "gedcom/names.hpp"
#include "host/host_disk.hpp"
#include "gedcom/pc_text.hpp"
#include "paf/records.hpp"
#include "pafwrite/name_table.hpp"
#include "support/fake_platform.hpp"

namespace talverine::gedcom {
namespace {

namespace fs = std::filesystem;
using paf::DateModifier;
using pafwrite::Database;
using pafwrite::kNoPerson;

// The packed date built bit by bit: year 12 bits, month 5, day 5, modifier 2.
paf::PafDate packed(int year, int month, int day, DateModifier modifier = DateModifier::Plain) {
    // The four parts fill 24 bits, so three bytes carry the date, highest first, and the fourth
    // stays zero. Nothing is masked: a day above 31 would spill into the month and a month above
    // 31 into the year, so callers must pass parts that fit. Month or day 0 stands for a part the
    // date does not give.
    const unsigned bits = (unsigned(year) << 12) | (unsigned(month) << 7) | (unsigned(day) << 2) | unsigned(modifier);
    return {{std::uint8_t(bits >> 16), std::uint8_t(bits >> 8), std::uint8_t(bits), 0}};
}

// A GEDCOM file: a header naming the character set, the records, a trailer.
std::string gedcom(std::string_view records, std::string_view charset = "UTF-8") {
    // The trailer follows the records directly, so the records passed in must end with their own
    // line break. The header holds no DATE line, which matters to the tests on deaths: without one
    // the conversion falls back on another year.
    return "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR " + std::string(charset) + "\n" + std::string(records) + "0 TRLR\n";
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void.
// After a failed conversion the test therefore goes on with whatever database came back, which is
// why many callers reach in with at(0), which throws on an empty list, or assert the size first.
// The move is written out because a member of a local object is not moved implicitly on return.
Database convertOk(std::string_view text, ConversionStats* stats = nullptr) {
    ConversionResult result = convertGedcom(text);
    EXPECT_TRUE(result.ok) << result.error;
    if (stats) *stats = result.stats;
    return std::move(result.database);
}

// Wraps level 1 lines in a record of their own, so the lines must start at level 1 and end with a
// line break; an empty string gives a person with no facts. If the conversion yields no one, the
// size check fails and an empty person is returned, so the comparisons after it still run.
pafwrite::Person onePerson(std::string_view indiLines, ConversionStats* stats = nullptr) {
    const Database db = convertOk(gedcom("0 @I1@ INDI\n" + std::string(indiLines)), stats);
    EXPECT_EQ(db.people.size(), 1u);
    return db.people.empty() ? pafwrite::Person{} : db.people.front();
}

// The caller owns the converter because its counters add up over calls: a fresh one measures a
// single text, a reused one shows what is shared between texts. The limit counts bytes of the PC
// character set, one for each character, not bytes of the UTF-8 input.
std::string pc(std::string_view utf8, PcText& text, std::size_t maxBytes = 16) {
    return text.convert(decodeText(utf8, Charset::Utf8), maxBytes);
}

// Reads each form with the default options, under which a Julian date keeps its written day and a
// slashed date is taken month first if it can be. Dates in the French and Hebrew calendars do come
// out Gregorian.
TEST(GedcomDate, FormsPackAsPafDates) {
    using M = DateModifier;
    struct Case {
        const char* text;
        int year, month, day;
        M modifier;
    };
    // Ranges keep one end: BET 1794 AND 1796 becomes "after 1794", FROM ... TO keeps the plain
    // start, and TO alone becomes "before". A dual year takes the later one, so 1699/00 rolls over
    // into 1700. 25 VEND 2 is 24 days after 22 September 1793, hence 16 October. A French or
    // Hebrew year alone spans two Gregorian years, so it is kept as "about" the one it begins in.
    // 02/03/1931 is 3 February but 02.03.1931 is 2 March, and 4095 is the largest year twelve bits
    // hold.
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
        {"1750/51", 1751, 0, 0, M::Plain},
        {"11 FEB 1731/32", 1732, 2, 11, M::Plain},
        {"1699/00", 1700, 0, 0, M::Plain},
        {"1699/1700", 1700, 0, 0, M::Plain},
        {"29 FEB 2000", 2000, 2, 29, M::Plain},
        {"29 FEB", 0, 2, 29, M::Plain},
        {"@#DJULIAN@ 29 FEB 1700", 1700, 2, 29, M::Plain},  // a Julian leap year
        {"JULIAN 12 JAN 1700", 1700, 1, 12, M::Plain},
        {"GREGORIAN 1 JAN 1900", 1900, 1, 1, M::Plain},
        {"FRENCH_R 25 VEND 2", 1793, 10, 16, M::Plain},
        {"HEBREW 1 TSH 5785", 2024, 10, 3, M::Plain},
        {"BET JULIAN 1700 AND JULIAN 1710", 1700, 0, 0, M::After},
        {"ABT FRENCH_R 12", 1803, 0, 0, M::About},
        {"@#DJULIAN@ 12 JAN 1700", 1700, 1, 12, M::Plain},
        {"ABT @#DJULIAN@ 1700", 1700, 0, 0, M::About},
        {"@#DFRENCH R@ 25 VEND 2", 1793, 10, 16, M::Plain},
        {"@#DFRENCH R@ 1 VEND 12", 1803, 9, 24, M::Plain},
        {"BEF @#DFRENCH R@ 6 COMP 11", 1803, 9, 23, M::Before},
        {"@#DFRENCH R@ 12", 1803, 0, 0, M::About},
        {"@#DHEBREW@ 1 TSH 5785", 2024, 10, 3, M::Plain},
        {"@#DHEBREW@ 15 NSN 5784", 2024, 4, 23, M::Plain},
        {"@#DHEBREW@ 14 ADS 5784", 2024, 3, 24, M::Plain},
        {"@#DHEBREW@ 5785", 2024, 0, 0, M::About},
        {"14/11/1931", 1931, 11, 14, M::Plain},
        {"11/14/1931", 1931, 11, 14, M::Plain},
        {"02/03/1931", 1931, 2, 3, M::Plain},
        {"14.11.1931", 1931, 11, 14, M::Plain},
        {"02.03.1931", 1931, 3, 2, M::Plain},
        {"1931-11-14", 1931, 11, 14, M::Plain},
        {"14 Nov. 1931", 1931, 11, 14, M::Plain},
        {"Abt. 1850", 1850, 0, 0, M::About},
        {"BET. 1924 - 1926", 1924, 0, 0, M::After},
        {"4095", 4095, 0, 0, M::Plain},
    };
    for (const Case& c : cases) {
        const DateReading reading = readDate(c.text);
        EXPECT_EQ(reading.outcome, DateOutcome::Read) << c.text;
        EXPECT_EQ(reading.date, packed(c.year, c.month, c.day, c.modifier)) << c.text;
    }
    // The bytes are spelled out here so that the test does not rest on packed() alone. 1950 is
    // 0x79E, 9 shifted by 7 is 0x480 and 29 shifted by 2 is 0x74, which gives 0x79E4F4; the F6 in
    // the third byte adds the modifier value 2. A plain date thus has modifier bits of its own and
    // differs from an empty PafDate even where the other parts are 0.
    EXPECT_EQ(readDate("29 SEP 1950").date, (paf::PafDate{{0x79, 0xE4, 0xF6, 0x00}}));
    // The flag tells whether the day was moved to another calendar, not whether another calendar
    // was named. The Julian date below it is kept as written under the default options, so it does
    // not count as converted.
    EXPECT_TRUE(readDate("@#DFRENCH R@ 25 VEND 2").calendarConverted);
    EXPECT_FALSE(readDate("@#DJULIAN@ 1 JAN 1700").calendarConverted);
}

// What the packed date cannot say is kept beside it: how sure the date is
// and the calendar it was written in.
TEST(GedcomDate, QualifiersAndCalendarsAreKept) {
    using Q = DateQualifier;
    using C = DateCalendar;
    // The packed modifier has two bits, so ABT, EST and CAL all become "about" there, and a period
    // looks like a plain date. The qualifier is what still tells them apart: BET and AFT pack
    // alike but read here as Between and After, and TO alone counts as Before, not as a Period.
    const struct {
        const char* text;
        Q qualifier;
        C calendar;
    } cases[] = {
        {"12 JAN 1850", Q::Exact, C::Gregorian},
        {"INT 12 JAN 1850 (as the bible says)", Q::Exact, C::Gregorian},
        {"ABT 1850", Q::About, C::Gregorian},
        {"c. 1850", Q::About, C::Gregorian},
        {"EST 1850", Q::Estimated, C::Gregorian},
        {"CAL 3 MAR 1900", Q::Calculated, C::Gregorian},
        {"BEF 12 MAR 1900", Q::Before, C::Gregorian},
        {"TO 1900", Q::Before, C::Gregorian},
        {"AFT 1900", Q::After, C::Gregorian},
        {"BET 1 JAN 1901 AND 31 DEC 1901", Q::Between, C::Gregorian},
        {"FROM 1901 TO 1905", Q::Period, C::Gregorian},
        {"FROM 1901", Q::Period, C::Gregorian},
        {"@#DJULIAN@ 24 APR 1827", Q::Exact, C::Julian},
        {"ABT @#DJULIAN@ 1700", Q::About, C::Julian},
        {"JULIAN 24 APR 1827", Q::Exact, C::Julian},
        {"@#DHEBREW@ 1 TSH 5700", Q::Exact, C::Hebrew},
        {"@#DFRENCH R@ 25 VEND 2", Q::Exact, C::French},
    };
    for (const auto& c : cases) {
        // The options are given by position, so this line depends on the order of the members in
        // the options type; the next test names them instead.
        const DateReading reading = readDate(c.text, {true, false});
        EXPECT_EQ(reading.outcome, DateOutcome::Read) << c.text;
        EXPECT_EQ(reading.qualifier, c.qualifier) << c.text;
        EXPECT_EQ(reading.calendar, c.calendar) << c.text;
    }
}

// The gap between the calendars depends on the date. 1 January 1700 moves by ten days to the 11th,
// while 11 February 1732 lies past the Julian leap day of 1700, which the Gregorian calendar
// lacks, and moves by eleven to the 22nd. A bare year has no day to shift and stays 1700. In
// 1731/32 the dual year is settled first, so the shift starts from 1732.
TEST(GedcomDate, OptionsConvertJulianDatesAndReadTheDayFirst) {
    const DateReading julian = readDate("@#DJULIAN@ 1 JAN 1700", {.julianToGregorian = true});
    EXPECT_EQ(julian.date, packed(1700, 1, 11));
    EXPECT_TRUE(julian.calendarConverted);
    // A date before the Gregorian reform of October 1582 is shifted too, as if that calendar had
    // already run: 18 plus 10 gives 28 February.
    EXPECT_EQ(readDate("@#DJULIAN@ 18 FEB 1582", {.julianToGregorian = true}).date, packed(1582, 2, 28));
    EXPECT_EQ(readDate("@#DJULIAN@ 1700", {.julianToGregorian = true}).date, packed(1700, 0, 0));
    EXPECT_EQ(readDate("@#DJULIAN@ 11 FEB 1731/32", {.julianToGregorian = true}).date, packed(1732, 2, 22));
    EXPECT_EQ(readDate("JULIAN 1 JAN 1700", {.julianToGregorian = true}).date, packed(1700, 1, 11));
    // With the day first, 02/03/1931 turns from 3 February into 2 March. 14/11/1931 reads the same
    // under either setting, since 14 can be no month.
    EXPECT_EQ(readDate("02/03/1931", {.dayFirst = true}).date, packed(1931, 3, 2));
    EXPECT_EQ(readDate("14/11/1931", {.dayFirst = true}).date, packed(1931, 11, 14));

    // A year is looked for inside loose text, so quotes, a trailing "s" or a question mark do not
    // hide it. A number of two digits such as the 12 in "Y 12" is not taken for a year. The death
    // dates further down rely on this.
    const std::pair<std::optional<int>, const char*> years[] = {
        {1850, "'Abt. 1850s'"}, {std::nullopt, "DECEASED"}, {1923, "died 1923?"}, {std::nullopt, "Y 12"}};
    for (const auto& [year, text] : years) EXPECT_EQ(yearIn(text), year) << text;
}

// Every outcome other than Read must also leave the date empty, so that a half-read date cannot
// reach a record. Blank input is told apart from text that fails to read, and years before Christ
// have an outcome of their own.
TEST(GedcomDate, WhatCannotBeKeptIsLeftEmpty) {
    // 4096 would need a thirteenth bit, and year 0 already means "no year". 29 FEB 1900 fails
    // because 1900 was no Gregorian leap year, while the earlier table accepts 29 FEB 2000 and a
    // 29 FEB with no year to check against. 1750/53 fails since the second year of a pair has to
    // be the next one. The Hebrew year 3500 falls before Christ, yet counts as not understood,
    // because BeforeChrist is for dates that say so in words.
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
        {"1750/53", DateOutcome::NotUnderstood},  // no dual year
        {"30 FEB 1900", DateOutcome::NotUnderstood},
        {"31 APR 1900", DateOutcome::NotUnderstood},
        {"29 FEB 1900", DateOutcome::NotUnderstood},
        {"29 FEB 1901", DateOutcome::NotUnderstood},
        {"31/04/1931", DateOutcome::NotUnderstood},
        {"@#DJULIAN@ 30 FEB 1700", DateOutcome::NotUnderstood},
        {"AND 1850", DateOutcome::NotUnderstood},
        {"@#DJULIAN 1850", DateOutcome::NotUnderstood},
        {"@#DFRENCH R@ 31 VEND 2", DateOutcome::NotUnderstood},
        {"@#DFRENCH R@ 6 COMP 2", DateOutcome::NotUnderstood},  // year II had five
        {"@#DHEBREW@ 3 NSN 3500", DateOutcome::NotUnderstood},  // before Christ
        {"@#DHEBREW@ 12 JAN 5785", DateOutcome::NotUnderstood},
        {"14/13/1931", DateOutcome::NotUnderstood},
        {"14/11/31", DateOutcome::NotUnderstood},
        {"1931-13-01", DateOutcome::NotUnderstood},
        {"44 B.C.", DateOutcome::BeforeChrist},
        {"12 MAR 100 BC", DateOutcome::BeforeChrist},
        {"44 BCE", DateOutcome::BeforeChrist},
        {"JULIAN 15 MAR 44 BCE", DateOutcome::BeforeChrist},
    };
    for (const auto& [text, outcome] : cases) {
        const DateReading reading = readDate(text);
        EXPECT_EQ(reading.outcome, outcome) << text;
        EXPECT_EQ(reading.date, paf::PafDate{}) << text;
    }
}

// Covers texts in Latin letters, which are handled character by character: kept where the PC set
// has the letter, replaced by a near one where it lacks it, or dropped where there is none. Runs
// of blanks shrink to one, the ends are trimmed, and only then does the length limit apply.
TEST(GedcomText, ConvertsToThePcCharacterSet) {
    struct Case {
        std::string_view utf8;
        std::string pc;
        std::size_t transliterated, dropped, cut;
        std::size_t maxBytes = 16;
    };
    // Some literals are split after a hex escape because the escape would swallow following
    // letters that are hex digits, such as the "de" in "derup". Counts are per character: Łódź
    // counts 2, for Ł and ź, while ó has a place of its own. Cutting at 12 bytes leaves
    // "Bartholomew" and a blank, so the blank goes and 11 bytes remain; cutting at 16 leaves
    // "Bartholomew Alex".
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
        {"Nguyễn", "Nguy\x88n", 1, 0, 0},
        {"Trần", "Tr\x83n", 1, 0, 0},
        {"Đức", "Duc", 2, 0, 0},
        {"Thủy", "Thuy", 1, 0, 0},
        {"Ångström Ø", "\x8Fngstr\x94m O", 1, 0, 0},
        {"\xCC\x88" "Anna", "Anna", 0, 1, 0},  // a mark with no letter
        {"\xE2\x98\x83", "", 0, 1, 0},         // a snowman is no letter
        {"  Anna \t Maria  ", "Anna Maria", 0, 0, 0},
        {std::string_view("Anna\0Maria", 10), "Anna Maria", 1, 0, 0},  // a NUL is no blank of the text
        {"\xEF\xBF\xBD", "", 0, 1, 0},                                    // U+FFFD
        {"Bartholomew Alexander", "Bartholomew Alex", 0, 0, 1},
        {"Bartholomew Alexander", "Bartholomew", 0, 0, 1, 12},  // no blank left at the end
    };
    for (const Case& c : cases) {
        PcText text;
        // A reference into the converter, taken before the conversion runs, so it shows the
        // counters as they stand afterwards.
        const TextStats& stats = text.stats;
        EXPECT_EQ(pc(c.utf8, text, c.maxBytes), c.pc) << c.utf8;
        EXPECT_EQ(stats.charactersTransliterated, c.transliterated) << c.utf8;
        EXPECT_EQ(stats.charactersDropped, c.dropped) << c.utf8;
        EXPECT_EQ(stats.textsCut, c.cut) << c.utf8;
        // Replacing single letters is counted apart from rewriting a whole text in another script.
        // For Latin text no transliterator may be made at all, not even for one with letters the
        // PC set lacks.
        EXPECT_EQ(stats.textsTransliterated, 0u) << c.utf8;
        EXPECT_EQ(text.transliteratorsMade(), 0u) << c.utf8;
    }
}

// A text with letters of another script is rewritten as a whole and counted once, however many
// letters change. The Latin letters beside them survive: the ü in Müller-Иванов keeps its PC
// character 0x81, and Anna 李 Wei keeps both Latin words.
TEST(GedcomText, OtherScriptsAreWrittenInLatinLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"Зыков", "Zykov"},
        {"Жуков", "Zhukov"},
        {"Юрий", "Yuriy"},
        {"Щукин Цой", "Shchukin Tsoy"},
        {"Тсой", "Tsoy"},       // without BGN's dot that tells it from Цой
        {"Наталья", "Natal'ya"},
        {"Їжак", "Yizhak"},     // Ukrainian
        {"Παπαδόπουλος", "Papadh\xA2poulos"},
        {"Πάφος, Κύπρος", "P\xA0" "fos, K\xA1pros"},
        {"Anna 李 Wei", "Anna Li Wei"},
        {"Müller-Иванов", "M\x81ller-Ivanov"},
        {"כהן", "Khn"},
        {"山田", "Shan Tian"},
        {"林木", "Lin Mu"},
        {"さくら", "Sakura"},
        {"김민준", "Gimminjun"},
    };
    for (const auto& [utf8, expected] : cases) {
        PcText pcText;
        const TextStats& stats = pcText.stats;
        const std::string text = pc(utf8, pcText);
        EXPECT_EQ(text, expected) << utf8;
        EXPECT_EQ(stats.textsTransliterated, 1u) << utf8;
        EXPECT_EQ(stats.charactersDropped, 0u) << utf8;
        // The PC set has Greek letters and mathematical signs from 0xE0 up, and Greek input must
        // not be mapped onto them. The cast is needed because char may be signed: 0xE1 would then
        // be negative and pass the comparison.
        for (const char c : text) EXPECT_TRUE(static_cast<unsigned char>(c) < 0xE0) << utf8;  // no PC symbols
    }
    PcText text;
    pc("Зыков", text);
    // The example pairs the text as written with its result, which is the form the summary prints.
    EXPECT_EQ(text.stats.transliterated, (std::vector<std::string>{"Зыков -> Zykov"}));
    // One transliterator a script, made once.
    pc("Жуков", text);
    pc("Παπαδόπουλος", text);
    pc("Юрий Жуков", text);
    // Four texts have gone through this converter: three in Cyrillic and one in Greek. Two
    // transliterators therefore suffice, and a count of 4 would mean one was built per text.
    EXPECT_EQ(text.transliteratorsMade(), 2u);
}

// The same person is written out in many encodings and must come back with the same PC bytes, 0x94
// standing for "ö". The last column is the character set the conversion says it used, which
// follows the bytes where they contradict the header: a byte order mark overrides ANSEL, and the
// UTF-16 files still declare UTF-8.
TEST(GedcomEncoding, EveryCharacterSetGivesTheSameName) {
    const auto utf16 = [](std::string_view ascii, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : ascii) {
            // Only "ö" (U+00F6) is not ASCII in these texts; it stands as '~'.
            const char unit = c == '~' ? '\xF6' : c;
            // The braces build a string from a list of two characters. A zero byte inside a plain
            // literal would end the text there, and the high or low half of the unit would be
            // lost. All units here lie below 0x100, so one half is always zero.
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
    // Takes the bytes that "ö" has in the wanted encoding and puts them in place of each "~";
    // every other character is the same single byte in all these sets. The result still declares
    // UTF-8 until withCharset changes the header.
    const auto ascii = [&](std::string bytes) {
        std::string out;
        for (const char c : gedcom(records, "UTF-8")) out += c == '~' ? bytes : std::string(1, c);
        return out;
    };
    // Replaces the first "UTF-8" in the file, which is the one in the CHAR line, because the
    // header comes first. The name put in may be of another length. It must run on text that still
    // says UTF-8, since replace throws when find has found nothing.
    const auto withCharset = [](std::string file, std::string_view name) {
        return file.replace(file.find("UTF-8"), 5, name);
    };
    // The same letter is C3 B6 in UTF-8, F6 in code page 1252, 94 in the PC set, 9A on the
    // Macintosh, and in ANSEL the mark E8 before a plain o. For an unknown name the bytes decide:
    // valid UTF-8 is read as that, anything else as ANSI. Spelling variants such as IBM-PC and
    // MSDOS report one common name.
    const Case cases[] = {
        {"UTF-8", ascii("\xC3\xB6"), "UTF-8"},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + ascii("\xC3\xB6"), "UTF-8"},
        {"UTF-8 mark over another CHAR", "\xEF\xBB\xBF" + withCharset(ascii("\xC3\xB6"), "ANSEL"), "UTF-8"},
        {"ANSEL", withCharset(ascii("\xE8o"), "ANSEL"), "ANSEL"},
        {"ANSI", withCharset(ascii("\xF6"), "ANSI"), "ANSI"},
        {"UTF-8 holding code page 1252", ascii("\xF6"), "UTF-8"},
        {"IBMPC", withCharset(ascii("\x94"), "IBMPC"), "IBMPC"},
        {"IBM-PC", withCharset(ascii("\x94"), "IBM-PC"), "IBMPC"},
        {"IBM PC", withCharset(ascii("\x94"), "IBM PC"), "IBMPC"},
        {"MSDOS", withCharset(ascii("\x94"), "MSDOS"), "IBMPC"},
        {"CP437", withCharset(ascii("\x94"), "CP437"), "IBMPC"},
        {"CP850", withCharset(ascii("\x94"), "CP850"), "CP850"},
        {"MACINTOSH", withCharset(ascii("\x9A"), "MACINTOSH"), "MACINTOSH"},
        {"unknown, bytes in UTF-8", withCharset(ascii("\xC3\xB6"), "NOSUCH"), "UTF-8"},
        {"unknown, bytes in 1252", withCharset(ascii("\xF6"), "NOSUCH"), "ANSI"},
        {"UTF-16 little-endian", utf16(gedcom(records), false), "UTF-16 little-endian"},
        {"UTF-16 big-endian", utf16(gedcom(records), true), "UTF-16 big-endian"},
    };
    for (const Case& c : cases) {
        const ConversionResult result = convertGedcom(c.file);
        ASSERT_TRUE(result.ok) << c.label << ": " << result.error;
        ASSERT_EQ(result.database.people.size(), 1u) << c.label;
        EXPECT_EQ(result.database.people[0].given1, "J\x94rgen") << c.label;
        EXPECT_EQ(result.database.people[0].surname, "L\x94w") << c.label;
        EXPECT_EQ(result.charset, c.charset) << c.label;
        // The labels take part in the test: those containing "unknown" expect a note about the
        // character set, and all others expect none. Rewording a label can therefore change what
        // its case demands.
        EXPECT_EQ(result.charsetNote.empty(), std::string_view(c.label).find("unknown") == std::string_view::npos)
            << c.label;
    }
}

// Uses bytes that mean different letters in different code pages. 0x9B is an o with stroke in
// CP850 but the cent sign in the IBMPC set, so mixing up the two tables would show at once.
TEST(GedcomEncoding, CodePagesReadAsWhatTheySay) {
    struct Case {
        const char* charset;
        std::string name;
        std::string pc;
    };
    const Case cases[] = {
        {"MACINTOSH", "Andr\x8E M\x9Fller", "Andr\x82 M\x81ller"},
        {"CP850", "S\x9Bren \x9D\xB5", "Soren OA"},   // o and O with stroke, A with acute
        {"IBMPC", "S\x9Bren", "S\x9Bren "},             // 0x9B is the cent sign here
    };
    for (const Case& c : cases) {
        // The database is a temporary that ends with this statement, so the person has to be
        // copied out. A reference would dangle.
        const pafwrite::Person p = convertOk(gedcom("0 @I1@ INDI\n1 NAME " + c.name + "\n", c.charset)).people.at(0);
        // The join puts a blank between the two fields even if the second is empty, which is why
        // the IBMPC case expects "ren " with a blank at its end.
        EXPECT_EQ(p.given1 + " " + p.given2, c.pc) << c.charset;
    }
}

// ANSEL writes a mark before its letter, while Unicode puts it after, so the decoder has to hold
// the mark back until the letter comes. The marks must then be joined with the letter, because the
// PC set has only whole accented letters.
TEST(GedcomEncoding, AnselDiacriticsComposeWithTheLetterAfterThem) {
    struct Case {
        const char* ansel;
        std::string pc;
    };
    // In the third case F0 and C give 0x80, and E1 and a give 0x85. The stroke letters are
    // characters of their own, not marks, so A1 simply turns into L. Where the PC set lacks the
    // composed letter, as with acute z, the plain letter stays.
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
        const Database db = convertOk(gedcom("0 @I1@ INDI\n1 NAME /" + std::string(c.ansel) + "/\n", "ANSEL"));
        EXPECT_EQ(db.people.at(0).surname, c.pc) << c.ansel;
    }
}

TEST(GedcomLines, AnyLineEndingReadsTheSame) {
    const std::string lf = gedcom(
        "0 @I1@ INDI\n1 NAME Anna /Smith/\n1 BIRT\n2 DATE 2 OCT 1864\n2 PLAC Boston\n"
        "0 @I2@ INDI\n1 NAME Bo /Ek/\n");
    // The ending replaces each line break in the text. A reader that ends a line at either
    // character sees an empty line after every real one for three of these four endings. Such
    // empty lines must not count as skipped, as the last check of the loop shows.
    for (const char* ending : {"\r\n", "\r", "\n\r", "\n\n"}) {
        std::string other;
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

// CONC adds its text directly, so "Bartho" and "lomew /Sm" and "ith/" give one name whose surname
// spans two lines. CONT adds a line break first. In the last line the first blank only separates
// tag and value and the second belongs to the value, so "12 JAN" gains " 1850". The pieces must be
// joined before names, places or dates are read.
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

// Bytes handed out a few at a time, as reads from a pipe or a slow disk
// may come, so that every character and line end falls across reads.
class TrickleSource final : public ByteSource {
public:
    // Keeps a view and not a copy, so the text must outlive the source. In the test the string
    // comes from the array being walked, which outlasts each pass.
    explicit TrickleSource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t read(std::span<char> buffer) override {
        // The size of a read follows from the position: starting at 0 it gives 1, 2, 4 and 3
        // bytes, which ends at 10, where the pattern begins again. A smaller buffer or the end of
        // the text shortens it. While bytes remain and the buffer has room, at least one is
        // returned, so a result of 0 marks the end of the input and not a pause.
        const std::size_t n = std::min({buffer.size(), bytes_.size() - at_, 1 + at_ % 5});
        std::copy_n(bytes_.data() + at_, n, buffer.data());
        at_ += n;
        return n;
    }
    // Going back to the first byte also restarts the pattern of read sizes, so a second pass is
    // split at the same places as the first.
    bool rewind() override {
        at_ = 0;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

TEST(GedcomLines, ReadingInPiecesReadsTheSame) {
    // A letter beyond the 16-bit range (a surrogate pair in UTF-16), "ö",
    // and CR LF line ends.
    const std::u16string text = u"0 HEAD\r\n1 NOTE \U0001D504 J\u00F6rgen\r\n0 TRLR\r\n";
    const std::string utf8 = "0 HEAD\r\n1 NOTE \xF0\x9D\x94\x84 J\xC3\xB6rgen\r\n0 TRLR\r\n";
    // Writes each 16-bit unit as two bytes in the chosen order, with or without the byte order
    // mark. The letter beyond 16 bits is already two units in the source text, so its halves may
    // land in different reads.
    const auto encoded = [&](bool bigEndian, bool mark) {
        std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (const char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            out += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return out;
    };
    // Six spellings of one text: UTF-8 without and with its mark, then both UTF-16 orders with and
    // without one. In the last two no mark tells the order, so it has to be found from the bytes
    // themselves.
    const std::string files[] = {utf8, "\xEF\xBB\xBF" + utf8, encoded(false, true), encoded(true, true),
                                 encoded(false, false), encoded(true, false)};
    for (const std::string& file : files) {
        TrickleSource raw(file);
        TextSource source(raw);
        // The layers are stacked in this order: raw bytes, then text in UTF-8, then lines. Each
        // reads from the one declared before it, so all three have to live through the loop below.
        LineReader lines(source);
        std::string read;
        // The line is copied into the result at once, before the next call may reuse the memory
        // behind the view.
        for (std::string_view line; lines.next(line);) read += std::string(line) + "|";
        // The doubled bars show that CR and LF each end a line: the reader hands out an empty line
        // between them and leaves it to later steps to pass over it.
        EXPECT_EQ(read, "0 HEAD||1 NOTE \xF0\x9D\x94\x84 J\xC3\xB6rgen||0 TRLR||") << file;
        EXPECT_EQ(lines.linesCut(), 0u);
    }
}

// Each long line is three times the limit, so the three long lines, NOTE, CONC and NAME, make
// linesCut 3. What lies beyond the limit must be thrown away and not read as new lines, or
// linesSkipped would rise and the SEX line after the cut name might be lost.
TEST(GedcomLines, ALineFarBeyondAnyLimitIsCutAndCounted) {
    const std::string endless(kMaxLineBytes * 3, 'x');
    ConversionStats stats;
    const Database db = convertOk(gedcom("0 @N1@ NOTE " + endless + "\n1 CONC " + endless + "\n"
                                         "0 @I1@ INDI\n1 NAME Anna /Berg" + endless + "/\n1 SEX F\n"),
                                  &stats);
    ASSERT_EQ(db.people.size(), 1u);
    EXPECT_EQ(db.people[0].given1, "Anna");
    // The cut takes the closing slash away, but an open surname is still read as one. It is then
    // shortened to 16 bytes: "Berg" and twelve x.
    EXPECT_EQ(db.people[0].surname, "Bergxxxxxxxxxxxx");
    EXPECT_EQ(db.people[0].sex, 'F');
    EXPECT_EQ(stats.linesCut, 3u);
    EXPECT_EQ(stats.linesSkipped, 0u);
}

// A bad line costs only itself and the lines below it, and the record around it goes on. Seven are
// counted: the line of plain words, the bare "1", the one with level "x", the empty ID "@@", the
// BIRT two levels too deep, the DATE beneath it, and the CONC at level 0 with nothing to continue.
// The valid SEX line after them still reaches the first person.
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

// A record whose first line cannot be read takes its lines with it: they
// are never given to the record before.
TEST(GedcomLines, AnUnreadableRecordIsSkippedWithItsLines) {
    ConversionStats stats;
    const Database db = convertOk(gedcom(
        "0 @I1@ INDI\n"
        "1 NAME Alice /Prev/\n"
        "0 @I7 INDI\n"
        "1 NAME Bob /Broken/\n"
        "1 BIRT\n"
        "2 DATE 1 JAN 1900\n"
        "0 @I2@ INDI\n"
        "1 NAME Carol /Next/\n"),
        &stats);
    ASSERT_EQ(db.people.size(), 2u);
    EXPECT_EQ(db.people[0].surname, "Prev");
    EXPECT_EQ(db.people[0].birth.date, paf::PafDate{});
    EXPECT_EQ(db.people[1].surname, "Next");
    // The broken record and its three lines have counters of their own, so linesSkipped stays 0.
    // The ID lacks its closing "@", yet level 0 still shows that a new record begins, which keeps
    // Bob's name and birth away from Alice.
    EXPECT_EQ(stats.recordsUnreadable, 1u);
    EXPECT_EQ(stats.linesOfUnreadableRecords, 3u);
    EXPECT_EQ(stats.linesSkipped, 0u);
}

// What makes a GEDCOM file is a HEAD record at level 0 at its start. Proper records without it, a
// HEAD at level 1, and a byte order mark with no text after it are all refused with the same
// message.
TEST(GedcomFile, RefusesWhatIsNotGedcom) {
    for (const char* text : {"", "hello\nworld\n", "0 @I1@ INDI\n1 NAME A /B/\n", "1 HEAD\n", "\xFF\xFE"}) {
        const ConversionResult result = convertGedcom(text);
        EXPECT_FALSE(result.ok) << text;
        EXPECT_NE(result.error.find("not a GEDCOM file"), std::string::npos) << result.error;
    }
}

// The first two given names get a field each and the rest share the third, so four names give
// "Augusta Maria" in given3. Title, prefix, suffix and any text after the surname compete for the
// one title field.
TEST(GedcomIndividual, NamesSplitIntoPafFields) {
    struct Case {
        const char* lines;
        const char *given1, *given2, *given3, *surname, *title;
    };
    // NSFX wins over the text after the slashes and over NPFX: III with NSFX Jr. gives Jr. A
    // prefix leaves the given names only if NPFX names that very word. SURN replaces the surname
    // between slashes, as Smyth does, unless it is a comma list of its parts, where the written
    // form stays; with no slashes the list itself is used. SPFX is not doubled if the surname
    // already has it. Fernández de Córdoba ends at "Cór", its sixteenth character.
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
        {"1 NAME John /Smith/ III\n2 NSFX Jr.\n", "John", "", "", "Smith", "Jr."},
        {"1 NAME\n2 GIVN Karl Emil\n2 SURN Berg\n", "Karl", "Emil", "", "Berg", ""},
        {"1 NAME Queen Elizabeth II\n2 GIVN Elizabeth, Alexandra, Mary\n2 SURN Windsor\n", "Elizabeth",
         "Alexandra", "Mary", "Windsor", ""},
        {"1 NAME Queen Elizabeth II\n", "Queen", "Elizabeth", "II", "", ""},
        {"1 NAME Anna, Maria /Berg/\n", "Anna", "Maria", "", "Berg", ""},
        {"1 NAME William /Lindsay-Hogg/, 5th Baronet\n", "William", "", "", "Lindsay-Hogg", "5th Baronet"},
        {"1 NAME Sir John /Smith/\n2 NPFX Sir\n", "John", "", "", "Smith", "Sir"},
        {"1 NAME Sir John /Smith/\n", "Sir", "John", "", "Smith", ""},
        {"1 NAME Dr. John /Smith/\n2 NPFX Prof.\n", "Dr.", "John", "", "Smith", "Prof."},
        {"1 NAME John /Smith/\n2 SURN Smyth\n", "John", "", "", "Smyth", ""},
        {"1 NAME Eva /Ek/\n1 NAME Eve /Oak/\n", "Eva", "", "", "Ek", ""},
        {"1 NAME Pieter /van den Berg/\n2 SPFX van den\n2 SURN Berg\n", "Pieter", "", "", "van den Berg", ""},
        {"1 NAME Pieter /van den Berg/\n2 SPFX van den\n2 SURN van den Berg\n", "Pieter", "", "", "van den Berg", ""},
        {"1 NAME Juan /Ortega y Ruiz/\n2 SURN Ortega, Ruiz\n", "Juan", "", "", "Ortega y Ruiz", ""},
        {"1 NAME Ana /Fernández de Córdoba/\n2 SURN Fernández, Córdoba\n", "Ana", "", "", "Fern\xA0ndez de C\xA2r", ""},
        {"1 NAME Juan\n2 SURN Ortega, Ruiz\n", "Juan", "", "", "Ortega, Ruiz", ""},
        {"1 NAME Marcus/ Aurelius Cotta /Governor/\n", "Marcus", "", "", "Aurelius Cotta", "Governor"},
        {"1 NAME Marcus/ Aurelius Cotta /Governor/\n2 SURN Aurelius Cotta\n", "Marcus", "", "", "Aurelius Cotta",
         "Governor"},
        {"1 NAME Marcus/ Aurelius Cotta /Consul/\n2 SURN Consul\n", "Marcus", "Aurelius", "Cotta", "Consul", ""},
        {"1 NAME Adela /Lady/wife of Robert/\n", "Adela", "", "", "Lady", "wife of Robert"},
        {"1 NAME Gilbert /de Clare/de Clare/\n", "Gilbert", "", "", "de Clare", ""},  // no title that copies the surname
        {"1 NAME Brigid / Bride /Kelly/\n2 GIVN Brigid / Bride\n2 SURN Kelly\n", "Brigid", "Bride", "", "Kelly", ""},
        {"1 NAME Brigid / Bride /Kelly/\n2 SURN Kelly\n", "Brigid", "Bride", "", "Kelly", ""},
        {"1 NAME John /Smith/ /Jr/\n", "John", "", "", "Smith", "Jr"},
        {"1 NAME Mary Ann, /Jones,/ Jr.,\n", "Mary", "Ann", "", "Jones", "Jr."},
        {"1 NAME John /Smith/\n2 NSFX Jr./\n", "John", "", "", "Smith", "Jr."},
        {"1 NAME Юрий /Жуков/\n", "Yuriy", "", "", "Zhukov", ""},
        {"1 NAME 木 /林/\n", "Mu", "", "", "Lin", ""},
        // Nicknames are not given names.
        {"1 NAME George Kenneth (Red) /Page/\n", "George", "Kenneth", "", "Page", ""},
        {"1 NAME \"Bill\" William Henry /Doe/\n", "William", "Henry", "", "Doe", ""},
        {"1 NAME Mary (Big Mae) Ellen /Ray/\n", "Mary", "Ellen", "", "Ray", ""},
        {"1 NAME Ann \u201CNan\u201D /Ray/\n", "Ann", "", "", "Ray", ""},
        {"1 NAME Ann (Nan /Ray/\n", "Ann", "(Nan", "", "Ray", ""},  // left open: nothing taken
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

TEST(GedcomNames, NicknamesAreKeptApart) {
    // Works on the pieces of a name in UTF-32, before any conversion to the PC set. An empty
    // optional means that the name has no NICK line; if there is one, it beats the nickname found
    // in brackets or quotes.
    const struct {
        std::u32string name;
        std::optional<std::u32string> nick;
        std::u32string nickname;
    } cases[] = {
        {U"George Kenneth (Red) /Page/", {}, U"Red"},
        {U"Mary (Big Mae) Ellen /Ray/", {}, U"Big Mae"},
        {U"\"Bill\" William /Doe/", {}, U"Bill"},
        {U"William /Doe/", U"Billy", U"Billy"},
        {U"William (Bill) /Doe/", U"Billy", U"Billy"},  // NICK says it
        {U"Ann (Nan /Ray/", {}, U""},
    };
    for (const auto& c : cases) {
        NamePieces pieces;
        pieces.name = c.name;
        pieces.nick = c.nick;
        // The strings are compared outside the macro, so a failure reports only the case. Its
        // number is the distance of the element from the start of the array, which works because
        // the loop variable is a reference and not a copy.
        EXPECT_TRUE(splitName(pieces).nickname == c.nickname) << "case " << &c - cases;
    }
}

TEST(GedcomIndividual, PlacesSplitIntoFourLevels) {
    struct Case {
        const char* place;
        pafwrite::Place levels;
        std::size_t dropped;
    };
    // Up to four levels keep their positions, blanks included, so "Boston, , , USA" still has USA
    // in the fourth. With more than four, the empty levels go first, and only if more than four
    // are left are the first and the last three kept. "Lyon,,,Rhône,,FRANCE" shrinks from six to
    // three and loses nothing; "a, , b, c, d, e" shrinks to five and drops b; seven letters drop
    // b, c and d.
    const Case cases[] = {
        {"Boston, Suffolk, Massachusetts, USA", {"Boston", "Suffolk", "Massachusetts", "USA"}, 0},
        {"Sweden", {"Sweden", "", "", ""}, 0},
        {" Reno ,  Washoe Co. ,NV", {"Reno", "Washoe Co.", "NV", ""}, 0},
        {"Boston, , , USA", {"Boston", "", "", "USA"}, 0},
        {"Main Street 5, Boston, Suffolk, Massachusetts, USA", {"Main Street 5", "Suffolk", "Massachusetts", "USA"}, 1},
        {"a, , b, c, d, e", {"a", "c", "d", "e"}, 1},
        {"Paris 01,75101,Paris,Île-de-France,FRANCE,", {"Paris 01", "Paris", "Ile-de-France", "FRANCE"}, 1},
        {"Lyon,,,Rhône,,FRANCE", {"Lyon", "Rh\x93ne", "FRANCE", ""}, 0},
        {"a,b,c,d,e,f,g", {"a", "e", "f", "g"}, 3},
    };
    for (const Case& c : cases) {
        ConversionStats stats;
        const pafwrite::Person p = onePerson("1 DEAT\n2 PLAC " + std::string(c.place) + "\n", &stats);
        EXPECT_EQ(p.death.place, c.levels) << c.place;
        EXPECT_EQ(stats.placeLevelsDropped, c.dropped) << c.place;
        // One counter counts levels and the other places: the seven-level place adds 3 to the
        // levels dropped but only 1 to the places shortened.
        EXPECT_EQ(stats.placesShortened, c.dropped > 0 ? 1u : 0u) << c.place;
    }
}

TEST(GedcomIndividual, TheFirstEventOfAKindIsKeptWithItsOwnDateAndPlace) {
    struct Case {
        const char* lines;
        // A pointer to a member lets one table test birth, christening, death and burial through
        // the same checks.
        pafwrite::Event pafwrite::Person::*event;
        paf::PafDate date;
        const char* place;
        // Most cases hold two events of one kind, so one left out is the default; the cases with a
        // single event set it to 0.
        std::size_t leftOut = 1, notUnderstood = 0;
    };
    // The first event with a readable date is kept, and if none has one, the first of all. An
    // event is taken whole: the birth of 3 March 1800 does not borrow Lund from the second BIRT.
    // BAPM and CHR count as one kind. In the fifth case 30 FEB fails to read, but that event is
    // the one left out, so the date is not counted as not understood; standing alone in the
    // seventh case, it is.
    const Case cases[] = {
        {"1 BIRT\n2 DATE 3 MAR 1800\n1 BIRT\n2 DATE 1799\n2 PLAC Lund\n", &pafwrite::Person::birth,
         packed(1800, 3, 3), ""},
        {"1 BAPM\n2 PLAC Ystad\n1 CHR\n2 DATE 2 JAN 1801\n2 PLAC Lund\n", &pafwrite::Person::christening,
         packed(1801, 1, 2), "Lund"},
        {"1 DEAT\n2 DATE 1870\n2 PLAC Lund\n1 DEAT\n2 DATE 4 MAY 1871\n", &pafwrite::Person::death,
         packed(1870, 0, 0), "Lund"},
        {"1 BURI\n2 PLAC Malmö\n1 BURI\n2 DATE 1890\n", &pafwrite::Person::burial, packed(1890, 0, 0), ""},
        {"1 BIRT\n2 DATE 30 FEB 1800\n2 PLAC Ystad\n1 BIRT\n2 DATE 1801\n2 PLAC Lund\n", &pafwrite::Person::birth,
         packed(1801, 0, 0), "Lund"},
        {"1 BIRT\n2 PLAC Ystad\n1 BIRT\n2 PLAC Lund\n", &pafwrite::Person::birth, {}, "Ystad"},
        {"1 BIRT\n2 DATE 30 FEB 1800\n2 PLAC Ystad\n", &pafwrite::Person::birth, {}, "Ystad", 0, 1},
        // GEDCOM 7: a date in words alone, and words beside a date.
        {"1 BIRT\n2 DATE\n3 PHRASE the spring of the flood\n", &pafwrite::Person::birth, {}, "", 0, 1},
        {"1 BIRT\n2 DATE 6 JAN 1700\n3 PHRASE Twelfth Night\n", &pafwrite::Person::birth, packed(1700, 1, 6), "", 0},
    };
    for (const Case& c : cases) {
        ConversionStats stats;
        const pafwrite::Person p = onePerson(c.lines, &stats);
        // The outer brackets are needed because a plain member access binds tighter than the
        // access through a pointer to member.
        EXPECT_EQ((p.*c.event).date, c.date) << c.lines;
        EXPECT_EQ((p.*c.event).place[0], c.place) << c.lines;
        EXPECT_EQ(stats.eventsLeftOut, c.leftOut) << c.lines;
        EXPECT_EQ(stats.datesNotUnderstood, c.notUnderstood) << c.lines;
    }

    // An undated first wedding gives way to a dated one.
    ConversionStats stats;
    const Database db = convertOk(gedcom("0 @F1@ FAM\n1 MARR\n2 PLAC Ystad\n1 MARR\n2 DATE 17 MAY 1827\n2 PLAC Lund\n"
                                         "1 MARR\n2 DATE 1826\n1 DIV N\n1 DIV Y\n"),
                                  &stats);
    EXPECT_EQ(db.families.at(0).marriage.date, packed(1827, 5, 17));
    EXPECT_EQ(db.families.at(0).marriage.place[0], "Lund");
    EXPECT_FALSE(db.families.at(0).divorced);
    // Of the three weddings the first has no date, the second is kept, and the 1826 one is left
    // out although it is earlier, since order in the file decides. The first DIV says N and
    // stands, so the later DIV Y is the third event left out.
    EXPECT_EQ(stats.eventsLeftOut, 3u);
    EXPECT_EQ(stats.examples.eventsLeftOut, (std::vector<std::string>{"@F1@ MARR", "@F1@ MARR", "@F1@ DIV"}));
}

// The dead stay dead however little their file says of their death: a
// year from the death's text, the burial or the cremation as a "SEE NOTE"
// date, else a death before the year of the file's header date.
TEST(GedcomIndividual, DeathsWithoutAReadableDateKeepAYear) {
    struct Case {
        const char* lines;
        int year;  // 0: none anywhere, so before the file's year
    };
    // The year is looked for in the words of the death's own date first, then in the burial or
    // cremation. A year before Christ is not taken as one, so that person falls back on "before
    // 2019" like those with no year at all. Each case raises exactly one of the two counters.
    const Case cases[] = {
        {"1 DEAT Y\n", 0},
        {"1 DEAT\n2 DATE DECEASED\n", 0},
        {"1 BURI\n", 0},
        {"1 BURI\n2 PLAC Salem\n", 0},
        {"1 CREM Y\n", 0},
        {"1 DEAT\n2 DATE 'Abt. 1850s'\n", 1850},
        {"1 DEAT Y\n1 BURI\n2 DATE 12 MAR 1901\n", 1901},
        {"1 DEAT\n2 DATE (young)\n1 BURI\n2 DATE ABT 1777\n", 1777},
        {"1 CREM\n2 DATE in 1933, at sea\n", 1933},
        {"1 DEAT\n2 DATE 44 B.C.\n", 0},
    };
    for (const Case& c : cases) {
        // Builds its own file because gedcom() writes no header date, and that date is what
        // supplies 2019 here.
        ConversionResult result =
            convertGedcom("0 HEAD\n1 CHAR UTF-8\n1 DATE 3 MAR 2019\n0 @I1@ INDI\n" + std::string(c.lines) + "0 TRLR\n");
        ASSERT_TRUE(result.ok) << result.error;
        const pafwrite::Person& p = result.database.people.at(0);
        const paf::PafDate expected = c.year ? paf::packDate(c.year, paf::kSeeNoteMonth, 0, DateModifier::Plain)
                                             : paf::packDate(2019, 0, 0, DateModifier::Before);
        EXPECT_EQ(p.death.date, expected) << c.lines;
        EXPECT_EQ(result.stats.deathsGivenYear, c.year ? 1u : 0u) << c.lines;
        EXPECT_EQ(result.stats.deathsBeforeFileYear, c.year ? 0u : 1u) << c.lines;
    }
    // Without a header date, the year of the conversion.
    ConversionOptions options;
    options.conversionYear = 2031;
    const ConversionResult undated = convertGedcom(gedcom("0 @I1@ INDI\n1 DEAT Y\n"), options);
    ASSERT_TRUE(undated.ok);
    EXPECT_EQ(undated.database.people.at(0).death.date, paf::packDate(2031, 0, 0, DateModifier::Before));
    // The file result is filled in by position, so the order of its members matters here; only the
    // success flag and the counters are set.
    EXPECT_NE(summaryText({true, {}, undated.stats, {}, {}, {}}).find(
                  "Deaths known without a date or year, kept as \"before 2031\" (the file's year): 1 (@I1@)"),
              std::string::npos);
    // A readable date is left as it is; a dated burial shows the death
    // itself; no death, burial or cremation means nothing is known.
    EXPECT_EQ(onePerson("1 DEAT\n2 DATE 1870\n").death.date, packed(1870, 0, 0));
    ConversionStats stats;
    EXPECT_EQ(onePerson("1 BURI\n2 DATE 1901\n", &stats).death.date, paf::PafDate{});
    EXPECT_EQ(onePerson("1 BIRT\n2 DATE 1901\n", &stats).death.date, paf::PafDate{});
    // The last two people are a dated burial with no DEAT and a living person with a birth alone.
    // Neither gets a death date made up, so both counters stay at 0.
    EXPECT_EQ(stats.deathsBeforeFileYear + stats.deathsGivenYear, 0u);
}

// What the PAF records cannot hold is kept beside them: the file's
// identities, the names as written, death known, how sure each date is.
TEST(GedcomIndividual, TheTreeKeepsWhatPafCannotHold) {
    // The first person has no sign of death, the second an undated DEAT Y and the third only a
    // burial, which is enough to set "died". The tree keeps title and suffix apart, where the PAF
    // record has one title field, and drops the "@" signs from the IDs. Names keep letters such as
    // ð and Ł, which the PC set lacks, and the nickname in brackets moves to a field of its own.
    const Database db = convertOk(gedcom(
        "0 @I1@ INDI\n1 NAME Guðrún Ósk /Kristjánsdóttir/\n1 _UID 1234ABCD\n1 BIRT\n2 DATE ABT @#DJULIAN@ 1700\n"
        "0 @P7@ INDI\n1 NAME Dr. George Kenneth (Red) /von Page/ Jr.\n2 NPFX Dr.\n2 NSFX Jr.\n2 SPFX von\n"
        "2 SURN Page\n1 DEAT Y\n1 BIRT\n2 DATE BET 1 JAN 1901 AND 31 DEC 1901\n1 FAMS @F1@\n"
        "0 @I3@ INDI\n1 NAME Łukasz /Wójcik/\n1 BURI\n2 DATE 1950\n"
        "0 @F1@ FAM\n1 UID f-uid\n1 HUSB @P7@\n1 MARR\n2 DATE EST 1925\n"));
    ASSERT_EQ(db.people.size(), 3u);
    const paf::TreePerson& gudrun = db.people[0].tree;
    EXPECT_EQ(gudrun.uid, "1234ABCD");
    EXPECT_EQ(gudrun.xref, "I1");
    EXPECT_EQ(gudrun.given, "Guðrún Ósk");
    EXPECT_EQ(gudrun.surname, "Kristjánsdóttir");
    EXPECT_EQ(gudrun.surnameCapitals, "KRISTJÁNSDÓTTIR");
    EXPECT_FALSE(gudrun.died);
    EXPECT_EQ(gudrun.birth, (paf::DateNote{DateQualifier::About, DateCalendar::Julian}));
    const paf::TreePerson& george = db.people[1].tree;
    EXPECT_EQ(george.xref, "P7");
    EXPECT_EQ(george.given, "George Kenneth");
    EXPECT_EQ(george.nickname, "Red");
    EXPECT_EQ(george.surname, "von Page");
    EXPECT_EQ(george.title, "Dr.");
    EXPECT_EQ(george.suffix, "Jr.");
    EXPECT_TRUE(george.died);
    EXPECT_EQ(george.birth.qualifier, DateQualifier::Between);
    EXPECT_TRUE(db.people[2].tree.died);
    EXPECT_EQ(db.people[2].tree.surname, "Wójcik");
    EXPECT_EQ(db.families.at(0).tree, (paf::TreeFamily{"f-uid", "F1", {DateQualifier::Estimated, DateCalendar::Gregorian}}));

    // Written beside the PAF files when asked, and read back whole.
    testing::TempFolder folder;
    testing::writeFile(folder.path() / "in.ged", gedcom("0 @I1@ INDI\n1 NAME Ελένη /Παππά/\n1 _UID e1\n"));
    ConversionOptions options;
    options.personTable = true;
    ASSERT_TRUE(convertFile(folder.path() / "in.ged", folder.path() / "out", options).ok);
    // Maps drive C to the output folder, so that the table is read through the same DOS paths that
    // the PAF readers use.
    const platform::HostDisk disk(platform::DriveMap::fromSetting("C=" + (folder.path() / "out").string()), "/");
    const auto table = paf::readPersonTable(disk, "C:\\");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->people.size(), 1u);
    EXPECT_EQ(table->people[0].given, "Ελένη");
    EXPECT_EQ(table->people[0].surnameCapitals, "ΠΑΠΠΆ");
    EXPECT_EQ(table->people[0].uid, "e1");
    ASSERT_TRUE(convertFile(folder.path() / "in.ged", folder.path() / "plain").ok);
    // Without the option the same input converts just as well, but the person table is not
    // written.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "plain" / "PEOPLE.TBL"));
}

TEST(GedcomFile, RecordsWithTheSameIdAreCountedAndLinkedToTheFirst) {
    ConversionStats stats;
    const Database db = convertOk(gedcom("0 @I1@ INDI\n1 NAME Ann /A/\n0 @I1@ INDI\n1 NAME Bo /B/\n"
                                         "0 @I1@ INDI\n0 @F1@ FAM\n1 HUSB @I1@\n0 @F1@ FAM\n"),
                                  &stats);
    // A repeated ID does not cost a person: all three stay, and only the link has to choose. HUSB
    // @I1@ goes to index 0, the first of them. The count leaves out each first holder, so two
    // repeats of I1 and one of F1 make 3.
    EXPECT_EQ(db.people.size(), 3u);
    EXPECT_EQ(db.families.at(0).husband, 0u);
    EXPECT_EQ(stats.duplicateIds, 3u);
    EXPECT_EQ(stats.examples.duplicateIds, (std::vector<std::string>{"@I1@", "@I1@", "@F1@"}));
}

TEST(GedcomFile, RecordsNumberedAsPafNumbersThemKeepTheirNumbers) {
    ConversionStats stats;
    // The IDs 4, 1 and 2 become the record numbers, and a record sits at its number less one, so
    // Ann moves from first in the file to index 3. The gap at 3 is filled with a deleted record,
    // which gives four entries for three individuals. Links follow the new places: the children I2
    // and I1 are stored as 1 and 0, in the order of the CHIL lines.
    const Database db = convertOk(gedcom("0 @I4@ INDI\n1 NAME Ann /Lee/\n1 FAMS @F2@\n"
                                         "0 @I1@ INDI\n1 NAME Bo /Lee/\n1 FAMC @F2@\n"
                                         "0 @I2@ INDI\n1 NAME Cy /Lee/\n1 FAMC @F2@\n"
                                         "0 @F2@ FAM\n1 WIFE @I4@\n1 CHIL @I2@\n1 CHIL @I1@\n"),
                                  &stats);
    ASSERT_EQ(db.people.size(), 4u);
    ASSERT_EQ(db.families.size(), 2u);
    EXPECT_EQ(stats.individuals, 3u);
    EXPECT_EQ(db.people[3].given1, "Ann");
    EXPECT_EQ(db.people[0].given1, "Bo");
    EXPECT_TRUE(db.people[2].deleted);
    EXPECT_FALSE(db.people[1].deleted);
    EXPECT_TRUE(db.families[0].deleted);
    EXPECT_EQ(db.families[1].wife, 3u);
    EXPECT_EQ(db.families[1].children, (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(db.people[3].spouseIn, (std::vector<std::size_t>{1}));

    // Numbered any other way, the records keep the order of the file.
    for (const char* records : {"0 @I2@ INDI\n0 @I0@ INDI\n", "0 @I2@ INDI\n0 @I03@ INDI\n", "0 @I2@ INDI\n0 @P3@ INDI\n",
                                "0 @I2@ INDI\n0 @I2@ INDI\n", "0 @I2@ INDI\n0 @I32768@ INDI\n",
                                "0 @I2@ INDI\n0 INDI\n", "0 @I2@ INDI\n0 @I3@ INDI\n0 @X1@ FAM\n"}) {
        // One unsuitable ID is enough to give up the numbering for the whole file: a zero, a
        // leading zero, another letter, a repeat, a number above 32767, a missing ID, or even a
        // family with a foreign one.
        const Database kept = convertOk(gedcom(records));
        SCOPED_TRACE(records);
        // Two entries show that no gap was filled. Had the numbers been kept for I2 and I3, a
        // deleted record for number 1 would make three.
        EXPECT_EQ(kept.people.size(), 2u);
        for (const pafwrite::Person& person : kept.people) EXPECT_FALSE(person.deleted);
    }
}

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
    // The field holds ten characters, so "-XYZ" is lost and the cut is counted.
    EXPECT_EQ(p.idNumber, "AB-1234567");
    EXPECT_EQ(stats.idNumbersCut, 1u);
    EXPECT_EQ(p.birth.date, packed(1800, 12, 30));  // the first BIRT
    EXPECT_EQ(p.birth.place[0], "Ystad");
    EXPECT_EQ(p.christening.date, packed(1801, 1, 1));  // the first of CHR and BAPM
    EXPECT_EQ(p.christening.place[0], "");
    EXPECT_EQ(p.death.date, packed(1870, 0, 0, DateModifier::About));
    EXPECT_EQ(p.burial.date, paf::PafDate{});
    EXPECT_EQ(p.burial.place[0], "Malm\x94");
    EXPECT_EQ(stats.datesNotUnderstood, 1u);

    // The second BIRT and the CHR are left out; the dated BAPM before the CHR already fills the
    // christening. The one date not understood is the burial's, whose place is kept all the same.
    EXPECT_EQ(stats.eventsLeftOut, 2u);
    EXPECT_EQ(onePerson("1 BAPM\n2 DATE 1 JAN 1801\n").christening.date, packed(1801, 1, 1));
    // Either case of the letter is accepted. A value that is neither sex and a missing line both
    // give a blank.
    const std::pair<const char*, char> sexes[] = {{"1 SEX F\n", 'F'}, {"1 SEX f\n", 'F'}, {"1 SEX U\n", ' '}, {"", ' '}};
    for (const auto& [lines, sex] : sexes) EXPECT_EQ(onePerson(lines).sex, sex) << lines;
}

TEST(GedcomFamily, SpousesChildrenAndMarriageOrder) {
    ConversionStats stats;
    // Marriages follow the person's own FAMS lines, so Hans has F2 before F1 although F1 comes
    // first in the file. Eva has none, and her marriages are taken from the families that name
    // her, in file order. An empty DIV counts as a divorce just as "DIV Y" does; only "DIV N" does
    // not.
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
    EXPECT_EQ(db.people[0].spouseIn, (std::vector<std::size_t>{1, 0}));  // FAMS order
    EXPECT_EQ(db.people[1].spouseIn, (std::vector<std::size_t>{0}));
    EXPECT_EQ(db.people[2].spouseIn, (std::vector<std::size_t>{1, 2}));  // from the families
    EXPECT_TRUE(db.people[3].spouseIn.empty());
    EXPECT_EQ(stats.pointersDropped, 0u);
    EXPECT_EQ(stats.individuals, 6u);
    EXPECT_EQ(stats.families, 3u);
}

TEST(GedcomFamily, LinksThatCannotHoldAreDroppedAndCounted) {
    ConversionStats stats;
    // A marriage link needs the family to name the person as a spouse. FAMS lines alone set the
    // order but create nothing, and a family that names someone counts even without a FAMS line.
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
    // The second person has no FAMS line for F2; the link comes from the WIFE line of that family,
    // while the FAMS line to F1 is dropped.
    EXPECT_EQ(db.people[1].spouseIn, (std::vector<std::size_t>{1}));  // not F1, which names another wife
    // F9, F2 and the second F1 of I1; F1 of I2; the second HUSB, WIFE = HUSB,
    // @I77@, the repeated and the parent child, "I3"; @I99@.
    EXPECT_EQ(stats.pointersDropped, 11u);
}

TEST(GedcomFile, AVersion7FileConvertsLikeA551One) {
    // The version 7 header has no CHAR line, and the calendars are plain words. @VOID@ is a
    // deliberate "nobody", so it leaves the husband empty without counting as a dropped pointer.
    const std::string v7 =
        "0 HEAD\n1 GEDC\n2 VERS 7.0\n"
        "0 @I1@ INDI\n1 NAME Anna /Berg/\n1 BIRT\n2 DATE JULIAN 11 FEB 1731\n1 DEAT\n2 DATE 15 MAR 44 BCE\n"
        "1 FAMS @F1@\n"
        "0 @F1@ FAM\n1 HUSB @VOID@\n1 WIFE @I1@\n1 MARR\n2 DATE FRENCH_R 25 VEND 2\n3 PHRASE Vendemiaire 25, year II\n"
        "0 TRLR\n";
    const std::string v551 = gedcom(
        "0 @I1@ INDI\n1 NAME Anna /Berg/\n1 BIRT\n2 DATE @#DJULIAN@ 11 FEB 1731\n1 DEAT\n2 DATE 15 MAR 44 B.C.\n"
        "1 FAMS @F1@\n"
        "0 @F1@ FAM\n1 WIFE @I1@\n1 MARR\n2 DATE INT @#DFRENCH R@ 25 VEND 2 (Vendemiaire 25, year II)\n");
    ConversionStats stats7, stats551;
    const Database a = convertOk(v7, &stats7), b = convertOk(v551, &stats551);
    ASSERT_EQ(a.people.size(), 1u);
    ASSERT_EQ(b.people.size(), 1u);
    // Julian 11 February 1731 is the Gregorian 22 February.
    EXPECT_EQ(a.people[0].birth.date, packed(1731, 2, 22));
    EXPECT_EQ(a.people[0].birth.date, b.people[0].birth.date);
    EXPECT_EQ(a.people[0].death.date, b.people[0].death.date);
    EXPECT_EQ(a.people[0].spouseIn, b.people[0].spouseIn);
    EXPECT_EQ(a.families.at(0).marriage.date, packed(1793, 10, 16));
    EXPECT_EQ(a.families.at(0).marriage.date, b.families.at(0).marriage.date);
    EXPECT_EQ(a.families.at(0).husband, kNoPerson);
    for (const ConversionStats* s : {&stats7, &stats551}) {
        EXPECT_EQ(s->pointersDropped, 0u);
        EXPECT_EQ(s->datesBeforeChrist, 1u);
        EXPECT_EQ(s->datesNotUnderstood, 0u);
        // The Julian birth and the French marriage make 2. Here the Julian day is moved to the
        // Gregorian one, from the 11th to the 22nd, unlike in readDate with its default options.
        EXPECT_EQ(s->calendarsConverted, 2u);
    }
}

TEST(GedcomFile, RefusesMoreRecordsThanPafHolds) {
    ConversionOptions small;
    small.maxRecords = 2;
    const std::string people = gedcom("0 @I1@ INDI\n0 @I2@ INDI\n0 @I3@ INDI\n");
    const std::string families = gedcom("0 @F1@ FAM\n0 @F2@ FAM\n0 @F3@ FAM\n");
    // The limit is inclusive and applies to each kind by itself: two individuals and two families
    // pass with a limit of 2, although they make four records together.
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
    // The limit has to be checked before the first file is opened for writing. An old database in
    // the folder would otherwise be ruined by a conversion that is then refused.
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
    // Gives a folder as the input. Neither this nor the missing file may create the output folder,
    // so the input has to be opened before anything is prepared for the output.
    const FileConversionResult directory = convertFile(folder.path(), folder.path() / "out");
    EXPECT_FALSE(directory.ok);
    EXPECT_NE(directory.error.find("folder"), std::string::npos) << directory.error;
    EXPECT_FALSE(fs::exists(folder.path() / "out"));

    testing::writeFile(folder.path() / "in.ged", gedcom("0 @I1@ INDI\n"));
    testing::writeFile(folder.path() / "file", "a file where the folder should be");
    // The path runs through a regular file, so no folder can be made there, and the failure has to
    // come back as an error message.
    const FileConversionResult blocked = convertFile(folder.path() / "in.ged", folder.path() / "file" / "out");
    EXPECT_FALSE(blocked.ok);
    EXPECT_NE(blocked.error.find("cannot write"), std::string::npos) << blocked.error;
}

TEST(GedcomFile, WritesADatabaseTheReadersRead) {
    testing::FakePlatform fake;
    testing::writeFile(fake.driveC() / "family.ged",
                       gedcom("0 @I1@ INDI\n1 NAME Hans Peter /Smith/\n1 SEX M\n1 REFN 17\n1 FAMS @F1@\n"
                              "1 BIRT\n2 DATE 17 APR 1904\n2 PLAC Rønne, Bornholm, Denmark\n"
                              "0 @I2@ INDI\n1 NAME Anna /Berg/\n1 SEX F\n"
                              "0 @I3@ INDI\n1 NAME Bo /Smith/\n1 FAMC @F1@\n"
                              "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 MARR\n2 DATE BEF 1930\n"));
    ConversionOptions options;
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    // Captures the list by reference, so the list has to outlive the conversion.
    options.progress = [&](std::size_t done, std::size_t total) { progress.emplace_back(done, total); };
    const FileConversionResult result =
        convertFile(fake.driveC() / "family.ged", fake.driveC() / "new" / "data", options);
    ASSERT_TRUE(result.ok) << result.error;
    const auto size = static_cast<std::size_t>(fs::file_size(fake.driveC() / "family.ged"));
    // A file this small is read in one step, so progress is reported once, with everything done.
    EXPECT_EQ(progress, (std::vector<std::pair<std::size_t, std::size_t>>{{size, size}}));
    EXPECT_EQ(result.written.individuals, 3u);
    EXPECT_EQ(result.written.marriages, 1u);
    const std::string summary = summaryText(result);
    EXPECT_NE(summary.find("Individuals: 3\nMarriages: 1\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Characters replaced by near PC characters: 1 (Rønne -> Ronne)\n"), std::string::npos) << summary;

    // The folder was created as new/data on the host; reading it in capitals also checks that the
    // fake drive finds it by its DOS name.
    const std::string dir = "C:\\NEW\\DATA\\";
    const auto indiv = fake.disk.openRead(dir + "INDIV2.DAT");
    const auto marr = fake.disk.openRead(dir + "MARR2.DAT");
    ASSERT_TRUE(indiv && marr);
    // PAF records are numbered from 1 in the order of the people here, and 0 stands for none.
    // Names and places are stored as numbers of name records, so nameText has to look them up.
    const paf::IndividualRecord hans = paf::readIndividual(*indiv, 1);
    EXPECT_EQ(paf::nameText(fake.disk, dir, hans.given1), "Hans");
    EXPECT_EQ(paf::nameText(fake.disk, dir, hans.given2), "Peter");
    EXPECT_EQ(paf::nameText(fake.disk, dir, hans.surname), "Smith");
    EXPECT_EQ(paf::nameText(fake.disk, dir, hans.birthPlace[0]), "Ronne");
    EXPECT_EQ(paf::decodeDate(hans.birthDate), (paf::DateParts{17, 4, 1904}));
    // The field is padded with blanks to ten characters, so it is compared by its full size.
    EXPECT_EQ(std::string(hans.idNumber.data(), hans.idNumber.size()), "17        ");
    EXPECT_EQ(hans.firstMarriage, 1);
    const paf::MarriageRecord marriage = paf::readMarriage(*marr, 1);
    EXPECT_EQ(marriage.husband, 1);
    EXPECT_EQ(marriage.wife, 2);
    EXPECT_EQ(marriage.firstChild, 3);
    EXPECT_EQ(paf::modifierOf(marriage.marriageDate), DateModifier::Before);
    EXPECT_EQ(paf::readIndividual(*indiv, 3).parentsMarriage, 1);
}

TEST(GedcomFile, TextsDifferingInCaseKeepTheSpellingWithSmallLetters) {
    testing::FakePlatform fake;
    testing::writeFile(fake.driveC() / "in.ged", gedcom("0 @I1@ INDI\n1 NAME Jean /PARIS/\n"
                                                        "0 @I2@ INDI\n1 BIRT\n2 PLAC Paris, France\n"));
    ASSERT_TRUE(convertFile(fake.driveC() / "in.ged", fake.driveC() / "out").ok);
    const auto indiv = fake.disk.openRead("C:\\OUT\\INDIV2.DAT");
    ASSERT_TRUE(indiv);
    const paf::IndividualRecord jean = paf::readIndividual(*indiv, 1), other = paf::readIndividual(*indiv, 2);
    // Compares record numbers, not texts: the surname PARIS and the place Paris must share one
    // name record. The spelling with small letters wins although the one in capitals was met
    // first.
    EXPECT_EQ(jean.surname, other.birthPlace[0]);
    EXPECT_EQ(paf::nameText(fake.disk, "C:\\OUT\\", jean.surname), "Paris");
}

TEST(GedcomFile, TheSummarySaysWhatWasChangedAndLostWithExamples) {
    testing::TempFolder folder;
    // One input that sets off many messages: an unknown character set, two names in Cyrillic, a
    // five-level place, a repeated ID, a zero byte in a name, and a line one x over the limit even
    // before its tag. The zero byte is added as a one-character string because a literal would end
    // at it.
    testing::writeFile(folder.path() / "in.ged",
                       gedcom("0 @I1@ INDI\n1 NAME Иван /Зыков/\n1 DEAT Y\n"
                              "1 BIRT\n2 DATE 12 XYZ 1850\n2 PLAC a,b,c,d,e\n1 BIRT\n"
                              "0 @I1@ INDI\n1 BIRT\n2 DATE @#DFRENCH R@ 25 VEND 2\n"
                              "0 @I2@ INDI\n1 NAME Bo" + std::string(1, '\0') + "Ek\n"
                              "0 @I3@ INDI\n1 NAME Łukasz /Nowak/\n"
                              "0 @N1@ NOTE " + std::string(kMaxLineBytes + 1, 'x') + "\n",
                              "WEIRD"));
    const FileConversionResult result = convertFile(folder.path() / "in.ged", folder.path() / "out");
    ASSERT_TRUE(result.ok) << result.error;
    const std::string summary = summaryText(result);
    // There is no header date, so the year is the one the conversion ran with; taking it from the
    // result keeps the test valid in any year.
    const std::string deathBefore = "  Deaths known without a date or year, kept as \"before " +
                                    std::to_string(result.stats.fileYear) + "\" (the file's year): 1 (@I1@)\n";
    for (const std::string& line : std::initializer_list<std::string>{
             "The character set \"WEIRD\" is unknown: the file was read as UTF-8, which its bytes are.\n",
             "Changed:\n",
             "  Texts in other scripts written in Latin letters: 2 (Иван -> Ivan, Зыков -> Zykov)\n",
             "  Places of more than four levels, kept as the first and the last three: 1 (a,b,c,d,e)\n",
             "  Characters replaced by near PC characters: 2 (Bo\u2400Ek -> Bo Ek, \u0141ukasz -> Lukasz)\n",
             "  Dates of other calendars made Gregorian: 1\n",
             "Lost:\n",
             "  Place levels left out: 1\n",
             "  Further events of a kind a record already has, left out: 1 (@I1@ BIRT)\n",
             "  Dates not understood, left empty: 1 (12 XYZ 1850)\n",
             "  Records whose ID an earlier record has (links go to the first): 1 (@I1@)\n",
             "  Lines longer than 65536 bytes, cut there: 1\n",
             deathBefore,
         }) {
        // Each line is searched for on its own, so the test fixes the wording but not the order of
        // the lines.
        EXPECT_NE(summary.find(line), std::string::npos) << line << "in:\n" << summary;
    }
}

TEST(GedcomSample, ConvertsTheSampleFile) {
    const fs::path sample = fs::path(TALVERINE_SHARED_DIR) / "gedcom" / "sample.ged";
    // The sample is optional, and its absence skips the test without failing it.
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
    EXPECT_EQ(name(hans.given1) + " " + name(hans.given2) + " " + name(hans.surname), "Hans Peter Smith");
    EXPECT_EQ(name(hans.birthPlace[0]), "Ronne");
    // A number of 0 would mean no marriage, so it is ruled out before it is used to read a record.
    // The marriages form a chain: the person gives the first, each marriage gives the husband's
    // next, and 0 ends it after the second.
    ASSERT_GT(hans.firstMarriage, 0);
    const paf::MarriageRecord first = paf::readMarriage(*marr, hans.firstMarriage);
    EXPECT_EQ(first.husband, 3);
    ASSERT_GT(first.husbandNextMarriage, 0);
    const paf::MarriageRecord second = paf::readMarriage(*marr, first.husbandNextMarriage);
    EXPECT_EQ(second.husband, 3);
    EXPECT_EQ(second.husbandNextMarriage, 0);
}

// The real files other programs wrote: torture tests in ANSEL with CR and
// CR LF line ends, UTF-16 both ways, Windows-1252, the PC character set and
// a 3010-person ANSEL tree. Every name and date the conversion keeps must
// read back from the PAF files as it was converted.
TEST(GedcomCorpus, RealFilesConvertAndReadBack) {
    const fs::path corpus = fs::path(TALVERINE_SHARED_DIR) / "gedcom" / "corpus";
    if (!fs::exists(corpus)) GTEST_SKIP() << "no " << corpus;
    struct Case {
        const char* file;
        const char* charset;
        std::size_t individuals, families;
    };
    // The counts are those of INDI and FAM records in each file. Deleted records that fill gaps in
    // the numbering are not among them.
    const Case cases[] = {
        {"TGC551.ged", "ANSEL", 15, 7},
        {"TGC55CLF.ged", "ANSEL", 15, 7},
        {"ansel-lf.ged", "ANSEL", 35, 1},
        {"ansi-cp1252-ftm17.ged", "ANSI", 178, 113},
        {"ibmpc-cp437-broskeep.ged", "IBMPC", 2145, 1042},
        {"royal92.ged", "ANSEL", 3010, 1422},
        {"unicode-littleendian-crlf.ged", "UTF-16 little-endian", 35, 1},
        {"utf16be.ged", "UTF-16 big-endian", 3, 2},
        {"utf16le.ged", "UTF-16 little-endian", 3, 2},
    };
    for (const Case& c : cases) {
        const fs::path file = corpus / c.file;
        // A skip returns from the whole test, so the files after a missing one in the table are
        // not converted either.
        if (!fs::exists(file)) GTEST_SKIP() << "no " << file;
        // Converts each file twice, once in memory and once into files, so that the in-memory
        // database can serve as the expected value for what is read back.
        const ConversionResult converted = convertGedcom(testing::readFile(file));
        ASSERT_TRUE(converted.ok) << c.file << ": " << converted.error;
        EXPECT_EQ(converted.charset, c.charset) << c.file;
        EXPECT_EQ(converted.stats.individuals, c.individuals) << c.file;
        EXPECT_EQ(converted.stats.families, c.families) << c.file;
        EXPECT_EQ(converted.stats.pointersDropped, 0u) << c.file;
        EXPECT_EQ(converted.stats.linesSkipped, 0u) << c.file;

        // A fresh drive for each file keeps the records of one conversion from being mistaken for
        // those of the next.
        testing::FakePlatform fake;
        const FileConversionResult result = convertFile(file, fake.driveC());
        ASSERT_TRUE(result.ok) << c.file << ": " << result.error;
        const auto indiv = fake.disk.openRead("C:\\INDIV2.DAT");
        const auto marr = fake.disk.openRead("C:\\MARR2.DAT");
        ASSERT_TRUE(indiv && marr) << c.file;
        // Texts equal but for case share one name record and its spelling.
        const auto name = [&](paf::RecordNumber n) { return pafwrite::nameKey(paf::nameText(fake.disk, "C:\\", n)); };
        // Brings the expected text to the form the file holds: at most 16 characters, then the
        // same key that makes case irrelevant. The cut comes first because the limit applies to
        // the text and not to its key.
        const auto cut = [](std::string text) { return pafwrite::nameKey(text.substr(0, 16)); };
        for (std::size_t i = 0; i < converted.database.people.size(); ++i) {
            const pafwrite::Person& want = converted.database.people[i];
            // A file numbered @I1@ ... keeps its numbers, and the gaps
            // between them are deleted records.
            if (want.deleted) continue;
            // The position in memory and the record number differ by one. This holds only because
            // gaps keep their places as deleted entries, which is why they are skipped above and
            // not removed.
            const paf::IndividualRecord got = paf::readIndividual(*indiv, static_cast<paf::RecordNumber>(i + 1));
            const std::string where = std::string(c.file) + " RIN " + std::to_string(i + 1);
            EXPECT_EQ(name(got.surname), cut(want.surname)) << where;
            EXPECT_EQ(name(got.given1), cut(want.given1)) << where;
            EXPECT_EQ(name(got.given2), cut(want.given2)) << where;
            EXPECT_EQ(name(got.birthPlace[0]), cut(want.birth.place[0])) << where;
            EXPECT_EQ(paf::decodeDate(got.birthDate), paf::decodeDate(want.birth.date)) << where;
            EXPECT_EQ(paf::decodeDate(got.deathDate), paf::decodeDate(want.death.date)) << where;
        }
        for (std::size_t f = 0; f < converted.database.families.size(); ++f) {
            const pafwrite::Family& want = converted.database.families[f];
            if (want.deleted) continue;
            const paf::MarriageRecord got = paf::readMarriage(*marr, static_cast<paf::RecordNumber>(f + 1));
            // People are indexed from 0 in memory and numbered from 1 in the file, where 0 means
            // nobody. The marker for no person has to be tested before 1 is added, since it is not
            // an index.
            EXPECT_EQ(got.husband, want.husband == kNoPerson ? 0 : static_cast<paf::RecordNumber>(want.husband + 1));
            EXPECT_EQ(got.wife, want.wife == kNoPerson ? 0 : static_cast<paf::RecordNumber>(want.wife + 1));
            EXPECT_EQ(paf::decodeDate(got.marriageDate), paf::decodeDate(want.marriage.date)) << c.file;
        }
    }
}

TEST(GedcomCorpus, KnownPeopleKeepTheirNamesAndDates) {
    const fs::path royal = fs::path(TALVERINE_SHARED_DIR) / "gedcom" / "corpus" / "royal92.ged";
    if (!fs::exists(royal)) GTEST_SKIP() << "no " << royal;
    const ConversionResult converted = convertGedcom(testing::readFile(royal));
    ASSERT_TRUE(converted.ok) << converted.error;
    const pafwrite::Person& victoria = converted.database.people.at(0);
    // Joins three fields with bars, so that a word in the wrong field shows. The title is exactly
    // sixteen characters long and must come through whole.
    EXPECT_EQ(victoria.given1 + "|" + victoria.surname + "|" + victoria.title, "Victoria|Hanover|Queen of England");
    EXPECT_EQ(victoria.birth.date, packed(1819, 5, 24));
    EXPECT_EQ(victoria.death.date, packed(1901, 1, 22));
}

}  // namespace
}  // namespace talverine::gedcom
