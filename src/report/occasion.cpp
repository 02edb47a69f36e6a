/*
 * Puts an event into words: the run's settings give its kind, and the kind selects the phrase for
 * the years and the sign. Whether a person lives matters to the birthday phrase alone. Several
 * phrases can be joined into one.
 */
#include "report/occasion.hpp"

#include "gather/qualify.hpp"
#include "paf/records.hpp"

namespace talverine::report {

// deathDates counts only when the run is not one of marriages.
OccasionKind occasionKind(const run::Run& run) {
    if (run.context.EventKind == run::kMarriages) return OccasionKind::Wedding;
    return run.deathDates ? OccasionKind::Death : OccasionKind::Birthday;
}

bool personLiving(const run::Run& run, const run::EventRecord& event) {
    // Answers true without reading a record when LivingOnly is on or IndivFile is absent.
    if (run.context.LivingOnly != run::kFalse || !run.context.IndivFile) return true;
    // The birthday's year is the birth's.
    const auto birthYear = static_cast<std::int16_t>(event.eventKey % 10000);
    return gather::countsAsLiving(run.context, birthYear, paf::readDeathDates(*run.context.IndivFile, event.number));
}

std::string yearsPhrase(OccasionKind kind, bool living, int years, std::string_view about) {
    std::string number(about);
    number += std::to_string(years);
    switch (kind) {
        case OccasionKind::Birthday: return (living ? "turns " : "would have been ") + number;
        case OccasionKind::Wedding: return number + (years == 1 ? " year" : " years");
        case OccasionKind::Death: return "died " + number + (years == 1 ? " year ago" : " years ago");
    }
    return number;
}

std::string inOnePhrase(std::span<const std::string> titles) {
    std::string phrase;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // Three titles become "A, b and c", two "A and b".
        if (i > 0) phrase += i + 1 == titles.size() ? " and " : ", ";
        const std::size_t start = phrase.size();
        phrase += titles[i];
        // An empty title has no first letter to change.
        if (start == phrase.size()) continue;
        char& c = phrase[start];
        // Only ASCII letters change case, so a title opening with a UTF-8 sign stays intact.
        if (i == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return phrase;
}

std::string_view kindSign(OccasionKind kind) {
    switch (kind) {
        case OccasionKind::Birthday: return {};
        case OccasionKind::Wedding: return "\u26AD";
        case OccasionKind::Death: return "\u271D";
    }
    return {};
}

std::string signBefore(OccasionKind kind) {
    std::string sign(kindSign(kind));
    if (!sign.empty()) sign += ' ';
    return sign;
}

}  // namespace talverine::report
