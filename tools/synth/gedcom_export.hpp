#pragma once
// A Database written as GEDCOM 5.5.1 in UTF-8: the same people, families,
// dates and places, for feeding the GEDCOM converter and measuring it.

#include <ostream>
#include <string>

#include "pafwrite/database.hpp"

namespace talverine::synth {

// Deleted records are left out; individuals and families keep their record
// numbers in their cross-reference names (@I12@ is RIN 12, @F3@ MRIN 3).
void writeGedcom(const pafwrite::Database& database, std::ostream& out);

// The date as a GEDCOM date value, empty for an empty date. Forms that
// GEDCOM cannot say (SEE NOTE, a day without a month, no year) become a
// date phrase in parentheses, after the year when there is one.
std::string gedcomDate(const paf::PafDate& date);

}  // namespace talverine::synth
