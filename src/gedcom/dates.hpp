#pragma once
// GEDCOM dates read into the packed PAF date. PAF keeps one date with a
// modifier (before, about, plain, after), so a range keeps its first date:
//   ABT, CAL, EST x     about x
//   BEF x / AFT x       before x / after x
//   BET x AND y         after x
//   FROM x TO y         x; FROM x alone is x; TO y alone is before y
//   INT x (text)        x
//   1750/51             1751 (the later year of a dual year, the one of a
//                       year that begins in January)
// Forms other programs write are read where they are unambiguous:
//   14 Nov. 1931, Abt. 1850, BET. 1924 - 1926
//   1931-11-14          year, month, day
//   14/11/1931          day first when the first number is over 12 or the
//   11/14/1931          reader is told so, month first otherwise
//   14.11.1931          always day first
// French Republican (@#DFRENCH R@) and Hebrew (@#DHEBREW@) dates become the
// Gregorian date they name; a month or a year alone becomes "about" the
// Gregorian year it begins in. Julian dates (@#DJULIAN@) are kept as written
// unless the reader is told to convert them. GEDCOM 7 writes the calendars
// as words (GREGORIAN, JULIAN, FRENCH_R, HEBREW) and years before Christ
// with BCE. Years before Christ, years of 4096 and later, and days their
// month has not (30 February, 31 April, 29 February of a common year) have
// no place in a PAF date.

#include <optional>
#include <string_view>

#include "paf/date.hpp"
#include "paf/date_qualifier.hpp"

namespace talverine::gedcom {

enum class DateOutcome {
    Empty,           // no date given
    Read,
    NotUnderstood,   // a date phrase, or a form this reader does not know
    BeforeChrist,
};

using paf::DateCalendar;
using paf::DateQualifier;

struct DateReading {
    DateOutcome outcome = DateOutcome::Empty;
    paf::PafDate date;  // four zero bytes unless Read
    bool calendarConverted = false;  // from another calendar into the Gregorian
    DateQualifier qualifier = DateQualifier::Exact;
    DateCalendar calendar = DateCalendar::Gregorian;
};

struct DateOptions {
    bool julianToGregorian = false;
    bool dayFirst = false;  // 01/02/1900 is 1 February
};

// Letters in any case; blanks anywhere between the words.
DateReading readDate(std::string_view text, const DateOptions& options = {});

// The first year a date text names, whatever its form ("Abt. 1850s",
// "died 1923?"): a number of three or four digits, 1 to 4095.
std::optional<int> yearIn(std::string_view text);

}  // namespace talverine::gedcom
