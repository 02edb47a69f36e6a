#include "report/date_sureness.hpp"

namespace talverine::report {

paf::DateQualifier qualifierOf(const run::Run& run, const run::EventRecord& event) {
    if (run.tree == nullptr) return paf::DateQualifier::Exact;
    if (run.context.EventKind == run::kBirthdays) {
        const paf::TreePerson* person = run.tree->person(event.number);
        return person ? person->birth.qualifier : paf::DateQualifier::Exact;
    }
    const paf::TreeFamily* family = run.tree->family(event.number);
    return family ? family->marriage.qualifier : paf::DateQualifier::Exact;
}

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
    return {};
}

}  // namespace talverine::report
