#include "report/name_index.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file.hpp"
#include "report/destinations.hpp"
#include "report/line_store.hpp"
#include "run/run_stop.hpp"
#include "store/record_store.hpp"
#include "ui/furniture.hpp"

namespace talverine::report {

namespace {

constexpr std::size_t kReadSize = 64 * 1024;

// The text lines of a file, each ended by CR LF (the last one may lack it):
// read from the file in pieces, or all at hand in memory.
class TextLines {
public:
    explicit TextLines(const platform::ReadOnlyFile& file) : file_(&file) {}
    explicit TextLines(std::span<const std::byte> bytes)
        : held_(reinterpret_cast<const char*>(bytes.data()), bytes.size()), atEnd_(true) {}

    // The next line, held until the call after.
    std::optional<std::string_view> next() {
        for (;;) {
            const auto end = text().find('\n', position_);
            if (end != std::string::npos) return take(end, end + 1);
            if (atEnd_) {
                if (position_ < text().size()) return take(text().size(), text().size());
                return std::nullopt;
            }
            buffer_.erase(0, position_);
            position_ = 0;
            const std::size_t held = buffer_.size();
            buffer_.resize(held + kReadSize);
            const std::size_t got =
                file_->readAt(offset_, std::as_writable_bytes(std::span(buffer_.data() + held, kReadSize)));
            buffer_.resize(held + got);
            offset_ += got;
            atEnd_ = got == 0;
        }
    }

private:
    // What is at hand: the bytes read so far, or all of them in memory.
    std::string_view text() const { return file_ != nullptr ? std::string_view(buffer_) : held_; }

    std::string_view take(std::size_t end, std::size_t next) {
        std::string_view line = text().substr(position_, end - position_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        position_ = next;
        return line;
    }

    const platform::ReadOnlyFile* file_ = nullptr;
    std::string buffer_;
    std::string_view held_;
    std::size_t position_ = 0;
    std::uint64_t offset_ = 0;
    bool atEnd_ = false;
};

// The run's index lines, sorted: in the index store, or, when TV.IDX is in
// memory, where they lie in it.
class IndexLines {
    static constexpr std::size_t kFetchedAhead = 8;

public:
    explicit IndexLines(LineStore stored) : count_(stored.count()), stored_(std::move(stored)) {}
    explicit IndexLines(std::vector<std::string_view> sorted)
        : count_(static_cast<std::int32_t>(sorted.size())), inMemory_(std::move(sorted)) {}

    std::int32_t count() const { return count_; }
    // The lines in the index store; empty when they lie in TV.IDX.
    const LineStore& stored() const { return stored_; }
    // Line k (from 1) without its trailing blanks, read into held from the
    // store.
    std::string_view line(std::int32_t k, LineText& held) const {
        if (inMemory_.empty()) return stored_.line(k, held);
        // Sorted, the lines lie all over TV.IDX: the one a few places on is
        // fetched while this one is copied.
        const auto at = static_cast<std::size_t>(k - 1);
        if (at + kFetchedAhead < inMemory_.size()) __builtin_prefetch(inMemory_[at + kFetchedAhead].data());
        return inMemory_[at];
    }

private:
    std::int32_t count_;
    LineStore stored_;
    std::vector<std::string_view> inMemory_;
};

// The index lines of the run, sorted; nothing when TV.IDX could not be
// read. Lines to be shown on the screen are always in the index store. The
// report's lines are released first: their room goes to the index.
std::optional<IndexLines> loadIndex(run::Run& run, const run::SortedEvents& events, LineStore& reportLines,
                                    bool inStore) {
    const std::int32_t m = run.context.EventKind == run::kBirthdays ? events.count : 2 * events.count;
    reportLines.release();

    // TV.IDX in memory is still open; on disk it was closed once written.
    const std::optional<platform::File>& inMemory = run.context.IndexFile;
    std::optional<platform::ReadOnlyFile> file;
    if (!inMemory || !inMemory->heldBytes()) {
        file = run.platform.disk.openRead(run.workFile(run::kIndexFileName));
        if (!file) return std::nullopt;
    }
    TextLines lines = file ? TextLines(*file) : TextLines(*inMemory->heldBytes());
    // In memory, the lines are sorted where they lie, each as the store
    // would hold it.
    if (!file && !inStore) {
        std::vector<std::string_view> held;
        held.reserve(static_cast<std::size_t>(m));
        for (std::int32_t k = 1; k <= m; ++k) {
            const auto line = lines.next();
            if (!line) return std::nullopt;
            held.push_back(asStoredLine(run, *line));
        }
        if (store::sortPaddedLines(held, lineBytes(run), run.platform.memory)) return IndexLines(std::move(held));
        // Without the memory for that, the store sorts them.
        lines = TextLines(*inMemory->heldBytes());
    }

    LineStore stored(run, m);
    for (std::int32_t k = 1; k <= m; ++k) {
        const auto line = lines.next();
        if (!line) return std::nullopt;
        stored.put(k, *line);
    }

    const store::SortKey wholeLine{0, static_cast<std::uint16_t>(lineBytes(run)), store::kTextKey};
    const std::int16_t answer = run.store.storeSort(stored.handle(), 1, m, wholeLine);
    if (answer < 0) throw run::storeFailed(run::StoreFailure::Operation::Sort, answer, run.context.NormalColors);
    return IndexLines(std::move(stored));
}

// The progress display of the printed or filed index, under the label of
// the output already on screen.
void showIndexProgress(run::Run& run) {
    platform::Screen& screen = run.platform.screen;
    ui::setColors(screen, run.context.NormalColors);
    screen.writeAt(25, 1, std::string(platform::kScreenCols, ' '));
    ui::showProgressScale(run.platform, run.context.ProgressColors);
}

bool indexWanted(run::Run& run) {
    run.platform.screen.locate(23, 1);
    return run.context.CreateIndex != run::kFalse;
}

}  // namespace

bool printIndex(run::Run& run, const run::SortedEvents& events, LineStore& reportLines) {
    if (!indexWanted(run)) return true;
    const auto index = loadIndex(run, events, reportLines, true);
    if (!index) return false;
    showLines(run, kScreenIndexHeading, index->stored());
    return true;
}

bool printIndex(run::Run& run, const run::SortedEvents& events, LineStore& reportLines, PrinterStream& printer) {
    if (!indexWanted(run)) return true;
    const auto index = loadIndex(run, events, reportLines, false);
    if (!index) return false;
    const std::int32_t m = index->count();
    const run::RunContext& context = run.context;
    const bool compressed = context.Compressed != run::kFalse;
    const std::string date = ui::currentDateText(run.platform.clock);
    const std::string margin(static_cast<std::size_t>(std::max<int>(context.LeftMargin, 0)), ' ');

    std::int32_t counter = 6;
    printer.endLine();
    printer.endLine();
    printer.tab(compressed ? 65 : 38);
    printer.put("Index");
    printer.endLine();
    printer.tab(compressed ? 62 : 35);
    printer.put(date);
    printer.endLine();
    printer.endLine();
    printer.endLine();

    showIndexProgress(run);
    LineText line;
    for (std::int32_t k = 1; k <= m && !printer.failed(); ++k) {
        ui::showProgress(run.platform, k, m);
        printer.put(margin);
        printer.put(index->line(k, line));
        printer.endLine();
        if (++counter == context.PrinterPageLines) {
            printer.put(std::string(1, printer_byte::FormFeed));
            for (int i = 0; i < 5; ++i) printer.endLine();
            counter = 6;
        }
    }
    printer.put(std::string(1, printer_byte::FormFeed));
    return true;
}

bool printIndex(run::Run& run, const run::SortedEvents& events, LineStore& reportLines,
                platform::BufferedWriter& file) {
    if (!indexWanted(run)) return true;
    const auto index = loadIndex(run, events, reportLines, false);
    if (!index) return false;
    showIndexProgress(run);
    LineText line;
    for (std::int32_t k = 1; k <= index->count() && !file.failed(); ++k) {
        ui::showProgress(run.platform, k, index->count());
        file.write(index->line(k, line));
        file.write(lineEnd(run));
    }
    return true;
}

}  // namespace talverine::report
