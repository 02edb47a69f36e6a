#include "report/destinations.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "report/line_store.hpp"
#include "report/name_index.hpp"
#include "report/printer_stream.hpp"
#include "run/run_stop.hpp"
#include "ui/furniture.hpp"

namespace talverine::report {

namespace {

constexpr int kNormalWidth = 80;
constexpr int kCompressedWidth = 137;

std::string withProblem(std::string message, const std::string& problem) {
    if (!problem.empty()) message += ": " + problem;
    return message + ".";
}

[[noreturn]] void indexUnreadable(const run::Run& run) {
    throw run::dataProblem({"The index could not be read from " + run.workFile(run::kIndexFileName) + "."});
}

// One printed output: ended exactly once, also when the program ends in
// the middle of it.
class PrintJob {
public:
    explicit PrintJob(platform::Printer& printer) : printer_(printer) {}
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    ~PrintJob() {
        if (!ended_) printer_.end();
    }

    bool end() {
        ended_ = true;
        return printer_.end();
    }

private:
    platform::Printer& printer_;
    bool ended_ = false;
};

// The event title of a page heading; the first page of compressed print
// starts with the byte that turns compressed print on, which takes the
// first column.
void printTitle(PrinterStream& out, std::string_view title, int column, bool switchOn) {
    if (switchOn) out.put(std::string(1, printer_byte::CompressedOn));
    out.tab(column);
    out.put(title);
    out.endLine();
}

// Sends the report and its index; false when the index could not be read.
bool printLines(run::Run& run, const run::SortedEvents& events, ComposedReport& report, PrinterStream& out) {
    const run::RunContext& context = run.context;
    const bool compressed = context.Compressed != run::kFalse;
    const int halfTitle = static_cast<int>(events.title.size() / 2);
    const int titleColumn = compressed ? 67 - halfTitle : 40 - halfTitle;
    const std::string margin(static_cast<std::size_t>(std::max<int>(context.LeftMargin, 0)), ' ');
    const std::string header = margin + report.columnHeader;

    out.endLine();
    out.endLine();
    out.setWidth(compressed ? kCompressedWidth : kNormalWidth);
    printTitle(out, events.title, titleColumn, compressed);
    out.tab(compressed ? 62 : 35);
    out.put(ui::currentDateText(run.platform.clock));
    out.endLine();
    out.endLine();
    out.put(header);
    out.endLine();

    std::int32_t counter = 6;
    const std::int32_t n = events.count;
    LineText line;
    for (std::int32_t k = 1; k <= n && !out.failed(); ++k) {
        ui::showProgress(run.platform, k, n);
        out.put(margin);
        out.put(report.lines.line(k, line));
        out.endLine();
        if (++counter == context.PrinterPageLines) {
            out.put(std::string(1, printer_byte::FormFeed));
            out.endLine();
            printTitle(out, events.title, titleColumn, false);
            out.endLine();
            out.endLine();
            out.put(header);
            out.endLine();
            counter = 6;
        }
    }
    out.put(std::string(1, printer_byte::FormFeed));
    // The report goes out whole before the index is built.
    out.flush();
    const bool indexRead = out.failed() || printIndex(run, events, report.lines, out);
    out.put(std::string(1, printer_byte::CompressedOff));
    out.flush();
    return indexRead;
}

// A printer that appends to a file must not append to the database or to
// a work file of the run, whatever links lead there.
bool printsOverRunFile(const run::Run& run) {
    const std::filesystem::path file = run.platform.printer.file();
    if (file.empty()) return false;
    const std::vector<std::string> files = run.filesNotToOverwrite();
    return std::any_of(files.begin(), files.end(),
                       [&](const std::string& name) { return run.platform.disk.writesReach(file, name); });
}

}  // namespace

void printReport(run::Run& run, const run::SortedEvents& events, ComposedReport& report) {
    platform::Platform& platform = run.platform;
    platform::Printer& printer = platform.printer;
    if (printsOverRunFile(run)) {
        const std::string file = printer.file().string();
        throw run::dataProblem({"Not printed: " + platform::fromUtf8(file).value_or(file) + " is a PAF or work file."});
    }
    if (!printer.begin()) {
        const std::string problem = printer.problem();
        printer.end();
        throw run::dataProblem({withProblem("The printer could not be reached", problem)});
    }

    PrintJob job(printer);
    ui::beginStage(platform, run.context.NormalColors, run.context.AlertColors, ui::stage::Printing);
    ui::showProgressScale(platform, run.context.ProgressColors);
    // The printer may keep the program waiting: the label is seen first.
    platform.display.present();

    PrinterStream out(printer);
    const bool indexRead = printLines(run, events, report, out);
    // Asked only once the job has ended: a command that stopped reading
    // gives its own reason with its status, not the broken pipe it left.
    const bool ended = job.end();
    if (printer.cancelled()) throw run::dataProblem({"Printing was cancelled."});
    if (out.failed() || !ended) throw run::dataProblem({withProblem("Printing failed", printer.problem())});
    if (!indexRead) indexUnreadable(run);
}

void sendReport(run::Run& run, const run::SortedEvents& events, ComposedReport& report) {
    switch (run.context.PrintOption) {
        case run::kToPrinter: printReport(run, events, report); break;
        case run::kToAsciiFile:
        case run::kToCommaQuoteFile:
        case run::kToCalendarFile: writeReportFile(run, events, report); break;
        default:
            showLines(run, report.columnHeader, report.lines);
            if (!printIndex(run, events, report.lines)) indexUnreadable(run);
            break;
    }
    ui::setColors(run.platform.screen, run.context.NormalColors);
}

}  // namespace talverine::report
