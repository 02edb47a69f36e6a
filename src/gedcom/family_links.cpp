/*
 * Turns the one-way numbers in the records into links that agree from both ends. workOutLinks()
 * runs a LinkWork, which settles spouses first, then children, then marriages; the last two test
 * people against the settled husband and wife, so that order matters. Chains are followed as far
 * as they hold, and then links that only the record at the other end states are added. Problems
 * met on the way are counted in the caller's LinkProblems.
 */
#include "gedcom/family_links.hpp"

#include <algorithm>

namespace talverine::gedcom {

namespace {

using paf::RecordNumber;

std::size_t at(RecordNumber number) { return static_cast<std::size_t>(number); }

std::string rin(RecordNumber number) { return "RIN " + std::to_string(number); }
std::string mrin(RecordNumber number) { return "MRIN " + std::to_string(number); }

class LinkWork {
public:
    LinkWork(const PafSnapshot& snapshot, LinkProblems& problems) : s_(snapshot), problems_(problems) {
        // One more than the highest number, as the tables are indexed by the RIN or MRIN itself
        // and 0 means none.
        const std::size_t people = at(s_.highestRin) + 1, families = at(s_.highestMrin) + 1;
        links_.husband.assign(families, 0);
        links_.wife.assign(families, 0);
        links_.children.resize(families);
        links_.parents.assign(people, 0);
        links_.marriages.resize(people);
    }

    // Moves links_ out, so it can be called only once.
    FamilyLinks result() {
        spouses();
        children();
        marriages();
        return std::move(links_);
    }

private:
    // A number of 0 simply means no spouse; one that isPerson() refuses is noted and then treated
    // as 0.
    RecordNumber spouse(RecordNumber person, RecordNumber family, std::string_view role) {
        if (person == 0) return 0;
        if (s_.isPerson(person)) return person;
        problems_.linksToMissing.add(mrin(family) + ": " + std::string(role) + " " + rin(person));
        return 0;
    }

    void spouses() {
        for (RecordNumber f = 1; f <= s_.highestMrin; ++f) {
            if (!s_.isMarriage(f)) continue;
            const paf::MarriageRecord& m = s_.marriages[at(f)];
            links_.husband[at(f)] = spouse(m.husband, f, "husband");
            links_.wife[at(f)] = spouse(m.wife, f, "wife");
            // The husband's place is kept. With one person in both, marriages() could not tell
            // whose next marriage to follow.
            if (links_.wife[at(f)] != 0 && links_.wife[at(f)] == links_.husband[at(f)]) {
                links_.wife[at(f)] = 0;
                problems_.linksThatCannotHold.add(mrin(f) + ": wife " + rin(m.wife));
            }
        }
    }

    bool isParent(RecordNumber person, RecordNumber family) const {
        return person == links_.husband[at(family)] || person == links_.wife[at(family)];
    }

    void children() {
        const std::size_t people = at(s_.highestRin) + 1;
        // The family whose chain reached a person last, the first whose
        // chain listed it, and every later listing.
        std::vector<RecordNumber> reachedBy(people, 0), firstListing(people, 0);
        std::vector<std::pair<RecordNumber, RecordNumber>> laterListings;  // child, family
        std::vector<std::vector<RecordNumber>> chains(at(s_.highestMrin) + 1);
        for (RecordNumber f = 1; f <= s_.highestMrin; ++f) {
            if (!s_.isMarriage(f)) continue;
            for (RecordNumber c = s_.marriages[at(f)].firstChild; c != 0; c = s_.people[at(c)].nextSibling) {
                if (!s_.isPerson(c)) {
                    problems_.linksToMissing.add(mrin(f) + ": child " + rin(c));
                    break;
                }
                // The mark is the family's own number, so nothing needs clearing between families.
                // A chain 4, 7, 9, 7 stops at the second 7 and keeps 4, 7 and 9.
                if (reachedBy[at(c)] == f) {
                    problems_.chainsLooping.add(mrin(f) + " at its child " + rin(c));
                    break;
                }
                reachedBy[at(c)] = f;
                if (isParent(c, f)) {
                    problems_.linksThatCannotHold.add(mrin(f) + ": child " + rin(c));
                    // Only the parent is left out: the walk goes on through its next sibling, so
                    // the children after it are still reached.
                    continue;
                }
                chains[at(f)].push_back(c);
                if (firstListing[at(c)] == 0) {
                    firstListing[at(c)] = f;
                } else {
                    laterListings.emplace_back(c, f);
                }
            }
        }

        // A child listed twice stays where its own record says it belongs.
        std::vector<RecordNumber>& keptIn = links_.parents;
        // The first listing holds unless the child's record names a later one. Listed by MRIN 3
        // and 8, a child that names 8 goes to 8, and one that names 5 stays in 3. This fills
        // links_.parents directly.
        keptIn = firstListing;
        for (const auto& [child, family] : laterListings) {
            if (s_.people[at(child)].parentsMarriage == family) keptIn[at(child)] = family;
        }
        // A child in three chains has two later listings but is counted once.
        std::vector<bool> told(people, false);
        for (const auto& [child, family] : laterListings) {
            if (told[at(child)]) continue;
            told[at(child)] = true;
            problems_.childrenInTwoFamilies.add(rin(child));
        }
        // Has to wait until keptIn is settled; going through the chains again keeps the siblings
        // in order.
        for (RecordNumber f = 1; f <= s_.highestMrin; ++f) {
            for (const RecordNumber c : chains[at(f)])
                if (keptIn[at(c)] == f) links_.children[at(f)].push_back(c);
        }

        // Now from the child's side. A chain that has placed the child wins over its record. A
        // child no chain placed joins the marriage it names, provided that marriage is live and
        // the child is not one of its spouses.
        for (RecordNumber p = 1; p <= s_.highestRin; ++p) {
            const RecordNumber named = s_.people[at(p)].parentsMarriage;
            if (!s_.isPerson(p) || named == 0 || named == keptIn[at(p)]) continue;
            if (!s_.isMarriage(named)) {
                problems_.linksToMissing.add(rin(p) + ": parents " + mrin(named));
            } else if (keptIn[at(p)] != 0) {
                problems_.parentsDisagreeing.add(rin(p));
            } else if (isParent(p, named)) {
                problems_.linksThatCannotHold.add(rin(p) + ": parents " + mrin(named));
            } else {
                keptIn[at(p)] = named;
                links_.children[at(named)].push_back(p);
                problems_.childrenOutsideChains.add(rin(p));
            }
        }
    }

    void marriages() {
        const std::size_t families = at(s_.highestMrin) + 1;
        std::vector<RecordNumber> reachedBy(families, 0);
        std::vector<bool> inHusbandsChain(families, false), inWifesChain(families, false);
        for (RecordNumber p = 1; p <= s_.highestRin; ++p) {
            if (!s_.isPerson(p)) continue;
            for (RecordNumber m = s_.people[at(p)].firstMarriage; m != 0;) {
                if (!s_.isMarriage(m)) {
                    problems_.linksToMissing.add(rin(p) + ": marriage " + mrin(m));
                    break;
                }
                // Marked with the person's number, in the same way as the children's chains.
                if (reachedBy[at(m)] == p) {
                    problems_.chainsLooping.add(rin(p) + " at its marriage " + mrin(m));
                    break;
                }
                reachedBy[at(m)] = p;
                // The person's role picks which next number to follow. In a marriage where the
                // person is neither spouse, both numbers belong to other people's chains, so the
                // walk ends there.
                const bool asHusband = links_.husband[at(m)] == p;
                if (!asHusband && links_.wife[at(m)] != p) {
                    problems_.chainsAstray.add(rin(p) + ": " + mrin(m));
                    break;
                }
                links_.marriages[at(p)].push_back(m);
                (asHusband ? inHusbandsChain : inWifesChain)[at(m)] = true;
                const paf::MarriageRecord& record = s_.marriages[at(m)];
                m = asHusband ? record.husbandNextMarriage : record.wifeNextMarriage;
            }
        }
        // Picks up marriages that name a spouse whose chain did not reach them, including those
        // cut off by a break. They follow in MRIN order: a chain 5, 2 that misses 7 and 1 becomes
        // 5, 2, 1, 7.
        for (RecordNumber f = 1; f <= s_.highestMrin; ++f) {
            const RecordNumber husband = links_.husband[at(f)], wife = links_.wife[at(f)];
            if (husband != 0 && !inHusbandsChain[at(f)]) {
                links_.marriages[at(husband)].push_back(f);
                problems_.marriagesOutsideChains.add(mrin(f) + " of " + rin(husband));
            }
            if (wife != 0 && !inWifesChain[at(f)]) {
                links_.marriages[at(wife)].push_back(f);
                problems_.marriagesOutsideChains.add(mrin(f) + " of " + rin(wife));
            }
        }
    }

    const PafSnapshot& s_;
    LinkProblems& problems_;
    FamilyLinks links_;
};

}  // namespace

void LinkProblems::Count::add(std::string example) {
    ++count;
    // Only the first three texts are kept, so count can be larger than the number of examples.
    if (examples.size() < 3) examples.push_back(std::move(example));
}

FamilyLinks workOutLinks(const PafSnapshot& snapshot, LinkProblems& problems) {
    return LinkWork(snapshot, problems).result();
}

}  // namespace talverine::gedcom
