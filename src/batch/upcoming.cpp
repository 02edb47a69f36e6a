#include "batch/upcoming.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "gather/event_record.hpp"
#include "paf/date.hpp"
#include "ui/furniture.hpp"

namespace talverine::batch {

namespace {

using paf::daysInMonth;

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(int year, int month, int day) {
    const int y = month <= 2 ? year - 1 : year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

struct MonthDay {
    int month;
    int day;
};

MonthDay monthDayOf(std::int32_t eventKey) { return {eventKey / 1000000, eventKey / 10000 % 100}; }

}  // namespace

std::optional<int> daysToAnniversary(std::int32_t eventKey, const platform::DateTime& today) {
    const MonthDay event = monthDayOf(eventKey);
    if (event.month < 1 || event.month > 12 || event.day < 1) return std::nullopt;
    const std::int64_t from = daysFromCivil(today.year, today.month, today.day);
    for (int year = today.year;; ++year) {
        const std::int64_t next = daysFromCivil(year, event.month, std::min(event.day, daysInMonth(year, event.month)));
        if (next >= from) return static_cast<int>(next - from);
    }
}

std::vector<std::size_t> upcomingOrder(std::span<const std::int32_t> eventKeys, const platform::DateTime& today,
                                       int days) {
    // Calendar order is by month and day first: the events from today's
    // month and day to the year's end come first, then the rest.
    const auto fromToday = [&](std::int32_t key) {
        const MonthDay event = monthDayOf(key);
        return event.month > today.month || (event.month == today.month && event.day >= today.day);
    };
    std::vector<std::size_t> order;
    for (const bool laterThisYear : {true, false}) {
        for (std::size_t at = 0; at < eventKeys.size(); ++at) {
            if (fromToday(eventKeys[at]) != laterThisYear) continue;
            const auto wait = daysToAnniversary(eventKeys[at], today);
            if (wait && *wait < days) order.push_back(at);
        }
    }
    return order;
}

bool keepUpcoming(run::Run& run, int days) {
    const auto n = static_cast<std::size_t>(run.eventCount);
    std::vector<std::byte> records(n * gather::kEventRecordSize);
    if (!run.context.EventFile || run.context.EventFile->size() < records.size() ||
        !run.context.EventFile->readAt(0, records)) {
        ui::showProblem(run.platform, run.context,
                           "The sorted events could not be read from " + run.workFile(run::kSortedEventFile) + ".");
        return false;
    }
    std::vector<std::int32_t> keys(n);
    for (std::size_t k = 0; k < n; ++k)
        keys[k] = gather::number32(std::span(records).subspan(k * gather::kEventRecordSize));

    const std::vector<std::size_t> order = upcomingOrder(keys, run.platform.clock.now(), days);
    std::vector<std::byte> kept;
    kept.reserve(order.size() * gather::kEventRecordSize);
    for (const std::size_t at : order) {
        const auto record = std::span(records).subspan(at * gather::kEventRecordSize, gather::kEventRecordSize);
        kept.insert(kept.end(), record.begin(), record.end());
    }
    if (!run.context.EventFile->writeAt(0, kept)) {
        ui::showProblem(run.platform, run.context,
                           "The sorted events could not be written to " + run.workFile(run::kSortedEventFile) + ".");
        return false;
    }
    run.eventCount = static_cast<std::int32_t>(order.size());
    return true;
}

}  // namespace talverine::batch
