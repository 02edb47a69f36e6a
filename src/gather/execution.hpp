#pragma once
// The execution driver: the first half of a run, from the header numbers
// to the last event written to the event work file.

#include "run/run.hpp"

namespace talverine::gather {

// Reads the headers, makes the mark array, opens INDIV2.DAT and MARR2.DAT
// (IndivFile, MarrFile) and TEMP.FIL (EventFile), and finds and qualifies
// the candidates of the run's scope: the whole database, or the ancestors
// or descendants of a starting individual the user chooses first.
// Afterwards run.eventCount (at least 1) events are in TEMP.FIL, still
// open on EventFile, and run.eventTitle is set.
// Throws run::RunStop when no starting individual was chosen (Cancelled),
// no events were found, or a file failed (a missing or damaged INDIV2.DAT
// or MARR2.DAT, a TEMP.FIL that cannot be written); the files the run
// opened stay in the RunContext for the caller to close, and the caller
// deletes TEMP.FIL.
void runExecution(run::Run& run);

}  // namespace talverine::gather
