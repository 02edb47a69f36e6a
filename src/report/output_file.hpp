#pragma once
// A report file written safely: under a temporary name beside it, taking
// its own name only when complete, and never over a file of the database
// or of the run.

#include <functional>
#include <optional>
#include <string>

#include "platform/buffered_writer.hpp"
#include "run/run.hpp"

namespace talverine::report {

// Writes what the file holds. Gives the message that tells why the report
// is not written when something it reads fails, else nothing; a write that
// fails shows in the writer.
using FileContent = std::function<std::optional<std::string>(platform::BufferedWriter& out)>;

// Writes the file OutputFile with `content`. A failed write leaves no half
// file and an earlier file of that name whole. A name that stands for a
// file of the database or of the run, or for a device, is refused, and a
// file the user declined to overwrite is asked about again. True when the
// file was written, false when the user declined; a file that cannot be
// written throws run::RunStop.
bool writeOutputFile(run::Run& run, const FileContent& content);

}  // namespace talverine::report
