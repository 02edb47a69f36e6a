#pragma once
// The links between the records of a PAF 2 database, worked out so that
// every one of them holds from both ends, as GEDCOM states them (FAM's
// HUSB, WIFE, CHIL and INDI's FAMS, FAMC):
// - a family's children are its chain of children, followed from its first
//   child through each child's next sibling;
// - a person's marriages are its chain of marriages, followed from its first
//   marriage through the husband's or the wife's next marriage, as the
//   person is the one or the other;
// - a link to a record that is not there (past the highest number, deleted,
//   or of no number) is left out, and so is the rest of a chain after it; a
//   chain that leads back into itself ends where it does;
// - a child that two chains list stays in the family its own record names
//   as its parents, else in the first; a marriage whose spouse's chain
//   misses it, and a child whose parents' chain misses it, are listed after
//   the others.

#include <cstddef>
#include <string>
#include <vector>

#include "gedcom/paf_snapshot.hpp"

namespace talverine::gedcom {

// What the links could not keep as they stand, with the first few cases
// ("RIN 12", "MRIN 3") for the summary.
struct LinkProblems {
    struct Count {
        std::size_t count = 0;
        std::vector<std::string> examples;
        void add(std::string example);
    };
    Count linksToMissing;          // left out
    Count chainsLooping;           // followed up to the loop
    Count childrenInTwoFamilies;   // left out of all but one
    Count chainsAstray;            // a marriage chain reaching another couple's marriage: ended there
    Count linksThatCannotHold;     // a spouse married to itself, a parent its own child: left out
    Count parentsDisagreeing;      // a child's record names other parents than the chain that lists it
    Count marriagesOutsideChains;  // listed after the spouse's other marriages
    Count childrenOutsideChains;   // listed after their siblings
};

struct FamilyLinks {
    // By MRIN: spouses (0 for none) and children in order.
    std::vector<paf::RecordNumber> husband, wife;
    std::vector<std::vector<paf::RecordNumber>> children;
    // By RIN: the family it is a child of (0 for none) and its marriages.
    std::vector<paf::RecordNumber> parents;
    std::vector<std::vector<paf::RecordNumber>> marriages;
};

FamilyLinks workOutLinks(const PafSnapshot& snapshot, LinkProblems& problems);

}  // namespace talverine::gedcom
