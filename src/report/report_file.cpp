/*
 * Writes the report to the output file, either from lines composed beforehand or from lines made
 * one by one as they are written. Both ways share writeContent, which runs inside writeOutputFile
 * and so writes to a temporary file. A null `made` means that the lines come from the store.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "platform/buffered_writer.hpp"
#include "report/destinations.hpp"
#include "report/line_store.hpp"
#include "report/name_index.hpp"
#include "report/output_file.hpp"
#include "report/report_lines.hpp"
#include "ui/furniture.hpp"

namespace talverine::report {

namespace {

void writeHeading(const run::Run& run, std::string_view title, std::string_view columnHeader,
                  platform::BufferedWriter& out) {
    const std::string_view end = lineEnd(run);
    // Centres the title on 80 columns: 20 characters get 30 blanks. Past 81 characters the column
    // is negative, and it is held at 0 before the cast to an unsigned size.
    const int titleColumn = 40 - static_cast<int>(title.size() / 2);
    out.write(std::string(static_cast<std::size_t>(std::max(titleColumn, 0)), ' '));
    out.write(title);
    out.write(end);
    out.write(std::string(35, ' ') + ui::currentDateText(run.platform.clock));
    out.write(end);
    out.write(end);
    out.write(columnHeader);
    out.write(end);
}

// The report's lines come from the line store, or from `made` as they are
// written.
std::optional<std::string> writeContent(run::Run& run, platform::BufferedWriter& out, const run::SortedEvents& events,
                                        const std::string& columnHeader, LineStore& stored, ReportLineMaker* made) {
    platform::Platform& platform = run.platform;
    const bool plain = run.context.PrintOption == run::kToAsciiFile;
    if (plain) writeHeading(run, events.title, columnHeader, out);

    ui::beginStage(platform, run.context.NormalColors, run.context.AlertColors, ui::stage::PrintingToFile);
    ui::showProgressScale(platform, run.context.ProgressColors);

    const std::int32_t n = events.count;
    LineText line;
    // A failed write ends the loop early without a message from here; writeOutputFile reports it
    // after its flush.
    for (std::int32_t k = 1; k <= n && !out.failed(); ++k) {
        ui::showProgress(platform, k, n);
        if (made != nullptr) {
            out.write(asStoredLine(run, made->line(k)));
        } else {
            out.write(stored.line(k, line));
        }
        out.write(lineEnd(run));
    }
    // Must come before printIndex, as it flushes the last index lines to TV.IDX. After a failed
    // write it is skipped, and the maker's destructor removes the unfinished index.
    if (made != nullptr && !out.failed()) made->finish();
    if (plain && !out.failed() && !printIndex(run, events, stored, out))
        return "Report not written: the index could not be read from " + run.workFile(run::kIndexFileName) + ".";
    return std::nullopt;
}

}  // namespace

void writeReportFile(run::Run& run, const run::SortedEvents& events, ComposedReport& report) {
    writeOutputFile(run, [&](platform::BufferedWriter& out) {
        return writeContent(run, out, events, report.columnHeader, report.lines, nullptr);
    });
}

bool writeReportFileAsMade(run::Run& run, const run::SortedEvents& events) {
    ReportLineMaker maker(run, events);
    // Opened before writeOutputFile, so a work file that fails stops the run before the user is
    // asked anything or a temporary file is made. If the user then declines, the maker goes out of
    // scope unfinished and takes its index file with it.
    maker.open();
    LineStore noLines;
    return writeOutputFile(run, [&](platform::BufferedWriter& out) {
        return writeContent(run, out, events, maker.columnHeader(), noLines, &maker);
    });
}

}  // namespace talverine::report
