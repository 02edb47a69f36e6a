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

void writeHeading(const run::Run& run, platform::BufferedWriter& out) {
    const std::string_view end = lineEnd(run);
    const int titleColumn = 40 - static_cast<int>(run.eventTitle.size() / 2);
    out.write(std::string(static_cast<std::size_t>(std::max(titleColumn, 0)), ' ') + run.eventTitle);
    out.write(end);
    out.write(std::string(35, ' ') + ui::currentDateText(run.platform.clock));
    out.write(end);
    out.write(end);
    out.write(run.columnHeader);
    out.write(end);
}

// The report's lines come from the line store, or from `made` as they are
// written.
std::optional<std::string> writeContent(run::Run& run, platform::BufferedWriter& out, ReportLineMaker* made) {
    platform::Platform& platform = run.platform;
    const bool plain = run.context.PrintOption == run::kToAsciiFile;
    if (plain) writeHeading(run, out);

    ui::beginStage(platform, run.context, ui::stage::PrintingToFile);
    ui::showProgressScale(platform, run.context);

    const std::int32_t n = run.eventCount;
    LineText line;
    for (std::int32_t k = 1; k <= n && !out.failed(); ++k) {
        ui::showProgress(platform, k, n);
        if (made != nullptr) {
            out.write(asStoredLine(run, made->line(k)));
        } else {
            out.write(lineAt(run, k, line));
        }
        out.write(lineEnd(run));
    }
    if (made != nullptr && !out.failed()) made->finish();
    if (plain && !out.failed() && !printIndex(run, out))
        return "Report not written: the index could not be read from " + run.workFile(run::kIndexFileName) + ".";
    return std::nullopt;
}

}  // namespace

void writeReportFile(run::Run& run) {
    writeOutputFile(run, [&](platform::BufferedWriter& out) { return writeContent(run, out, nullptr); });
}

bool writeReportFileAsMade(run::Run& run) {
    releaseStore(run);
    ReportLineMaker maker(run);
    maker.open();
    return writeOutputFile(run, [&](platform::BufferedWriter& out) { return writeContent(run, out, &maker); });
}

}  // namespace talverine::report
