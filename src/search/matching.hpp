#pragma once
// What a filled search form asks of an individual: typed dates packed as
// the records store them, the criteria, and the test of one individual.

#include <array>
#include <string>
#include <string_view>

#include "paf/date.hpp"
#include "paf/records.hpp"
#include "platform/platform.hpp"
#include "search/search_fields.hpp"

namespace talverine::search {

// The value of each field of a filled form. An empty value (0, an empty
// text, four zero bytes) asks nothing.
struct SearchCriteria {
    // By field number - 1; entries of fields of another kind stay empty.
    std::array<paf::RecordNumber, kFieldCount> nameNumbers{};
    std::array<paf::PafDate, kFieldCount> dates{};
    std::string sex;  // upper case, at most one character
};

// A typed date as a PafDate: the day is the number that a blank ends, the
// month the first month word found anywhere (JAN ... DEC, then SEE NOTE),
// the year the next number after the day, the modifier BEF, ABT or AFT.
// Never fails: a text that fits no form still gives a date.
paf::PafDate parseDate(std::string_view text);

// Every criterion given holds for the individual: the same name numbers
// field by field, the same sex character, dates equal in all four bytes.
bool matchIndividual(const paf::IndividualRecord& record, const SearchCriteria& criteria);

// "Name not found in NAME2.DAT.  Hit <Enter>" on row 23 in the colours in
// force, a key wait, then the row blanked again.
void reportNameNotFound(platform::Platform& platform);

}  // namespace talverine::search
