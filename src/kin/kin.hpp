#pragma once
// The kin of one person: the relatives within a civil-law degree, the
// spouses of those relatives and the relatives of the person's own spouses,
// each with the closest way he or she is related.
//
// The walk goes up from the person to the ancestors and down from each of
// them, generation by generation, so that the first way a relative is
// reached is the nearest one. A damaged database cannot make it loop:
// every record is taken once on each side of the walk, and a chain of
// marriages or children that comes back on itself, or a person who is his
// or her own ancestor, is cut and told.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kin/family_links.hpp"
#include "kin/relationship.hpp"

namespace talverine::kin {

inline constexpr int kDefaultDegree = 4;
inline constexpr int kHighestDegree = 12;

struct KinOptions {
    int degree = kDefaultDegree;  // 1 to kHighestDegree
    bool inLaws = true;           // the spouses and the spouses' relatives as well
};

class Kin {
public:
    explicit Kin(paf::RecordNumber highestPerson = 0);

    // How `rin` is related; nothing for someone who is not of the kin.
    const Relationship* of(paf::RecordNumber rin) const;
    // A couple's wedding is told by the related spouse: the closer of the two.
    const Relationship* ofCouple(paf::RecordNumber husband, paf::RecordNumber wife) const;
    std::size_t size() const { return count_; }

    // What was wrong with the family links on the way ("RIN 12 is his or
    // her own ancestor"), the first such thing only; empty when nothing was.
    const std::string& damage() const { return damage_; }

    // Keeps `relationship` for `rin` when it is the closer one.
    void offer(paf::RecordNumber rin, const Relationship& relationship);
    void noteDamage(std::string text);

private:
    std::vector<std::optional<Relationship>> people_;  // by RIN
    std::size_t count_ = 0;
    std::string damage_;
};

// The kin of `person`; empty when `person` is not an individual of the
// database (deleted, or beyond its highest RIN).
Kin findKin(const FamilyLinks& links, paf::RecordNumber person, const KinOptions& options);

}  // namespace talverine::kin
