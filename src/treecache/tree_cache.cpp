#include "treecache/tree_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

#include "gedcom/converter.hpp"
#include "platform/ascii.hpp"
#include "run/run.hpp"
#include "treecache/file_stamp.hpp"

namespace talverine::treecache {

namespace {

namespace fs = std::filesystem;

// The file in each entry that says what it was made from.
constexpr std::string_view kSourceFile = "SOURCE";
constexpr std::string_view kSourceHeading = "talverine tree cache";
constexpr std::string_view kNewPrefix = ".new-";
// A folder being made that is older than this was left by a run that
// ended halfway.
constexpr auto kAbandoned = std::chrono::hours(24);
constexpr auto kProgressDelay = std::chrono::milliseconds(500);

// What an entry was made from: the file, as it was then, by this version.
struct Source {
    std::string version;
    FileStamp stamp;
    std::string path;
};

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The entry of a file: FNV-1a of its full path.
std::string entryName(const fs::path& file) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : file.native()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hex(hash);
}

bool isEntryName(std::string_view name) {
    return name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string sourceText(const Source& source) {
    std::ostringstream out;
    out << kSourceHeading << '\n'
        << "version " << source.version << '\n'
        << "size " << source.stamp.size << '\n'
        << "time " << source.stamp.seconds << ' ' << source.stamp.nanoseconds << '\n'
        << "hash " << hex(source.stamp.hash) << '\n'
        << "path " << source.path;
    return out.str();
}

std::optional<Source> readSource(const fs::path& entry) {
    std::ifstream in(entry / std::string(kSourceFile), std::ios::binary);
    std::string heading, version, size, time, hash, path;
    Source source;
    std::string hashText;
    if (!std::getline(in, heading) || heading != kSourceHeading) return std::nullopt;
    if (!(in >> version >> source.version >> size >> source.stamp.size >> time >> source.stamp.seconds >>
          source.stamp.nanoseconds >> hash >> hashText >> path) ||
        version != "version" || size != "size" || time != "time" || hash != "hash" || path != "path")
        return std::nullopt;
    source.stamp.hash = std::strtoull(hashText.c_str(), nullptr, 16);
    in.get();  // the blank after "path"
    std::ostringstream rest;
    rest << in.rdbuf();
    source.path = std::move(rest).str();
    return source;
}

bool writeSource(const fs::path& entry, const Source& source) {
    std::ofstream out(entry / std::string(kSourceFile), std::ios::binary | std::ios::trunc);
    out << sourceText(source);
    out.close();
    return !out.fail();
}

// The size and time of a file without reading it.
std::optional<FileStamp> statStamp(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(info.st_size), info.st_mtim.tv_sec, info.st_mtim.tv_nsec, 0};
}

bool holdsDatabase(const fs::path& entry) {
    std::error_code error;
    for (const std::string_view name : run::kDatabaseFiles)
        if (!fs::is_regular_file(entry / std::string(name), error)) return false;
    return true;
}

// Removes the entries of files that are gone or have changed, of other
// versions of the program, and folders abandoned halfway; `kept` stays.
void sweep(const fs::path& cache, std::string_view kept) {
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (auto it = fs::directory_iterator(cache, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const fs::path& entry = it->path();
        const std::string name = entry.filename().string();
        std::error_code ignored;
        if (name.starts_with(kNewPrefix)) {
            const auto made = fs::last_write_time(entry, ignored);
            if (!ignored && now - made > kAbandoned) fs::remove_all(entry, ignored);
            continue;
        }
        if (!isEntryName(name) || name == kept) continue;
        const auto source = readSource(entry);
        const auto current = source ? statStamp(source->path) : std::nullopt;
        if (!source || source->version != TALVERINE_VERSION || !current || !current->sameTime(source->stamp))
            fs::remove_all(entry, ignored);
    }
}

// A folder for an entry being made, under a temporary name; it goes when
// it is not installed, however the conversion ends (a signal unwinds
// through it).
class NewEntry {
public:
    static std::optional<NewEntry> make(const fs::path& cache) {
        std::string pattern = (cache / (std::string(kNewPrefix) + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
        return NewEntry(fs::path(pattern));
    }
    NewEntry(NewEntry&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    NewEntry& operator=(NewEntry&&) = delete;
    ~NewEntry() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }

    const fs::path& path() const { return path_; }

    // Puts the folder in the place of the entry, whether there is one or
    // not, in one step that no reader sees half of. Other runs may be
    // installing the same entry at the same time: a step they undo is
    // tried again.
    bool install(const fs::path& entry) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (::rename(path_.c_str(), entry.c_str()) == 0) return installed();
            if (errno != ENOTEMPTY && errno != EEXIST) return false;
            // The old entry takes this folder's name, and goes with it.
            if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, entry.c_str(), RENAME_EXCHANGE) == 0) return true;
            if (errno == ENOENT) continue;
            // A file system that cannot exchange: the old entry is moved
            // away first, for a moment without an entry.
            const fs::path old = path_.string() + "-old";
            if (::rename(entry.c_str(), old.c_str()) == 0) {
                std::error_code ignored;
                fs::remove_all(old, ignored);
            }
        }
        return false;
    }

private:
    explicit NewEntry(fs::path path) : path_(std::move(path)) {}
    bool installed() {
        path_.clear();
        return true;
    }

    fs::path path_;
};

// The progress of a conversion on the screen, once it has lasted half a
// second.
class ConversionProgress {
public:
    ConversionProgress(platform::Platform& platform, const run::RunContext& context)
        : platform_(platform), context_(context), start_(std::chrono::steady_clock::now()) {}

    void show(std::size_t done, std::size_t total) {
        if (!shown_) {
            if (std::chrono::steady_clock::now() - start_ < kProgressDelay) return;
            ui::beginStage(platform_, context_.NormalColors, context_.AlertColors, kConverting);
            ui::showProgressScale(platform_, context_.ProgressColors);
            shown_ = true;
        }
        ui::showProgress(platform_, static_cast<std::int32_t>(done + 1), static_cast<std::int32_t>(total));
        platform_.display.presentSoon();
    }

    // The label and bar go when the conversion is over.
    ~ConversionProgress() {
        if (!shown_) return;
        ui::setColors(platform_.screen, context_.NormalColors);
        platform_.screen.clear();
    }

    ConversionProgress(const ConversionProgress&) = delete;
    ConversionProgress& operator=(const ConversionProgress&) = delete;

private:
    platform::Platform& platform_;
    const run::RunContext& context_;
    std::chrono::steady_clock::time_point start_;
    bool shown_ = false;
};

std::vector<Loss> lossesOf(const gedcom::FileConversionResult& result) {
    const gedcom::ConversionStats& s = result.stats;
    const struct {
        std::size_t count;
        std::string_view one, many;
    } counts[] = {
        {s.textsCut + result.written.textsCut, "name or place cut to 16 characters",
         "names and places cut to 16 characters"},
        {s.idNumbersCut, "ID number cut to 10 characters", "ID numbers cut to 10 characters"},
        {s.placeLevelsDropped, "place level left out", "place levels left out"},
        {s.eventsLeftOut, "further event of a kind left out", "further events of a kind left out"},
        {s.charactersDropped, "character left out", "characters left out"},
        {s.datesNotUnderstood, "date not understood", "dates not understood"},
        {s.datesBeforeChrist, "date before Christ left out", "dates before Christ left out"},
        {s.pointersDropped, "link to a missing record left out", "links to missing records left out"},
        {s.duplicateIds, "record with an ID used before", "records with an ID used before"},
        {s.linesSkipped, "line that is not GEDCOM skipped", "lines that are not GEDCOM skipped"},
        {s.deathsWithoutYear, "death without a year (counted as living)", "deaths without a year (counted as living)"},
    };
    std::vector<Loss> losses;
    for (const auto& c : counts)
        if (c.count > 0) losses.push_back({c.count, std::string(c.count == 1 ? c.one : c.many)});
    return losses;
}

OpenedTree failure(std::string problem) {
    OpenedTree tree;
    tree.problem = std::move(problem);
    return tree;
}

}  // namespace

fs::path cacheFolder(std::string_view xdgCacheHome, std::string_view home) {
    if (!xdgCacheHome.empty() && xdgCacheHome.front() == '/') return fs::path(xdgCacheHome) / "talverine";
    if (!home.empty()) return fs::path(home) / ".cache" / "talverine";
    return {};
}

std::string lossText(const std::vector<Loss>& losses) {
    std::string text;
    for (const Loss& loss : losses) text += (text.empty() ? "" : ", ") + std::to_string(loss.count) + " " + loss.what;
    return text;
}

OpenedTree TreeCache::open(platform::Platform& platform, const run::RunContext& context,
                           const fs::path& gedcomFile) const {
    if (folder_.empty()) return failure("There is no folder for the converted trees: HOME is not set.");
    std::error_code error;
    if (fs::create_directories(folder_, error)) fs::permissions(folder_, fs::perms::owner_all, error);
    if (error || !fs::is_directory(folder_, error))
        return failure("The folder for the converted trees, " + folder_.string() + ", cannot be made.");
    const auto cacheName = platform.disk.dosFolderName(folder_);
    if (!cacheName)
        return failure("The folder for the converted trees, " + folder_.string() +
                       ", lies on no drive of TALVERINE_DRIVES.");

    const fs::path file = fs::canonical(gedcomFile, error);
    if (error) return failure("The GEDCOM file " + gedcomFile.string() + " cannot be found.");
    const std::string name = entryName(file);
    const fs::path entry = folder_ / name;
    sweep(folder_, name);

    OpenedTree tree;
    tree.databaseDirectory = *cacheName + platform::upperCased(name) + "\\";
    const auto source = readSource(entry);
    if (source && source->version == TALVERINE_VERSION && source->path == file.native() && holdsDatabase(entry)) {
        const auto now = stampOf(file, source->stamp);
        if (now && *now == source->stamp) {
            tree.ok = true;
            return tree;
        }
    }

    const auto before = stampOf(file);
    if (!before) return failure("The GEDCOM file " + file.string() + " cannot be read.");
    const GedcomModule* converter = converter_ != nullptr ? converter_->module() : nullptr;
    if (converter == nullptr)
        return failure("Converting GEDCOM files is not available: " +
                       (converter_ != nullptr ? converter_->problem() : "the program has no GEDCOM module") + ".");
    auto made = NewEntry::make(folder_);
    if (!made) return failure("No folder for the converted tree can be made in " + folder_.string() + ".");

    gedcom::FileConversionResult converted;
    {
        ConversionProgress progress(platform, context);
        gedcom::ConversionOptions options;
        options.progress = [&](std::size_t done, std::size_t total) { progress.show(done, total); };
        converted = converter->convertFile(file, made->path(), options);
    }
    if (!converted.ok) return failure("The GEDCOM file could not be converted: " + converted.error + ".");
    Source madeFrom{TALVERINE_VERSION, *before, file.native()};
    // A file that changed while it was read is read again next time.
    const auto after = statStamp(file.native());
    if (!after || !after->sameTime(*before)) madeFrom.stamp.hash = 0;
    if (!writeSource(made->path(), madeFrom) || !made->install(entry))
        return failure("The converted tree cannot be kept in " + folder_.string() + ".");
    tree.ok = true;
    tree.converted = true;
    tree.losses = lossesOf(converted);
    return tree;
}

}  // namespace talverine::treecache
