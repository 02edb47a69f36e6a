/*
 * Words the kinship of an event's people for appending after their names, looking up one person
 * for a birthday and both spouses otherwise.
 */
#include "report/kin_words.hpp"

namespace talverine::report {

std::string kinWordsAfterNames(const kin::Kin* kin, const run::EventRecord& event, bool birthday) {
    if (kin == nullptr) return {};
    const kin::Relationship* relationship =
        birthday ? kin->of(event.number) : kin->ofCouple(event.husband(), event.wife());
    if (relationship == nullptr) return {};
    return " (" + kin::relationshipWords(*relationship) + ")";
}

}  // namespace talverine::report
