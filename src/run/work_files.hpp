#pragma once
// The run's work files (TEMP.FIL, TEMP.DAT, TV.IDX) as the stages open
// them, and what is told when one fails.

#include <string_view>

#include "platform/file.hpp"
#include "run/run.hpp"
#include "run/run_stop.hpp"

namespace talverine::run {

// What went wrong with a work file of the run.
enum class WorkFileProblem { CannotCreate, CannotWrite, CannotRead };

// The problem told in a whole-screen message that names the file and the
// folder it is in.
RunStop workFileStop(const Run& run, std::string_view fileName, WorkFileProblem problem);

// Opens the run's work file `fileName` (see Run::openWorkFile). Throws
// RunStop when it cannot be created, or something that is not a file of
// the run stands in its place.
platform::File openWorkFileOrStop(Run& run, std::string_view fileName, bool empty);

}  // namespace talverine::run
