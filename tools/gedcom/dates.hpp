#pragma once
// GEDCOM dates read into the packed PAF date. PAF keeps one date with a
// modifier (before, about, plain, after), so a range keeps its first date:
//   ABT, CAL, EST x     about x
//   BEF x / AFT x       before x / after x
//   BET x AND y         after x
//   FROM x TO y         x; FROM x alone is x; TO y alone is before y
//   INT x (text)        x
//   1750/51             1750 (the first year of a dual year)
// Dates of other calendars (@#DJULIAN@, @#DHEBREW@, @#DFRENCH R@) keep the
// day and year as written; their month is kept when its word is one of the
// usual month words (as in Julian dates) and is left out otherwise. Years
// before Christ, and years of 4096 and later, have no place in a PAF date.

#include <string_view>

#include "paf/date.hpp"

namespace talverine::gedcom {

enum class DateOutcome {
    Empty,           // no date given
    Read,
    NotUnderstood,   // a date phrase, or a form this reader does not know
    BeforeChrist,
};

struct DateReading {
    DateOutcome outcome = DateOutcome::Empty;
    paf::PafDate date;  // four zero bytes unless Read
};

// Letters in any case; blanks anywhere between the words.
DateReading readDate(std::string_view text);

}  // namespace talverine::gedcom
