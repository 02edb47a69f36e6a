/*
 * Finds how exact the date behind an event is, from the PAF record files or from the tree when the
 * run has one, and puts that qualifier into a word.
 */
#include "report/date_sureness.hpp"

#include "paf/records.hpp"

namespace talverine::report {

// Death dates run under kBirthdays too, told apart by run.deathDates, so event.number is then a
// person's number, otherwise a marriage's or family's.
paf::DateQualifier qualifierOf(const run::Run& run, const run::EventRecord& event) {
    const bool birthdays = run.context.EventKind == run::kBirthdays;
    // A PAF database says it by the modifier of its packed date.
    if (run.tree == nullptr) {
        if (birthdays && run.context.IndivFile)
            return paf::qualifierOf(run.deathDates ? paf::readDeathDates(*run.context.IndivFile, event.number).death
                                                   : paf::readBirthDate(*run.context.IndivFile, event.number));
        if (!birthdays && run.context.MarrFile)
            return paf::qualifierOf(paf::readMarriageDate(*run.context.MarrFile, event.number));
        // Reached when the file for this kind of event is not there: the date then counts as
        // exact, as for a number the tree does not hold.
        return paf::DateQualifier::Exact;
    }
    if (birthdays) {
        const paf::TreePerson* person = run.tree->person(event.number);
        if (person == nullptr) return paf::DateQualifier::Exact;
        return run.deathDates ? person->death.qualifier : person->birth.qualifier;
    }
    const paf::TreeFamily* family = run.tree->family(event.number);
    return family ? family->marriage.qualifier : paf::DateQualifier::Exact;
}

// The views point at string literals, so they outlive the call; an exact date gives an empty one.
std::string_view qualifierWord(paf::DateQualifier qualifier) {
    switch (qualifier) {
        case paf::DateQualifier::Exact: return {};
        case paf::DateQualifier::About:
        case paf::DateQualifier::Estimated:
        case paf::DateQualifier::Calculated: return "about";
        case paf::DateQualifier::Before: return "before";
        case paf::DateQualifier::After: return "after";
        // The day kept is the first a range allows, no closer than about.
        case paf::DateQualifier::Between:
        case paf::DateQualifier::Period: return "about";
    }
    // Only a value outside the cases above gets here.
    return {};
}

}  // namespace talverine::report
