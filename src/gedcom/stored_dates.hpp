#pragma once
// The packed PAF dates written as GEDCOM dates, and the date phrases they
// need read back. A date GEDCOM can say is written as a date:
//   [BEF|ABT|AFT] [day] [month] year
// Every other date a PAF record can hold becomes a phrase that keeps all
// its parts (modifier, day, month, year):
//   SEE NOTE dates           SEE NOTE, ABT SEE NOTE 1850
//   no year                  12 MAR, ABT MAR
//   a day without a month    day 12, month unknown, 1850
//   a day its month lacks    31 JUN 1950, 29 FEB 1900
//   a month code of no month 12 month 20 1850
// GEDCOM 5.5.1 puts the phrase in parentheses, after INT and the part of
// the date that GEDCOM can say when there is a year ("INT JUN 1950 (31 JUN
// 1950)"); GEDCOM 7.0 gives that part as the date (with its modifier) and
// the phrase as its PHRASE.

#include <optional>
#include <string>
#include <string_view>

#include "paf/date.hpp"

namespace talverine::gedcom {

enum class GedcomVersion { V551, V70 };

struct GedcomDate {
    std::string value;   // the DATE line's value; may be empty beside a phrase in 7.0
    std::string phrase;  // 7.0's PHRASE; always empty for 5.5.1, whose value holds it
    bool empty() const { return value.empty() && phrase.empty(); }
};

// Nothing at all for an empty date (no day, month code or year).
GedcomDate gedcomDate(const paf::PafDate& date, GedcomVersion version);

// A date phrase in the words above read back into the PAF date it spells,
// when that date is one GEDCOM cannot say as a date. A phrase without a
// year takes the year of `said`, the date read from the rest of the DATE
// (INT's date, or 7.0's value). Nothing for any other phrase.
std::optional<paf::PafDate> storedDateOf(std::string_view phrase, const paf::PafDate& said);

// The phrase of a 5.5.1 date value: the text in its parentheses, when the
// value ends with one; empty otherwise.
std::string_view phraseIn(std::string_view dateValue);

}  // namespace talverine::gedcom
