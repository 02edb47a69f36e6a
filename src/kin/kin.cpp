#include "kin/kin.hpp"

#include <cstdint>
#include <utility>

namespace talverine::kin {

namespace {

using paf::RecordNumber;

std::size_t at(RecordNumber number) { return static_cast<std::size_t>(number); }

// A relative reached by the walk, the nearest way.
struct BloodRelative {
    RecordNumber rin = 0;
    Sex sex = Sex::Unknown;
    std::int8_t up = 0;
    std::int8_t down = 0;
    bool half = false;
};

// Tells when a chain of records comes back to one it has walked: every
// chain gets a number of its own, and each record keeps the number of the
// last chain that took it.
class ChainGuard {
public:
    explicit ChainGuard(RecordNumber highest) : takenBy_(at(highest) + 1, 0) {}
    std::uint32_t newChain() { return ++last_; }
    bool firstTime(std::uint32_t chain, RecordNumber number) {
        std::uint32_t& by = takenBy_[at(number)];
        if (by == chain) return false;
        by = chain;
        return true;
    }

private:
    std::vector<std::uint32_t> takenBy_;
    std::uint32_t last_ = 0;
};

// One walk up and down from one person. Each person has two places in
// it: as an ancestor (going up), and as a descendant of an ancestor
// (coming down again); each is taken at most once, at its nearest level.
class BloodWalk {
public:
    BloodWalk(const FamilyLinks& links, Kin& kin)
        : links_(links), kin_(kin), upAt_(at(links.highestPerson()) + 1, kNone),
          upVia_(upAt_.size(), 0), down_(upAt_.size()), marriages_(links.highestMarriage()),
          children_(links.highestPerson()) {}

    // The relatives of `start` within `degree`, `start` itself first.
    std::vector<BloodRelative> from(RecordNumber start, int degree);

    // Calls each(mrin, marriage, spouse) for each marriage of `rin` in
    // its chain, spouse 0 when the other side is empty.
    template <typename Each>
    void forEachMarriage(RecordNumber rin, const PersonLinks& person, Each&& each);

private:
    static constexpr std::int8_t kNone = -1;

    struct Descent {
        std::int8_t up = kNone;
        std::int8_t down = kNone;
        bool full = false;
    };

    template <typename Each>
    void forEachChild(RecordNumber mrin, const MarriageLinks& marriage, Each&& each);
    void offerDescent(RecordNumber child, Sex sex, int up, int down, bool full, std::vector<RecordNumber>& next);
    void cutAncestorLoops(const std::vector<RecordNumber>& ancestors);

    const FamilyLinks& links_;
    Kin& kin_;
    std::vector<std::int8_t> upAt_;     // generations above the start
    std::vector<RecordNumber> upVia_;   // the marriage of its whose child leads back to the start
    std::vector<Descent> down_;
    ChainGuard marriages_;
    ChainGuard children_;
    std::vector<BloodRelative> found_;
};

template <typename Each>
void BloodWalk::forEachMarriage(RecordNumber rin, const PersonLinks& person, Each&& each) {
    const std::uint32_t chain = marriages_.newChain();
    for (RecordNumber mrin = person.firstMarriage; mrin != 0;) {
        if (mrin < 1 || mrin > links_.highestMarriage()) return;
        if (!marriages_.firstTime(chain, mrin)) {
            kin_.noteDamage("the marriages of RIN " + std::to_string(rin) + " come back to MRIN " +
                            std::to_string(mrin));
            return;
        }
        const auto marriage = links_.marriage(mrin);
        if (!marriage) return;
        const bool husband = marriage->husband == rin;
        if (!husband && marriage->wife != rin) return;
        each(mrin, *marriage, husband ? marriage->wife : marriage->husband);
        mrin = husband ? marriage->husbandNextMarriage : marriage->wifeNextMarriage;
    }
}

template <typename Each>
void BloodWalk::forEachChild(RecordNumber mrin, const MarriageLinks& marriage, Each&& each) {
    const std::uint32_t chain = children_.newChain();
    for (RecordNumber rin = marriage.firstChild; rin != 0;) {
        const auto child = links_.person(rin);
        if (!child) return;
        if (!children_.firstTime(chain, rin)) {
            kin_.noteDamage("the children of MRIN " + std::to_string(mrin) + " come back to RIN " +
                            std::to_string(rin));
            return;
        }
        if (rin == marriage.husband || rin == marriage.wife) {
            kin_.noteDamage("RIN " + std::to_string(rin) + " is a child of his or her own marriage MRIN " +
                            std::to_string(mrin));
            return;
        }
        each(rin, *child);
        rin = child->nextSibling;
    }
}

void BloodWalk::offerDescent(RecordNumber child, Sex sex, int up, int down, bool full,
                             std::vector<RecordNumber>& next) {
    // An ancestor of the start is nearer as one.
    if (upAt_[at(child)] != kNone) return;
    Descent& descent = down_[at(child)];
    if (descent.up == kNone) {
        descent = {static_cast<std::int8_t>(up), static_cast<std::int8_t>(down), full};
        next.push_back(child);
        found_.push_back({child, sex});
        return;
    }
    // Reached again on the same level: the nearer common ancestor wins,
    // and one full line makes the relationship full.
    if (descent.up + descent.down != up + down) return;
    if (up < descent.up) descent = {static_cast<std::int8_t>(up), static_cast<std::int8_t>(down), full};
    else if (up == descent.up) descent.full = descent.full || full;
}

std::vector<BloodRelative> BloodWalk::from(RecordNumber start, int degree) {
    found_.clear();
    std::vector<RecordNumber> ancestors{start};
    std::vector<RecordNumber> upward{start};
    std::vector<RecordNumber> downward;
    const auto first = links_.person(start);
    if (!first) return {};
    upAt_[at(start)] = 0;
    found_.push_back({start, sexOf(first->sex)});

    for (int level = 0; level < degree && (!upward.empty() || !downward.empty()); ++level) {
        std::vector<RecordNumber> nextUp;
        std::vector<RecordNumber> nextDown;
        for (const RecordNumber rin : upward) {
            const auto person = links_.person(rin);
            if (!person) continue;
            if (const auto parents = links_.marriage(person->parentsMarriage)) {
                for (const RecordNumber parent : {parents->husband, parents->wife}) {
                    const auto links = links_.person(parent);
                    if (!links || upAt_[at(parent)] != kNone) continue;
                    upAt_[at(parent)] = static_cast<std::int8_t>(level + 1);
                    upVia_[at(parent)] = person->parentsMarriage;
                    nextUp.push_back(parent);
                    ancestors.push_back(parent);
                    found_.push_back({parent, sexOf(links->sex)});
                }
            }
            // The children of an ancestor by the marriage that leads back
            // to the start are of the full blood; by another, of the half.
            forEachMarriage(rin, *person, [&](RecordNumber mrin, const MarriageLinks& marriage, RecordNumber) {
                const bool full = level == 0 || mrin == upVia_[at(rin)];
                forEachChild(mrin, marriage, [&](RecordNumber child, const PersonLinks& links) {
                    offerDescent(child, sexOf(links.sex), level, 1, full, nextDown);
                });
            });
        }
        for (const RecordNumber rin : downward) {
            const auto person = links_.person(rin);
            if (!person) continue;
            const Descent descent = down_[at(rin)];
            forEachMarriage(rin, *person, [&](RecordNumber mrin, const MarriageLinks& marriage, RecordNumber) {
                forEachChild(mrin, marriage, [&](RecordNumber child, const PersonLinks& links) {
                    offerDescent(child, sexOf(links.sex), descent.up, descent.down + 1, descent.full, nextDown);
                });
            });
        }
        upward = std::move(nextUp);
        downward = std::move(nextDown);
    }
    cutAncestorLoops(ancestors);

    // Each relative once, the nearer of its two places first; the marks
    // are left clean for the next start.
    std::vector<BloodRelative> relatives;
    for (BloodRelative relative : found_) {
        const std::int8_t up = upAt_[at(relative.rin)];
        const Descent descent = down_[at(relative.rin)];
        if (up == kNone && descent.up == kNone) continue;
        if (up != kNone) {
            relative.up = up;
        } else {
            relative.up = descent.up;
            relative.down = descent.down;
            relative.half = !descent.full;
        }
        relatives.push_back(relative);
        upAt_[at(relative.rin)] = kNone;
        down_[at(relative.rin)] = {};
    }
    return relatives;
}

// A person among the ancestors who is his or her own ancestor: the walk
// above took each once and so went round no loop, but the database is
// damaged and the user is told. A depth-first look over the parent links
// among the ancestors, which are few.
void BloodWalk::cutAncestorLoops(const std::vector<RecordNumber>& ancestors) {
    enum class Colour : std::uint8_t { Unseen, OnPath, Done };
    std::vector<Colour> colour(upAt_.size(), Colour::Unseen);
    const auto parentsOf = [&](RecordNumber rin) {
        std::vector<RecordNumber> parents;
        const auto person = links_.person(rin);
        if (!person) return parents;
        const auto marriage = links_.marriage(person->parentsMarriage);
        if (!marriage) return parents;
        for (const RecordNumber parent : {marriage->husband, marriage->wife})
            if (parent >= 1 && at(parent) < upAt_.size() && upAt_[at(parent)] != kNone) parents.push_back(parent);
        return parents;
    };
    for (const RecordNumber root : ancestors) {
        if (colour[at(root)] != Colour::Unseen) continue;
        std::vector<std::pair<RecordNumber, std::vector<RecordNumber>>> path;
        colour[at(root)] = Colour::OnPath;
        path.emplace_back(root, parentsOf(root));
        while (!path.empty()) {
            auto& [person, parents] = path.back();
            if (parents.empty()) {
                colour[at(person)] = Colour::Done;
                path.pop_back();
                continue;
            }
            const RecordNumber parent = parents.back();
            parents.pop_back();
            if (colour[at(parent)] == Colour::OnPath) {
                kin_.noteDamage("RIN " + std::to_string(parent) + " is his or her own ancestor");
                return;
            }
            if (colour[at(parent)] == Colour::Unseen) {
                colour[at(parent)] = Colour::OnPath;
                path.emplace_back(parent, parentsOf(parent));
            }
        }
    }
}

Relationship blood(const BloodRelative& relative) {
    return {Relationship::Kind::Blood, relative.up, relative.down, relative.half, relative.sex};
}

}  // namespace

Kin::Kin(RecordNumber highestPerson) : people_(at(highestPerson < 0 ? 0 : highestPerson) + 1) {}

const Relationship* Kin::of(RecordNumber rin) const {
    if (rin < 1 || at(rin) >= people_.size() || !people_[at(rin)]) return nullptr;
    return &*people_[at(rin)];
}

const Relationship* Kin::ofCouple(RecordNumber husband, RecordNumber wife) const {
    const Relationship* his = of(husband);
    const Relationship* hers = of(wife);
    if (his == nullptr) return hers;
    if (hers == nullptr) return his;
    return closer(*hers, *his) ? hers : his;
}

void Kin::offer(RecordNumber rin, const Relationship& relationship) {
    if (rin < 1 || at(rin) >= people_.size()) return;
    std::optional<Relationship>& kept = people_[at(rin)];
    if (!kept) ++count_;
    if (!kept || closer(relationship, *kept)) kept = relationship;
}

void Kin::noteDamage(std::string text) {
    if (damage_.empty()) damage_ = std::move(text);
}

Kin findKin(const FamilyLinks& links, RecordNumber person, const KinOptions& options) {
    Kin kin(links.highestPerson());
    BloodWalk walk(links, kin);
    const std::vector<BloodRelative> relatives = walk.from(person, options.degree);
    if (relatives.empty()) return kin;
    kin.offer(person, {Relationship::Kind::You, 0, 0, false, relatives.front().sex});
    for (std::size_t i = 1; i < relatives.size(); ++i) kin.offer(relatives[i].rin, blood(relatives[i]));
    if (!options.inLaws) return kin;

    std::vector<std::pair<RecordNumber, Sex>> spouses;
    for (const BloodRelative& relative : relatives) {
        const auto relativeLinks = links.person(relative.rin);
        if (!relativeLinks) continue;
        walk.forEachMarriage(relative.rin, *relativeLinks, [&](RecordNumber, const MarriageLinks&, RecordNumber spouse) {
            const auto spouseLinks = links.person(spouse);
            if (!spouseLinks) return;
            const Sex sex = sexOf(spouseLinks->sex);
            if (relative.rin == person) {
                spouses.emplace_back(spouse, sex);
                kin.offer(spouse, {Relationship::Kind::Spouse, 0, 0, false, sex});
                return;
            }
            kin.offer(spouse, {Relationship::Kind::SpouseOfRelative, relative.up, relative.down, relative.half, sex,
                               relative.sex});
        });
    }
    for (const auto& [spouse, spouseSex] : spouses) {
        const std::vector<BloodRelative> theirs = walk.from(spouse, options.degree);
        for (std::size_t i = 1; i < theirs.size(); ++i) {
            const BloodRelative& relative = theirs[i];
            kin.offer(relative.rin, {Relationship::Kind::RelativeOfSpouse, relative.up, relative.down, relative.half,
                                     relative.sex, spouseSex});
        }
    }
    return kin;
}

}  // namespace talverine::kin
