#include "batch/sure_dates.hpp"

#include <span>
#include <vector>

#include "report/date_sureness.hpp"
#include "run/run_stop.hpp"

namespace talverine::batch {

SureEvents keepSureDates(run::Run& run, const run::SortedEvents& events) {
    const auto n = static_cast<std::size_t>(events.count);
    std::vector<std::byte> records(n * run::kEventRecordSize);
    if (!run.context.EventFile || run.context.EventFile->size() < records.size() ||
        !run.context.EventFile->readAt(0, records)) {
        throw run::dataProblem(
            {"The sorted events could not be read from " + run.workFile(run::kSortedEventFile) + "."});
    }
    std::vector<std::byte> kept;
    kept.reserve(records.size());
    for (std::size_t k = 0; k < n; ++k) {
        const auto record = std::span(records).subspan(k * run::kEventRecordSize, run::kEventRecordSize);
        const run::EventRecord event = run::decodeEvent(record.first<run::kEventRecordSize>());
        if (!paf::isBound(report::qualifierOf(run, event))) kept.insert(kept.end(), record.begin(), record.end());
    }
    const auto keptCount = static_cast<std::int32_t>(kept.size() / run::kEventRecordSize);
    if (keptCount == events.count) return {events, 0};
    if (!run.context.EventFile->writeAt(0, kept)) {
        throw run::dataProblem(
            {"The sorted events could not be written to " + run.workFile(run::kSortedEventFile) + "."});
    }
    return {{keptCount, events.title}, events.count - keptCount};
}

}  // namespace talverine::batch
