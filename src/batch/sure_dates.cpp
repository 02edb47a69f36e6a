#include "batch/sure_dates.hpp"

#include <span>
#include <vector>

#include "batch/upcoming.hpp"
#include "report/date_sureness.hpp"

namespace talverine::batch {

SureEvents keepSureDates(run::Run& run, const run::SortedEvents& events) {
    const run::SortedEvents kept = keepChosenEvents(run, events, [&](std::span<const std::byte> records) {
        std::vector<std::size_t> order;
        for (std::size_t k = 0; k * run::kEventRecordSize < records.size(); ++k) {
            const auto record = records.subspan(k * run::kEventRecordSize).first<run::kEventRecordSize>();
            if (!paf::isBound(report::qualifierOf(run, run::decodeEvent(record)))) order.push_back(k);
        }
        return order;
    });
    return {kept, events.count - kept.count};
}

}  // namespace talverine::batch
