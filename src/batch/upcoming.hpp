#pragma once
// The events whose next anniversary is near: the calendar-ordered list of a
// run turned to start at today's month and day, and cut after a number of
// days.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/clock.hpp"
#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::batch {

// Days from today to the next anniversary of the month and day of an event
// key: 0 when it is today. 29 February counts on 28 February in other
// years, as does any day past the end of its month; nothing for a month
// that does not exist.
std::optional<int> daysToAnniversary(std::int32_t eventKey, const platform::DateTime& today);

// The positions of the events, given in calendar order, whose next
// anniversary falls within `days` days from today (today included), listed
// from today on. Events of one day keep their order.
std::vector<std::size_t> upcomingOrder(std::span<const std::int32_t> eventKeys, const platform::DateTime& today,
                                       int days);

// Keeps in TEMP.DAT only the records whose positions `choose` gives, in
// that order, of the sorted events, and gives them. Throws run::RunStop when
// TEMP.DAT could not be read or written.
using EventChoice = std::function<std::vector<std::size_t>(std::span<const std::byte> records)>;
run::SortedEvents keepChosenEvents(run::Run& run, const run::SortedEvents& events, const EventChoice& choose);

// Keeps in TEMP.DAT only the upcoming events of the sorted events, in that
// order, and gives them. Throws run::RunStop when TEMP.DAT could not be
// read or written.
run::SortedEvents keepUpcoming(run::Run& run, const run::SortedEvents& events, int days);

}  // namespace talverine::batch
