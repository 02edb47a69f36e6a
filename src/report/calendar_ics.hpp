#pragma once
// The report as an iCalendar file (RFC 5545): one all-day event a year for
// each birthday or wedding anniversary, for calendar programs to import or
// subscribe to.

#include <string>

#include "run/events.hpp"
#include "kin/kin.hpp"
#include "run/run.hpp"

namespace talverine::report {

struct IcsSettings {
    std::string productVersion;  // the program's version, in PRODID
    std::string stamp;           // DTSTAMP of every event: UTC, "YYYYMMDDTHHMMSSZ"
    std::string databaseName;    // UTF-8, in the calendar's name ("Birthdays - family") and the descriptions
    const kin::Kin* kin = nullptr;  // when given, each summary says how its people are related
};

// Writes the events of TEMP.DAT (records 1 to events.count of EventFile,
// in that order) as one VCALENDAR to the file OutputFile, as safely as the
// other report files (see writeOutputFile); with no events, a calendar
// without any. Each event's UID comes from the event alone (its kind, its
// record numbers, its date and its people's names), so it stays the same
// from run to run, wherever the database lies and whatever else it holds.
// False when the user was told of a problem.
bool writeCalendarIcs(run::Run& run, const run::SortedEvents& events, const IcsSettings& settings);

}  // namespace talverine::report
