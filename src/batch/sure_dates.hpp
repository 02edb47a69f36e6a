#pragma once
// A date the family tree gives only as a bound (before, after, between, a
// period) is no day to celebrate: the reminders and calendars leave such
// events out unless asked for them.

#include <cstdint>

#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::batch {

struct SureEvents {
    run::SortedEvents events;
    std::int32_t leftOut = 0;  // events whose date is a bound
};

// Keeps in TEMP.DAT only the events whose date is more than a bound, in
// their order, and gives them. Throws run::RunStop when TEMP.DAT could not
// be read or written.
SureEvents keepSureDates(run::Run& run, const run::SortedEvents& events);

}  // namespace talverine::batch
