/*
 * Turns each sorted event into a report line and, when an index is wanted, into index lines for
 * TV.IDX in the same pass. ReportLineMaker does the work in a fixed order: open(), line(k) from 1
 * upwards, then finish(). IndexFileWriter owns the index file's fate, and a maker destroyed before
 * a successful finish() removes what it began. buildReportLines runs the whole sequence into a
 * line store; a caller can also drive the maker itself and use each line as it comes.
 */
#include "report/report_lines.hpp"

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/buffered_writer.hpp"
#include "report/event_source.hpp"
#include "report/line_forms.hpp"
#include "report/line_store.hpp"
#include "run/run_stop.hpp"
#include "run/work_files.hpp"
#include "ui/furniture.hpp"

namespace talverine::report {

namespace {

LineOptions lineOptions(const run::Run& run, int nameWidth) {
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
    options.nameWidth = nameWidth;
    options.currentYear = run.platform.clock.now().year;
    options.unicode = run.unicodeText;
    return options;
}

// The index file being written by one pass; removed again when the pass
// cannot finish it.
class IndexFileWriter {
public:
    IndexFileWriter(run::Run& run, std::int32_t eventCount)
        : run_(run), eventCount_(eventCount), path_(run.workFile(run::kIndexFileName)) {}
    IndexFileWriter(const IndexFileWriter&) = delete;
    IndexFileWriter& operator=(const IndexFileWriter&) = delete;
    // Covers every early way out, such as an exception between create() and finish(). When no
    // index was created nothing is removed.
    ~IndexFileWriter() {
        if (created_ && !finished_) discard();
    }

    void create() {
        run_.context.IndexFile = run::openWorkFileOrStop(run_, run::kIndexFileName, true);
        // In memory, room for lines of a full name each, so that the file
        // seldom grows by copies of itself.
        constexpr std::size_t kRoomPerLine = 64;
        // A marriage is given room for two lines, one for each partner, and a birthday for one:
        // 500 marriages reserve 500 * 2 * 64 = 64000 bytes.
        const auto lines = static_cast<std::size_t>(eventCount_) * (run_.context.EventKind == run::kBirthdays ? 1 : 2);
        run_.context.IndexFile->reserve(lines * kRoomPerLine);
        created_ = true;
        // The writer works on the File held in the run's context, so it has to be dropped before
        // that file is closed or reset.
        writer_.emplace(*run_.context.IndexFile);
    }

    void write(std::span<const std::string> lines) {
        for (const auto& line : lines) {
            writer_->write(line);
            writer_->write("\r\n");
        }
    }

    // A file in memory stays open, as its bytes are all there is of it.
    bool finish() {
        const bool flushed = writer_->flush();
        writer_.reset();
        std::optional<platform::File>& file = run_.context.IndexFile;
        // A file with held bytes counts as closed while it stays open; any other is closed here,
        // and its result matters, since a close can fail too.
        const bool closed = file->heldBytes() || file->close();
        if (!file->heldBytes()) file.reset();
        // Stays false when either step failed, so the destructor then removes the incomplete file.
        finished_ = flushed && closed;
        return finished_;
    }

    const std::string& path() const { return path_; }

private:
    void discard() {
        // Writer first, then the file it writes to, then the name: the file is no longer open when
        // it is removed.
        writer_.reset();
        run_.context.IndexFile.reset();
        run_.removeWorkFile(run::kIndexFileName);
    }

    run::Run& run_;
    std::int32_t eventCount_;
    std::string path_;
    std::optional<platform::BufferedWriter> writer_;
    bool created_ = false;
    bool finished_ = false;
};

}  // namespace

struct ReportLineMaker::Parts {
    Parts(run::Run& run, std::int32_t eventCount) : index(run, eventCount) {}

    IndexFileWriter index;
    std::optional<paf::NameFile> names;
    // Built on names, and so declared after it: members are destroyed in reverse order, the lookup
    // before the names.
    std::optional<NameLookup> lookup;
    std::optional<EventReader> events;
    LineOptions options;
    int nameWidth = 0;
    PersonName person;
    Couple couple;
    EventLines lines;
};

// Opens no file, so the column header can be had before open(). The events are kept by reference
// and must outlive the maker.
ReportLineMaker::ReportLineMaker(run::Run& run, const run::SortedEvents& events)
    : run_(run), events_(events), parts_(std::make_unique<Parts>(run, events.count)) {
    const ColumnLayout layout = columnLayout(run.context.EventKind, run.context.Identifier);
    columnHeader_ = layout.header;
    parts_->nameWidth = layout.nameWidth;
}

// Defined here, where Parts is complete, because unique_ptr needs the whole type to delete it.
ReportLineMaker::~ReportLineMaker() = default;

void ReportLineMaker::open() {
    run::RunContext& context = run_.context;
    withIndex_ = context.CreateIndex != run::kFalse;
    if (withIndex_) parts_->index.create();
    parts_->names = openNames(run_);
    // Comes before the reader below, which dereferences EventFile.
    requireSortedEvents(run_);
    parts_->lookup.emplace(*parts_->names, context, run_.unicodeText);
    parts_->events.emplace(*context.EventFile);
    parts_->options = lineOptions(run_, parts_->nameWidth);
}

std::string_view ReportLineMaker::line(std::int32_t k) {
    Parts& parts = *parts_;
    // No record for k, whether unreadable or out of range, stops the run rather than leaving a gap
    // in the report.
    const auto event = parts.events->record(k, events_.count);
    if (!event) throw run::dataProblem({eventsUnreadableMessage(run_)});
    if (run_.context.EventKind == run::kBirthdays) {
        parts.lookup->birthday(*event, parts.person);
        composeEventLines(event->eventKey, parts.person, parts.options, withIndex_, parts.lines);
    } else {
        parts.lookup->marriage(*event, parts.couple);
        composeEventLines(event->eventKey, parts.couple, parts.options, withIndex_, parts.lines);
    }
    if (withIndex_) parts.index.write(parts.lines.indexLines());
    // A view into parts.lines, which the next call overwrites; a caller uses or stores it before
    // asking for another.
    return parts.lines.report;
}

void ReportLineMaker::finish() {
    // Unread names are checked once, after all lines, and before the index is finished: a throw
    // here leaves the index unfinished, so it is removed.
    if (auto unread = namesUnreadMessage(run_, *parts_->names)) throw run::dataProblem({std::move(*unread)});
    if (withIndex_ && !parts_->index.finish())
        throw run::dataProblem(
            {"The index file " + parts_->index.path() + " could not be written; the disk may be full."});
    // A run with its work files in memory makes one output, and its events
    // are done with once their lines are: their room goes to the index.
    if (run_.workFilesInMemory) run_.context.EventFile.reset();
}

ComposedReport buildReportLines(run::Run& run, const run::SortedEvents& events) {
    platform::Platform& platform = run.platform;
    run::RunContext& context = run.context;

    ui::beginStage(platform, context.NormalColors, context.AlertColors, ui::stage::Gathering);
    ReportLineMaker maker(run, events);
    const std::int32_t n = events.count;
    // The store is made before open(), so a store that cannot be created stops the work before
    // TV.IDX is begun.
    ComposedReport report{LineStore(run, n), maker.columnHeader()};
    maker.open();

    ui::showProgressScale(platform, context.ProgressColors);
    for (std::int32_t k = 1; k <= n; ++k) {
        ui::showProgress(platform, k, n);
        report.lines.put(k, maker.line(k));
    }
    maker.finish();
    ui::setColors(platform.screen, context.NormalColors);
    return report;
}

}  // namespace talverine::report
