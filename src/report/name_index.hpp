#pragma once
// The alphabetical name index that follows the report when CreateIndex is
// on: the lines of TV.IDX, sorted as text without regard to letter case,
// sent to the report's destination.

#include <cstdint>
#include <string_view>

#include "platform/buffered_writer.hpp"
#include "report/line_store.hpp"
#include "report/printer_stream.hpp"
#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::report {

inline constexpr std::string_view kScreenIndexHeading = "Index (LAST NAME, Given names)";

// Each puts the cursor at row 23, column 1 and does nothing more when
// CreateIndex is off. Otherwise it releases the report's lines, loads the
// index lines of the sorted events from TV.IDX into an index store and
// sorts them, then shows the index in the viewer, prints it, or appends it
// to the plain ASCII report file. False when TV.IDX could not be read
// back; nothing of the index went out then. A printer or file that fails
// shows in its own state. A store that cannot be created or sorted throws
// run::RunStop (the end of the program).
bool printIndex(run::Run& run, const run::SortedEvents& events, LineStore& reportLines);
bool printIndex(run::Run& run, const run::SortedEvents& events, LineStore& reportLines, PrinterStream& printer);
bool printIndex(run::Run& run, const run::SortedEvents& events, LineStore& reportLines,
                platform::BufferedWriter& file);

}  // namespace talverine::report
