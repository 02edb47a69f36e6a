#pragma once
// The report as an iCalendar file (RFC 5545): one all-day event a year for
// each birthday or wedding anniversary, for calendar programs to import or
// subscribe to.

#include <string>

#include "run/run.hpp"

namespace talverine::report {

struct IcsSettings {
    std::string productVersion;  // the program's version, in PRODID
    std::string stamp;           // DTSTAMP of every event: UTC, "YYYYMMDDTHHMMSSZ"
    std::string databaseTag;     // short text naming the database, in the UIDs
    std::string databaseName = {};  // the database as a person names it, UTF-8, in the descriptions
};

// Writes the events of TEMP.DAT (records 1 to run.eventCount of EventFile,
// in that order) as one VCALENDAR to the file OutputFile, as safely as the
// other report files (see writeOutputFile). Each event keeps its UID from
// run to run of one database: its kind, its RIN or MRIN and databaseTag.
// False when the user was told of a problem.
bool writeCalendarIcs(run::Run& run, const IcsSettings& settings);

}  // namespace talverine::report
