#include "report/report_lines.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gather/event_record.hpp"
#include "paf/records.hpp"
#include "platform/buffered_writer.hpp"
#include "report/line_forms.hpp"
#include "report/line_store.hpp"
#include "shell/furniture.hpp"

namespace talverine::report {

namespace {

// TEMP.DAT is read this many records at a time.
constexpr std::int32_t kRecordsPerRead = 1024;

// A text of the database on one line: a carriage return or line feed in a
// damaged name would split the line in the files that hold it.
void keepOnOneLine(std::string& text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
}

// Looks up the names of the people of each event, into the same person or
// couple event after event, so their texts reuse their buffers.
class NameLookup {
public:
    NameLookup(const paf::NameFile& names, const shell::RunContext& context) : names_(names), context_(context) {}

    void birthday(const gather::EventRecord& event, PersonName& person) const {
        named(event.number, event.given1, event.given2, event.given3, event.surname, event.title, person);
        person.hasMarriedSurname = event.sexOrMarriedSurname != 0;
        person.marriedSurname = text(event.sexOrMarriedSurname);
        person.idNumber.assign(event.idNumber.begin(), event.idNumber.end());
        keepOnOneLine(person.idNumber);
    }

    void marriage(const gather::EventRecord& event, Couple& couple) const {
        couple.mrin = event.number;
        couple.divorced = event.divorced();
        spouse(event.husband(), couple.husband);
        spouse(event.wife(), couple.wife);
    }

private:
    // A name number is 16 bits; the same few thousand names come back for
    // event after event, so each is read once a pass.
    const std::string& text(paf::RecordNumber number) const {
        static const std::string kNone;
        if (number <= 0 || number >= kNameNumbers) return kNone;
        const auto at = static_cast<std::size_t>(number);
        if (!known_[at]) {
            texts_[at] = names_.text(number);
            keepOnOneLine(texts_[at]);
            known_[at] = true;
        }
        return texts_[at];
    }

    void named(std::int32_t rin, paf::RecordNumber given1, paf::RecordNumber given2, paf::RecordNumber given3,
               paf::RecordNumber surname, paf::RecordNumber title, PersonName& person) const {
        person.rin = rin;
        person.given[0] = text(given1);
        person.given[1] = text(given2);
        person.given[2] = text(given3);
        person.surname = text(surname);
        person.title = text(title);
    }

    // A spouse is recorded only by a RIN that INDIV2.DAT holds.
    void spouse(paf::RecordNumber rin, std::optional<PersonName>& person) const {
        if (rin < 1 || rin > context_.IndivHeader.highestNumber || !context_.IndivFile) {
            person.reset();
            return;
        }
        const paf::IndividualRecord record = paf::readIndividual(*context_.IndivFile, rin);
        if (!person) person.emplace();
        named(rin, record.given1, record.given2, record.given3, record.surname, record.title, *person);
    }

    static constexpr paf::RecordNumber kNameNumbers = 32768;
    const paf::NameFile& names_;
    const shell::RunContext& context_;
    mutable std::vector<std::string> texts_ = std::vector<std::string>(kNameNumbers);
    mutable std::vector<bool> known_ = std::vector<bool>(kNameNumbers);
};

// Reads the records of TEMP.DAT in order, many at a time.
class EventReader {
public:
    explicit EventReader(const platform::File& file) : file_(file) {}

    // Record k (1-based); nothing when it cannot be read.
    std::optional<gather::EventRecord> record(std::int32_t k, std::int32_t count) {
        if (k < first_ || k >= first_ + loaded_) {
            const std::int32_t records = std::min(kRecordsPerRead, count - k + 1);
            buffer_.resize(static_cast<std::size_t>(records) * gather::kEventRecordSize);
            const std::uint64_t offset = static_cast<std::uint64_t>(k - 1) * gather::kEventRecordSize;
            if (offset + buffer_.size() > file_.size() || !file_.readAt(offset, buffer_)) return std::nullopt;
            first_ = k;
            loaded_ = records;
        }
        const auto at = static_cast<std::size_t>(k - first_) * gather::kEventRecordSize;
        return gather::decodeEvent(
            std::span<const std::byte, gather::kEventRecordSize>(buffer_.data() + at, gather::kEventRecordSize));
    }

private:
    const platform::File& file_;
    std::vector<std::byte> buffer_;
    std::int32_t first_ = 0;
    std::int32_t loaded_ = 0;
};

LineOptions lineOptions(const shell::Run& run) {
    const shell::RunContext& context = run.context;
    LineOptions options;
    options.printOption = context.PrintOption;
    options.identifier = context.Identifier;
    // Marriages have no ID numbers; the menus never leave that choice for
    // them, and MRINs stand in for it.
    if (context.EventKind != shell::kBirthdays && options.identifier == shell::kShowIdNumber)
        options.identifier = shell::kShowRin;
    options.marriedNames = context.MarriedNames != shell::kFalse;
    options.showDivorced = context.ShowDivorced != shell::kFalse;
    options.nameWidth = run.nameWidth;
    options.currentYear = run.platform.clock.now().year;
    return options;
}

// The index file being written by one pass; removed again when the pass
// cannot finish it.
class IndexFileWriter {
public:
    explicit IndexFileWriter(shell::Run& run) : run_(run), path_(run.workFile(shell::kIndexFileName)) {}
    IndexFileWriter(const IndexFileWriter&) = delete;
    IndexFileWriter& operator=(const IndexFileWriter&) = delete;
    ~IndexFileWriter() {
        if (created_ && !finished_) discard();
    }

    bool create() {
        run_.context.IndexFile = run_.platform.disk.create(path_);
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
        run_.platform.disk.remove(path_);
    }

    shell::Run& run_;
    std::string path_;
    std::optional<platform::BufferedWriter> writer_;
    bool created_ = false;
    bool finished_ = false;
};

}  // namespace

bool buildReportLines(shell::Run& run) {
    platform::Platform& platform = run.platform;
    platform::Screen& screen = platform.screen;
    shell::RunContext& context = run.context;
    releaseStore(run);

    shell::beginStage(platform, context, shell::stage::Gathering);

    const ColumnLayout layout = columnLayout(context.EventKind, context.Identifier);
    run.columnHeader = layout.header;
    run.nameWidth = layout.nameWidth;
    const std::int32_t n = run.eventCount;
    createLineStore(run, n);

    const bool withIndex = context.CreateIndex != shell::kFalse;
    IndexFileWriter index(run);
    if (withIndex && !index.create()) {
        shell::showProblem(platform, context, "The index file " + index.path() + " could not be created.");
        return false;
    }
    const auto names = paf::NameFile::open(platform.disk, run.dataDirectory);
    if (!names) {
        shell::showProblem(platform, context, "The names could not be read from " + run.dataDirectory + "NAME2.DAT.");
        return false;
    }
    if (!context.EventFile) {
        shell::showProblem(platform, context, "The sorted events are no longer open.");
        return false;
    }

    shell::showProgressScale(platform, context);
    const NameLookup lookup(*names, context);
    const LineOptions options = lineOptions(run);
    const bool birthdays = context.EventKind == shell::kBirthdays;
    EventReader events(*context.EventFile);
    PersonName person;
    Couple couple;
    EventLines lines;
    for (std::int32_t k = 1; k <= n; ++k) {
        shell::showProgress(platform, k, n);
        const auto event = events.record(k, n);
        if (!event) {
            shell::showProblem(
                platform, context,
                "The sorted events could not be read from " + run.workFile(shell::kSortedEventFile) + ".");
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
    if (withIndex && !index.finish()) {
        shell::showProblem(platform, context,
                           "The index file " + index.path() + " could not be written; the disk may be full.");
        return false;
    }
    shell::setColors(screen, context.NormalColors);
    return true;
}

}  // namespace talverine::report
