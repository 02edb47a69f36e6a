#include "batch/sure_dates.hpp"

#include <span>
#include <vector>

#include "batch/upcoming.hpp"
#include "report/date_sureness.hpp"
#include "run/run_stop.hpp"

namespace talverine::batch {

SureEvents keepSureDates(run::Run& run, const run::SortedEvents& events) {
    // A PAF database's dates are read from its records, once each here and
    // again by the form that marks them: from memory, not a read each.
    const bool birthdays = run.context.EventKind == run::kBirthdays;
    auto& records = birthdays ? run.context.IndivFile : run.context.MarrFile;
    if (run.tree == nullptr && records) records->preload(records->size());
    const run::SortedEvents kept = keepChosenEvents(run, events, [&](std::span<const std::byte> records) {
        std::vector<std::size_t> order;
        for (std::size_t k = 0; k * run::kEventRecordSize < records.size(); ++k) {
            const auto record = records.subspan(k * run::kEventRecordSize).first<run::kEventRecordSize>();
            if (!paf::isBound(report::qualifierOf(run, run::decodeEvent(record)))) order.push_back(k);
        }
        return order;
    });
    // A date that could not be read came as zeros, which would pass for a
    // bound.
    if (run.tree == nullptr && records && records->failed()) {
        const std::string file = birthdays ? "INDIV2.DAT" : "MARR2.DAT";
        throw run::dataProblem({"The " + std::string(birthdays ? "individuals" : "marriages") +
                                " could not be read from " + run.databaseFile(file) + "."});
    }
    return {kept, events.count - kept.count};
}

}  // namespace talverine::batch
