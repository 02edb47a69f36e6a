#pragma once
// The alphabetical name index that follows the report when CreateIndex is
// on: the lines of TV.IDX, sorted as text without regard to letter case,
// sent to the report's destination.

#include <cstdint>
#include <string_view>

#include "platform/buffered_writer.hpp"
#include "report/printer_stream.hpp"
#include "run/run.hpp"

namespace talverine::report {

inline constexpr std::string_view kScreenIndexHeading = "Index (LAST NAME, Given names)";

// Each puts the cursor at row 23, column 1 and does nothing more when
// CreateIndex is off. Otherwise it releases the line store, loads TV.IDX
// into the index store (run.handle) and sorts it, then shows the index in
// the viewer, prints it, or appends it to the plain ASCII report file.
// False when TV.IDX could not be read back; nothing of the index went out
// then. A printer or file that fails shows in its own state. A store that
// cannot be created or sorted ends the program after its message.
bool printIndex(run::Run& run);
bool printIndex(run::Run& run, PrinterStream& printer);
bool printIndex(run::Run& run, platform::BufferedWriter& file);

}  // namespace talverine::report
