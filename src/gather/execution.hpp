#pragma once
// The execution driver: the first half of a run, from the header numbers
// to the last event written to the event work file.

#include <optional>
#include <string_view>

#include "run/run.hpp"

namespace talverine::gather {

// Reads the headers, makes the mark array, opens INDIV2.DAT and MARR2.DAT
// (IndivFile, MarrFile) and TEMP.FIL (EventFile), and finds and qualifies
// the candidates of the run's scope: the whole database, or the ancestors
// or descendants of a starting individual the user chooses first.
// Continue: run.eventCount (at least 1) events are in TEMP.FIL, still open
// on EventFile, and run.eventTitle is set.
// BackToMenu: no starting individual was chosen, no events were found, or a
// problem was told to the user (a missing or damaged INDIV2.DAT or
// MARR2.DAT, a TEMP.FIL that cannot be written); the files the run opened
// stay in the RunContext for the caller to close, and the caller deletes
// TEMP.FIL.
run::StageEnd runExecution(run::Run& run);

// What went wrong with a work file of the run (TEMP.FIL, TEMP.DAT) in the
// data directory.
enum class WorkFileProblem { CannotCreate, CannotWrite, CannotRead };

// Tells the user in a whole-screen message, naming the file and the data
// directory, and waits for a key.
void showWorkFileProblem(run::Run& run, std::string_view fileName, WorkFileProblem problem);

// Opens the run's work file `fileName` (see run::Run::openWorkFile);
// nothing once the user has been told why it cannot be: it cannot be
// created, or something that is not a file of the run stands in its place.
std::optional<platform::File> openWorkFile(run::Run& run, std::string_view fileName, bool empty);

}  // namespace talverine::gather
