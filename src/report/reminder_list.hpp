#pragma once
// A reminder: the events of the next days, each on the day of its next
// anniversary with its weekday, today and tomorrow marked, and the age a
// person turns or the years a couple has been married.

#include <cstdint>
#include <string>

#include "kin/kin.hpp"
#include "platform/clock.hpp"
#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::report {

// "Birthdays in the next 14 days, from Fri 25 Dec 2026"; a window of one
// day is "Birthdays today, Fri 25 Dec 2026".
std::string reminderHeading(std::int16_t eventKind, int days, const platform::DateTime& today);

// The next anniversary of the event's month and day, from today on; 29
// February, or a day the month lacks, falls on the month's last day.
struct Anniversary {
    int year = 0;
    int month = 0;
    int day = 0;
    int daysAway = 0;
};
Anniversary nextAnniversary(std::int32_t eventKey, const platform::DateTime& today);

// Writes the events of TEMP.DAT (records 1 to events.count of EventFile,
// already in the order of their next anniversaries within `days` days) as
// a reminder to the file OutputFile, as safely as the other report files;
// with `kin`, each entry says how its people are related. False when the
// user was told of a problem.
bool writeReminder(run::Run& run, const run::SortedEvents& events, int days, const kin::Kin* kin = nullptr);

}  // namespace talverine::report
