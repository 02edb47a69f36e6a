/*
 * Cuts the file of sorted events down to the records a chooser picks, and supplies the choice of
 * those whose anniversary is near. The records are read whole, the chooser answers with their
 * positions, and the picked ones are written back from the start of the file in that order. Later
 * steps must use the returned count, which replaces the one passed in.
 */
#include "batch/upcoming.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "run/event_record.hpp"
#include "report/reminder_list.hpp"
#include "run/run_stop.hpp"

namespace talverine::batch {

namespace {

struct MonthDay {
    int month;
    int day;
};

// The key 7151900 gives month 7 and, from 715 % 100, day 15; the last four digits play no part.
MonthDay monthDayOf(std::int32_t eventKey) { return {eventKey / 1000000, eventKey / 10000 % 100}; }

}  // namespace

std::optional<int> daysToAnniversary(std::int32_t eventKey, const platform::DateTime& today) {
    const MonthDay event = monthDayOf(eventKey);
    // A key without a real month or without a day has no anniversary to count to.
    if (event.month < 1 || event.month > 12 || event.day < 1) return std::nullopt;
    return report::nextAnniversary(eventKey, today).daysAway;
}

std::vector<std::size_t> upcomingOrder(std::span<const std::int32_t> eventKeys, const platform::DateTime& today,
                                       int days) {
    // Calendar order is by month and day first: the events from today's
    // month and day to the year's end come first, then the rest.
    const auto fromToday = [&](std::int32_t key) {
        // On 20 November a key of 5 December or of the 20th itself belongs to the first pass, one
        // of 3 January to the second.
        const MonthDay event = monthDayOf(key);
        return event.month > today.month || (event.month == today.month && event.day >= today.day);
    };
    std::vector<std::size_t> order;
    // Each pass keeps the given order, so the result runs by date only if the keys came sorted by
    // month and day.
    for (const bool laterThisYear : {true, false}) {
        for (std::size_t at = 0; at < eventKeys.size(); ++at) {
            if (fromToday(eventKeys[at]) != laterThisYear) continue;
            const auto wait = daysToAnniversary(eventKeys[at], today);
            // The limit is exclusive: an event exactly that many days away is left out.
            if (wait && *wait < days) order.push_back(at);
        }
    }
    return order;
}

run::SortedEvents keepChosenEvents(run::Run& run, const run::SortedEvents& events, const EventChoice& choose) {
    const auto n = static_cast<std::size_t>(events.count);
    std::vector<std::byte> records(n * run::kEventRecordSize);
    if (!run.context.EventFile || run.context.EventFile->size() < records.size() ||
        !run.context.EventFile->readAt(0, records)) {
        throw run::dataProblem(
            {"The sorted events could not be read from " + run.workFile(run::kSortedEventFile) + "."});
    }
    // The positions are used unchecked, so each must be below the count of events; they may come
    // in a new order.
    const std::vector<std::size_t> order = choose(records);
    // A separate buffer, so that reordering cannot overwrite a record still to be copied.
    std::vector<std::byte> kept;
    kept.reserve(order.size() * run::kEventRecordSize);
    for (const std::size_t at : order) {
        const auto record = std::span(records).subspan(at * run::kEventRecordSize, run::kEventRecordSize);
        kept.insert(kept.end(), record.begin(), record.end());
    }
    if (!run.context.EventFile->writeAt(0, kept)) {
        throw run::dataProblem(
            {"The sorted events could not be written to " + run.workFile(run::kSortedEventFile) + "."});
    }
    return {static_cast<std::int32_t>(order.size()), events.title};
}

run::SortedEvents keepUpcoming(run::Run& run, const run::SortedEvents& events, int days) {
    return keepChosenEvents(run, events, [&](std::span<const std::byte> records) {
        std::vector<std::int32_t> keys(records.size() / run::kEventRecordSize);
        for (std::size_t k = 0; k < keys.size(); ++k) keys[k] = run::number32(records.subspan(k * run::kEventRecordSize));
        // The clock is read once, so all events are measured from the same day even around
        // midnight.
        return upcomingOrder(keys, run.platform.clock.now(), days);
    });
}

}  // namespace talverine::batch
