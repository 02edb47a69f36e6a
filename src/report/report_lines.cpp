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

    void create() {
        run_.context.IndexFile = run::openWorkFileOrStop(run_, run::kIndexFileName, true);
        // In memory, room for lines of a full name each, so that the file
        // seldom grows by copies of itself.
        constexpr std::size_t kRoomPerLine = 64;
        const auto lines = static_cast<std::size_t>(run_.eventCount) * (run_.context.EventKind == run::kBirthdays ? 1 : 2);
        run_.context.IndexFile->reserve(lines * kRoomPerLine);
        created_ = true;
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
        const bool closed = file->heldBytes() || file->close();
        if (!file->heldBytes()) file.reset();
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

struct ReportLineMaker::Parts {
    explicit Parts(run::Run& run) : index(run) {}

    IndexFileWriter index;
    std::optional<paf::NameFile> names;
    std::optional<NameLookup> lookup;
    std::optional<EventReader> events;
    LineOptions options;
    PersonName person;
    Couple couple;
    EventLines lines;
};

ReportLineMaker::ReportLineMaker(run::Run& run) : run_(run), parts_(std::make_unique<Parts>(run)) {
    const ColumnLayout layout = columnLayout(run.context.EventKind, run.context.Identifier);
    run.columnHeader = layout.header;
    run.nameWidth = layout.nameWidth;
}

ReportLineMaker::~ReportLineMaker() = default;

void ReportLineMaker::open() {
    run::RunContext& context = run_.context;
    withIndex_ = context.CreateIndex != run::kFalse;
    if (withIndex_) parts_->index.create();
    parts_->names = openNames(run_);
    requireSortedEvents(run_);
    parts_->lookup.emplace(*parts_->names, context, run_.unicodeText);
    parts_->events.emplace(*context.EventFile);
    parts_->options = lineOptions(run_);
}

std::string_view ReportLineMaker::line(std::int32_t k) {
    Parts& parts = *parts_;
    const auto event = parts.events->record(k, run_.eventCount);
    if (!event) throw run::dataProblem({eventsUnreadableMessage(run_)});
    if (run_.context.EventKind == run::kBirthdays) {
        parts.lookup->birthday(*event, parts.person);
        composeEventLines(event->eventKey, parts.person, parts.options, withIndex_, parts.lines);
    } else {
        parts.lookup->marriage(*event, parts.couple);
        composeEventLines(event->eventKey, parts.couple, parts.options, withIndex_, parts.lines);
    }
    if (withIndex_) parts.index.write(parts.lines.indexLines());
    return parts.lines.report;
}

void ReportLineMaker::finish() {
    if (auto unread = namesUnreadMessage(run_, *parts_->names)) throw run::dataProblem({std::move(*unread)});
    if (withIndex_ && !parts_->index.finish())
        throw run::dataProblem(
            {"The index file " + parts_->index.path() + " could not be written; the disk may be full."});
    // A run with its work files in memory makes one output, and its events
    // are done with once their lines are: their room goes to the index.
    if (run_.workFilesInMemory) run_.context.EventFile.reset();
}

void buildReportLines(run::Run& run) {
    platform::Platform& platform = run.platform;
    run::RunContext& context = run.context;
    releaseStore(run);

    ui::beginStage(platform, context, ui::stage::Gathering);
    ReportLineMaker maker(run);
    const std::int32_t n = run.eventCount;
    createLineStore(run, n);
    maker.open();

    ui::showProgressScale(platform, context);
    for (std::int32_t k = 1; k <= n; ++k) {
        ui::showProgress(platform, k, n);
        putLine(run, k, maker.line(k));
    }
    maker.finish();
    ui::setColors(platform.screen, context.NormalColors);
}

}  // namespace talverine::report
