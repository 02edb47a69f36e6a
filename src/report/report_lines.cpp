#include "report/report_lines.hpp"

#include <optional>
#include <span>
#include <string>

#include "gather/execution.hpp"
#include "platform/buffered_writer.hpp"
#include "report/event_source.hpp"
#include "report/line_forms.hpp"
#include "report/line_store.hpp"
#include "ui/furniture.hpp"

namespace talverine::report {

namespace {

LineOptions lineOptions(const run::Run& run) {
    const run::RunContext& context = run.context;
    LineOptions options;
    options.printOption = context.PrintOption;
    options.identifier = context.Identifier;
    // Marriages have no ID numbers; the menus never leave that choice for
    // them, and MRINs stand in for it.
    if (context.EventKind != run::kBirthdays && options.identifier == run::kShowIdNumber)
        options.identifier = run::kShowRin;
    options.marriedNames = context.MarriedNames != run::kFalse;
    options.showDivorced = context.ShowDivorced != run::kFalse;
    options.nameWidth = run.nameWidth;
    options.currentYear = run.platform.clock.now().year;
    options.unicode = run.unicodeText;
    return options;
}

// The index file being written by one pass; removed again when the pass
// cannot finish it.
class IndexFileWriter {
public:
    explicit IndexFileWriter(run::Run& run) : run_(run), path_(run.workFile(run::kIndexFileName)) {}
    IndexFileWriter(const IndexFileWriter&) = delete;
    IndexFileWriter& operator=(const IndexFileWriter&) = delete;
    ~IndexFileWriter() {
        if (created_ && !finished_) discard();
    }

    // False once the user has been told why not.
    bool create() {
        run_.context.IndexFile = gather::openWorkFile(run_, run::kIndexFileName, true);
        if (!run_.context.IndexFile) return false;
        created_ = true;
        writer_.emplace(*run_.context.IndexFile);
        return true;
    }

    void write(std::span<const std::string> lines) {
        for (const auto& line : lines) {
            writer_->write(line);
            writer_->write("\r\n");
        }
    }

    bool finish() {
        const bool flushed = writer_->flush();
        writer_.reset();
        const bool closed = run_.context.IndexFile->close();
        run_.context.IndexFile.reset();
        finished_ = flushed && closed;
        return finished_;
    }

    const std::string& path() const { return path_; }

private:
    void discard() {
        writer_.reset();
        run_.context.IndexFile.reset();
        run_.removeWorkFile(run::kIndexFileName);
    }

    run::Run& run_;
    std::string path_;
    std::optional<platform::BufferedWriter> writer_;
    bool created_ = false;
    bool finished_ = false;
};

}  // namespace

bool buildReportLines(run::Run& run) {
    platform::Platform& platform = run.platform;
    platform::Screen& screen = platform.screen;
    run::RunContext& context = run.context;
    releaseStore(run);

    ui::beginStage(platform, context, ui::stage::Gathering);

    const ColumnLayout layout = columnLayout(context.EventKind, context.Identifier);
    run.columnHeader = layout.header;
    run.nameWidth = layout.nameWidth;
    const std::int32_t n = run.eventCount;
    createLineStore(run, n);

    const bool withIndex = context.CreateIndex != run::kFalse;
    IndexFileWriter index(run);
    if (withIndex && !index.create()) return false;
    const auto names = openNames(run);
    if (!names) return false;
    if (!sortedEventsOpen(run)) return false;

    ui::showProgressScale(platform, context);
    const NameLookup lookup(*names, context, run.unicodeText);
    const LineOptions options = lineOptions(run);
    const bool birthdays = context.EventKind == run::kBirthdays;
    EventReader events(*context.EventFile);
    PersonName person;
    Couple couple;
    EventLines lines;
    for (std::int32_t k = 1; k <= n; ++k) {
        ui::showProgress(platform, k, n);
        const auto event = events.record(k, n);
        if (!event) {
            ui::showProblem(platform, context, eventsUnreadableMessage(run));
            return false;
        }
        if (birthdays) {
            lookup.birthday(*event, person);
            composeEventLines(event->eventKey, person, options, withIndex, lines);
        } else {
            lookup.marriage(*event, couple);
            composeEventLines(event->eventKey, couple, options, withIndex, lines);
        }
        putLine(run, k, lines.report);
        if (withIndex) index.write(lines.indexLines());
    }
    if (const auto unread = namesUnreadMessage(run, *names)) {
        ui::showProblem(platform, context, *unread);
        return false;
    }
    if (withIndex && !index.finish()) {
        ui::showProblem(platform, context,
                           "The index file " + index.path() + " could not be written; the disk may be full.");
        return false;
    }
    ui::setColors(screen, context.NormalColors);
    return true;
}

}  // namespace talverine::report
