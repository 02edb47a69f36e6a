#include "gather/traversal.hpp"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace talverine::gather {

namespace {

using paf::RecordNumber;

// The family links of the run's open PAF files.
class Links {
public:
    explicit Links(const run::RunContext& context) : context_(context) {}

    bool isPerson(RecordNumber rin) const { return isLink(rin, context_.IndivHeader); }
    bool isMarriage(RecordNumber mrin) const { return isLink(mrin, context_.MarrHeader); }
    paf::IndividualRecord person(RecordNumber rin) const { return paf::readIndividual(*context_.IndivFile, rin); }
    paf::MarriageRecord marriage(RecordNumber mrin) const { return paf::readMarriage(*context_.MarrFile, mrin); }

private:
    const run::RunContext& context_;
};

// Tells when a chain of marriages or of siblings comes back to a record it
// has walked before. Every chain walked gets a number of its own, and each
// record keeps the number of the last chain that walked it.
class ChainGuard {
public:
    explicit ChainGuard(RecordNumber highest) : walkedBy_(static_cast<std::size_t>(highest < 0 ? 0 : highest) + 1) {}

    std::uint32_t newChain() { return ++lastChain_; }

    // False when `chain` has walked `number` (a link of the file) before.
    bool firstTime(std::uint32_t chain, RecordNumber number) {
        std::uint32_t& by = walkedBy_[static_cast<std::size_t>(number)];
        if (by == chain) return false;
        by = chain;
        return true;
    }

private:
    std::vector<std::uint32_t> walkedBy_;
    std::uint32_t lastChain_ = 0;
};

void showVisitCount(platform::Platform& platform, std::int16_t count) {
    char text[16];
    std::snprintf(text, sizeof text, "%5d", static_cast<int>(count));
    platform.screen.writeAt(15, 33, text);
    platform.display.presentSoon();
}

void take(Gathering& gathering, RecordNumber number, void (*qualify)(Gathering&, RecordNumber)) {
    showVisitCount(gathering.run.platform, ++gathering.visitCount);
    gathering.marks[static_cast<std::size_t>(number)] = kTakenMark;
    qualify(gathering, number);
}

// An individual's marriages follow the husband's chain for a man, the
// wife's for a woman; of anyone else only the first marriage is walked.
RecordNumber nextMarriageOf(char sex, const paf::MarriageRecord& marriage) {
    if (sex == 'M') return marriage.husbandNextMarriage;
    if (sex == 'F') return marriage.wifeNextMarriage;
    return 0;
}

// One individual of a descendant walk whose marriages are being walked:
// `child` is the child whose subtree is under way (0 between marriages).
struct Descent {
    char sex;
    RecordNumber nextMarriage;
    std::uint32_t marriageChain = 0;
    std::uint32_t siblingChain = 0;
    RecordNumber child = 0;
};

// The next child of the marriage under way (its first child, or the next
// sibling of the child just walked), or 0 when the children end: at a link
// outside the file or at a child this chain of siblings has walked before.
RecordNumber nextChild(const Links& links, ChainGuard& siblings, const Descent& at, RecordNumber candidate) {
    if (!links.isPerson(candidate) || !siblings.firstTime(at.siblingChain, candidate)) return 0;
    return candidate;
}

// The walk up the lines of both event kinds: each individual reached, and
// the marriage of its parents, which leads to the father, whose whole line
// comes first, and then to the mother. A birthday walk takes the
// individuals; a marriage walk takes the parents' marriages, deleted ones
// left out, and ends a line at a marriage it has taken.
enum class Taken { Individuals, ParentsMarriages };

void walkAncestors(Gathering& gathering, RecordNumber start, Taken taken) {
    const Links links(gathering.run.context);
    if (!links.isPerson(start)) return;
    // The mother waits beneath the father.
    std::vector<RecordNumber> pending{start};
    while (!pending.empty() && !gathering.events.failed()) {
        const RecordNumber rin = pending.back();
        pending.pop_back();
        const RecordNumber parents = links.person(rin).parentsMarriage;
        if (taken == Taken::Individuals) {
            if (gathering.marks[static_cast<std::size_t>(rin)] != kNotSeen) continue;
            take(gathering, rin, qualifyIndividual);
        }
        if (!links.isMarriage(parents)) continue;
        const paf::MarriageRecord marriage = links.marriage(parents);
        if (taken == Taken::ParentsMarriages) {
            if (marriage.status == 'D' || gathering.marks[static_cast<std::size_t>(parents)] != kNotSeen) continue;
            take(gathering, parents, qualifyMarriage);
        }
        if (links.isPerson(marriage.wife)) pending.push_back(marriage.wife);
        if (links.isPerson(marriage.husband)) pending.push_back(marriage.husband);
    }
}

}  // namespace

void ancestorBirthdays(Gathering& gathering, RecordNumber start) { walkAncestors(gathering, start, Taken::Individuals); }

void ancestorMarriages(Gathering& gathering, RecordNumber start) {
    walkAncestors(gathering, start, Taken::ParentsMarriages);
}

void descendantBirthdays(Gathering& gathering, RecordNumber start) {
    const run::RunContext& context = gathering.run.context;
    const Links links(context);
    if (!links.isPerson(start)) return;
    const bool spouses = context.SpousesIncluded != run::kFalse;
    ChainGuard marriages(context.MarrHeader.highestNumber);
    ChainGuard siblings(context.IndivHeader.highestNumber);
    std::vector<Descent> stack;

    // A deleted individual, or one taken before, ends the branch.
    const auto enter = [&](RecordNumber rin) {
        const paf::IndividualRecord person = links.person(rin);
        if (person.sex == 'D' || gathering.marks[static_cast<std::size_t>(rin)] != kNotSeen) return;
        take(gathering, rin, qualifyIndividual);
        stack.push_back({person.sex, person.firstMarriage, marriages.newChain()});
    };

    enter(start);
    while (!stack.empty() && !gathering.events.failed()) {
        Descent& at = stack.back();
        RecordNumber candidate = 0;
        if (at.child != 0) {
            candidate = links.person(at.child).nextSibling;
        } else {
            const RecordNumber mrin = at.nextMarriage;
            if (!links.isMarriage(mrin) || !marriages.firstTime(at.marriageChain, mrin)) {
                stack.pop_back();
                continue;
            }
            const paf::MarriageRecord marriage = links.marriage(mrin);
            const RecordNumber spouse = at.sex == 'M' ? marriage.wife : at.sex == 'F' ? marriage.husband : 0;
            if (spouses && links.isPerson(spouse)) qualifyIndividual(gathering, spouse);
            at.nextMarriage = nextMarriageOf(at.sex, marriage);
            at.siblingChain = siblings.newChain();
            candidate = marriage.firstChild;
        }
        at.child = nextChild(links, siblings, at, candidate);
        // Pushing the child's own walk may move `at`: nothing uses it after.
        if (at.child != 0) enter(at.child);
    }
}

void descendantMarriages(Gathering& gathering, RecordNumber start) {
    const Links links(gathering.run.context);
    if (!links.isPerson(start)) return;
    ChainGuard siblings(gathering.run.context.IndivHeader.highestNumber);
    std::vector<Descent> stack;

    // Individuals are walked each time they are reached; a marriage taken
    // before ends the walk of an individual's marriages, so a chain of
    // marriages that comes back to itself ends there as well.
    const auto enter = [&](RecordNumber rin) {
        const paf::IndividualRecord person = links.person(rin);
        stack.push_back({person.sex, person.firstMarriage});
    };

    enter(start);
    while (!stack.empty() && !gathering.events.failed()) {
        Descent& at = stack.back();
        RecordNumber candidate = 0;
        if (at.child != 0) {
            candidate = links.person(at.child).nextSibling;
        } else {
            const RecordNumber mrin = at.nextMarriage;
            if (!links.isMarriage(mrin)) {
                stack.pop_back();
                continue;
            }
            const paf::MarriageRecord marriage = links.marriage(mrin);
            if (marriage.status == 'D' || gathering.marks[static_cast<std::size_t>(mrin)] != kNotSeen) {
                stack.pop_back();
                continue;
            }
            take(gathering, mrin, qualifyMarriage);
            at.nextMarriage = nextMarriageOf(at.sex, marriage);
            at.siblingChain = siblings.newChain();
            candidate = marriage.firstChild;
        }
        at.child = nextChild(links, siblings, at, candidate);
        if (at.child != 0) enter(at.child);
    }
}

}  // namespace talverine::gather
