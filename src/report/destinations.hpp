#pragma once
// The destinations of a report: the paged screen viewer, the printer and
// the three file forms; the name index follows where it belongs.

#include <cstdint>
#include <string_view>

#include "report/line_store.hpp"
#include "report/report_lines.hpp"
#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::report {

// Sends the lines of the line store to the destination of PrintOption,
// with the name index where it follows. A destination that cannot be
// reached or written throws run::RunStop; either way the Run Again menu
// follows.
void sendReport(run::Run& run, const run::SortedEvents& events, ComposedReport& report);

// The paged viewer over the lines, with `heading` on row 1; returns when
// Esc is pressed.
void showLines(run::Run& run, std::string_view heading, const LineStore& lines);

// The report, and its index, as one printed output.
void printReport(run::Run& run, const run::SortedEvents& events, ComposedReport& report);

// The report in the file OutputFile, in the form of PrintOption (3 plain
// ASCII with its heading and index, 4 comma-quote, 5 calendar import). The
// file is written under a temporary name beside it and takes its name only
// when complete, so a failed write leaves no half file and an earlier file
// of that name whole. A name that stands for a file of the database or of
// the run is refused, and a file the user declined to overwrite is asked
// about again.
void writeReportFile(run::Run& run, const run::SortedEvents& events, ComposedReport& report);
// The same file with each line composed as it is written, for a run that
// shows its lines nowhere else: no line store holds them on the way (the
// index, when wanted, is sorted in one as ever). Builds what
// buildReportLines would, TV.IDX included; false when the user declined
// to overwrite the file.
bool writeReportFileAsMade(run::Run& run, const run::SortedEvents& events);

}  // namespace talverine::report
