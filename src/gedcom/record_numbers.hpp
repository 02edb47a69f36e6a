#pragma once
// The record numbers a GEDCOM file gives its records, kept. When every
// individual's cross-reference is I<n> and every family's F<n>, each n
// once, from 1 to 32767 and without leading zeros (as talverine-gedcom
// --from-paf writes them, and as many older programs did), the records
// take those numbers as their RINs and MRINs, and the numbers between them
// become deleted records. A file numbered any other way keeps the order of
// its records.

#include <cstddef>
#include <string>
#include <unordered_map>

#include "pafwrite/database.hpp"

namespace talverine::gedcom {

// `people` and `families` give each cross-reference (without its @ signs)
// the index of its record in the database.
void keepRecordNumbers(pafwrite::Database& database, const std::unordered_map<std::string, std::size_t>& people,
                       const std::unordered_map<std::string, std::size_t>& families);

}  // namespace talverine::gedcom
