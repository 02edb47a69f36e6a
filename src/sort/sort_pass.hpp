#pragma once
// The sort pass: the events of TEMP.FIL into calendar order in TEMP.DAT.

#include "paf/records.hpp"
#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::sort {

// The gathered events of TEMP.FIL into calendar order, each with the
// married surname put in where it is wanted. Afterwards TEMP.FIL is closed
// and deleted, and EventFile is the open TEMP.DAT.
// Throws run::RunStop: too little memory, a work file that could not be
// read or written, or a record store that could not be created or sort
// (which ends the program); the caller closes the files and deletes the
// work files.
run::SortedEvents sortEvents(run::Run& run, const run::GatheredEvents& gathered);

// The surname name number of the husband in the latest-dated marriage of
// the woman `rin`, or 0.
paf::RecordNumber marriedSurname(const run::RunContext& context, paf::RecordNumber rin);

}  // namespace talverine::sort
