#pragma once
// The execution driver: the first half of a run, from the header numbers
// to the last event written to the event work file.

#include <string>

#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::gather {

// Reads the headers, makes the mark array, opens INDIV2.DAT and MARR2.DAT
// (IndivFile, MarrFile) and TEMP.FIL (EventFile), and finds and qualifies
// the candidates of the run's scope: the whole database, or the ancestors
// or descendants of a starting individual the user chooses first.
// Gives the events gathered in TEMP.FIL, still open on EventFile.
// Throws run::RunStop when no starting individual was chosen (Cancelled),
// no events were found, or a file failed (a missing or damaged INDIV2.DAT
// or MARR2.DAT, a TEMP.FIL that cannot be written); the files the run
// opened stay in the RunContext for the caller to close, and the caller
// deletes TEMP.FIL.
run::GatheredEvents runExecution(run::Run& run);

// The title of the run's events: "All birthdays" ... "Living marriages".
std::string eventTitle(const run::RunContext& context);
std::string eventTitle(std::int16_t eventKind, bool livingOnly);
// The title of a run of the days of death.
inline constexpr std::string_view kDeathsTitle = "Deaths";

}  // namespace talverine::gather
