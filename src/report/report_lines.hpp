#pragma once
// Report line composition: one line of at most 120 characters per event of
// TEMP.DAT, kept in the line store, and the raw name index in TV.IDX.

#include "run/run.hpp"

namespace talverine::report {

// Releases the store the last stage left (run.handle), builds the line
// store in its place (run.handle), and sets run.columnHeader and
// run.nameWidth. Writes TV.IDX when an index is wanted. False when a file
// could not be written (the user was told); the Run Again menu follows.
// A store that cannot be created ends the program after its message.
bool buildReportLines(run::Run& run);

}  // namespace talverine::report
