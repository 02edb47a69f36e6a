#pragma once
// The walks over the family links from one starting individual: its
// ancestors or its descendants, for birthdays or wedding anniversaries.
// Each record a walk takes is counted on the screen (row 15, columns 33-37),
// marked with 1 in the mark array and qualified.
//
// The walks keep their own stack, so a line of as many generations as a
// record number can name runs in little memory. A chain of marriages or of
// siblings that leads back to a record it has already walked ends there:
// only a damaged database holds one.

#include "gather/qualify.hpp"
#include "paf/records.hpp"

namespace talverine::gather {

// The gathering's mark array is indexed by RIN for the birthday walks and
// by MRIN for the marriage walks; `start` is a RIN of INDIV2.DAT.
// IndivFile and MarrFile are open and both headers read. A walk stops early
// once writing TEMP.FIL has failed.

// The starting individual, its father and his whole ancestry, then its
// mother and hers.
void ancestorBirthdays(Gathering& gathering, paf::RecordNumber start);
// The starting individual, then marriage by marriage its spouse (when
// SpousesIncluded, qualified but neither marked nor counted) and each child
// with all its descendants.
void descendantBirthdays(Gathering& gathering, paf::RecordNumber start);
// The marriage of the starting individual's parents, then the father's
// line, then the mother's.
void ancestorMarriages(Gathering& gathering, paf::RecordNumber start);
// The starting individual's marriages, each followed by those of its
// children and their descendants.
void descendantMarriages(Gathering& gathering, paf::RecordNumber start);

}  // namespace talverine::gather
