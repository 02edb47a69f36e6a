#include "report/occasion.hpp"

#include "gather/qualify.hpp"
#include "paf/records.hpp"

namespace talverine::report {

OccasionKind occasionKind(const run::Run& run) {
    if (run.context.EventKind == run::kMarriages) return OccasionKind::Wedding;
    return run.deathDates ? OccasionKind::Death : OccasionKind::Birthday;
}

bool personLiving(const run::Run& run, const run::EventRecord& event) {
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

std::string_view kindSign(OccasionKind kind) {
    switch (kind) {
        case OccasionKind::Birthday: return {};
        case OccasionKind::Wedding: return "\u26AD ";
        case OccasionKind::Death: return "\u271D ";
    }
    return {};
}

}  // namespace talverine::report
