#pragma once
// Identify Starting Individual: the person whose ancestors or descendants a
// run is limited to, named by a confirmed RIN or found through the
// Individual Search form.

#include "paf/records.hpp"
#include "run/run.hpp"

namespace talverine::search {

// The chosen RIN (1 to IndivHeader.highestNumber), or 0 when the user
// returns to the main menu. Needs IndivFile open and IndivHeader read.
// `record` holds the last individual read when it returns.
paf::RecordNumber identifyStartingIndividual(run::Run& run, paf::IndividualRecord& record);

}  // namespace talverine::search
