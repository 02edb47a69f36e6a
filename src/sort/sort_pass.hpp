#pragma once
// The sort pass: the events of TEMP.FIL into calendar order in TEMP.DAT.

#include "paf/records.hpp"
#include "run/run.hpp"

namespace talverine::sort {

// Continue: TEMP.FIL is closed and deleted, EventFile is the open TEMP.DAT
// with run.eventCount records in calendar order, and run.handle is the
// sort store (report composition releases it).
// BackToMenu: too little memory (the low-memory message was shown) or a
// work file that could not be written (told to the user); the caller
// closes the files and deletes the work files.
// A store that cannot be created or a sort that fails ends the program
// (platform::ProgramEnd) after its message.
run::StageEnd sortEvents(run::Run& run);

// The surname name number of the husband in the latest-dated marriage of
// the woman `rin`, or 0.
paf::RecordNumber marriedSurname(const run::RunContext& context, paf::RecordNumber rin);

}  // namespace talverine::sort
