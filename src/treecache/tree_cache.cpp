/*
 * Gives the program a PAF data directory for a GEDCOM file, converting the file only when no
 * stored entry still fits it. TreeCache::open makes the path canonical, derives a key from it and
 * asks reuse for a matching, undamaged entry; failing that, convert builds a new one and installs
 * it under the key. Either way the entry comes back with a hold, after which sweep clears out
 * entries that are no longer of use. The stamps and digests in each entry's SOURCE tie these steps
 * together: convert writes them, and reuse and sweep judge by them.
 */
#include "treecache/tree_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "gedcom/converter.hpp"
#include "platform/ascii.hpp"
#include "platform/descriptor.hpp"
#include "run/run.hpp"
#include "treecache/entry_source.hpp"
#include "treecache/file_stamp.hpp"

namespace talverine::treecache {

namespace {

namespace fs = std::filesystem;

constexpr auto kProgressDelay = std::chrono::milliseconds(500);
// A file that changes while it is read is read again, this many times in all.
constexpr int kConversionTries = 3;

// The key of a file's entries: FNV-1a of its full path.
std::string entryKey(const fs::path& file) {
    // Only the path goes in, not the contents, so a changed file keeps its key. Two paths could
    // share a hash, which is why reuse also compares the full path in SOURCE.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : file.native()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    // Padded with zeros to 16 digits, the length isOldEntryName tests for; the 17th character is
    // the closing zero.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A bare key with nothing after it, in the lower-case digits entryKey writes.
bool isOldEntryName(std::string_view name) {
    return name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string reason(int error) { return std::strerror(error); }

// The GEDCOM file's bytes as the converter reads them, hashed on the way,
// so that the stamp says what was converted. No more is read than the file
// held when it was opened: one that keeps growing is a changed file, not an
// endless one. Every piece gives an ending signal its chance to stop the
// run.
class HashingSource final : public gedcom::ByteSource {
public:
    // The descriptor is borrowed and must stay open as long as this object is used. `poll` must be
    // callable, since read calls it without a test. Counting starts where the descriptor stands,
    // so it should be at the file's start.
    HashingSource(int fd, std::uint64_t size, std::function<void()> poll)
        : fd_(fd), size_(size), poll_(std::move(poll)) {}

    std::size_t read(std::span<char> buffer) override {
        poll_();
        // Cuts the request to what is left of the opening size: with 90 of 100 bytes done, a
        // buffer of 64 shrinks to 10. At 100 it is empty, and the source reports its end without
        // reading.
        buffer = buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - done_)));
        if (buffer.empty()) return 0;
        for (;;) {
            const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                // An error and the end of the file both give 0 to the caller, so this flag is what
                // tells them apart. It stays set, even through rewind.
                failed_ = true;
                return 0;
            }
            hash_.add(std::as_bytes(buffer.first(static_cast<std::size_t>(got))));
            done_ += static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
    }
    bool rewind() override {
        if (::lseek(fd_, 0, SEEK_SET) != 0) return false;
        // The hash starts afresh with the position; otherwise bytes read twice would count twice
        // and the digest would match no file.
        hash_ = Sha256();
        done_ = 0;
        return true;
    }
    bool failed() const override { return failed_; }

    // The digest of the whole file: what the converter left unread after
    // the trailer is read too.
    std::optional<Digest> digest() {
        std::array<char, 1 << 16> rest{};
        // A file that was cut short also ends this loop and gives a digest, so convert must still
        // compare the stamps afterwards.
        while (read(rest) > 0) {
        }
        if (failed_) return std::nullopt;
        return hash_.digest();
    }

private:
    int fd_;
    std::uint64_t size_, done_ = 0;
    std::function<void()> poll_;
    Sha256 hash_;
    bool failed_ = false;
};

// The regular file's descriptor, opened without waiting (a pipe put in its
// place must not stop the run), and its stamp.
std::optional<std::pair<platform::FileDescriptor, FileStamp>> openRegular(int folder, const char* name, int flags) {
    // The type and stamp are then taken from the open descriptor, not from the name, so they
    // belong to the very file that will be read even if the name is given to another. `flags` lets
    // callers add O_NOFOLLOW for files inside an entry.
    platform::FileDescriptor fd(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags));
    struct stat status {};
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return std::pair{std::move(fd), stampOf(status)};
}

// The stamp is taken before the bytes are read, and its size sets how many are hashed. Gives
// nothing for a file that cannot be opened, is not regular, or ends before that size.
std::optional<StampedFile> stampedFile(int folder, const char* name, int flags, const std::function<void()>& poll) {
    auto opened = openRegular(folder, name, flags);
    if (!opened) return std::nullopt;
    const auto digest = digestOfDescriptor(opened->first.get(), opened->second.size, poll);
    if (!digest) return std::nullopt;
    return StampedFile{opened->second, *digest};
}

// The three PAF files of the entry are as they were written: the same
// status, or else the same bytes.
bool databaseIsWhole(int entry, const Source& source, const std::function<void()>& poll) {
    // Goes from the cheapest test to the dearest: an equal stamp settles a file at once, a
    // different size rules it out, and only an equal size with another stamp costs a read. A file
    // put back with the same bytes has a new inode but still passes on its digest.
    for (std::size_t i = 0; i < source.database.size(); ++i) {
        const std::string name(kEntryFiles[i]);
        const StampedFile& written = source.database[i];
        struct stat status {};
        if (::fstatat(entry, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
            return false;
        if (stampOf(status) == written.stamp) continue;
        if (static_cast<std::uint64_t>(status.st_size) != written.stamp.size) return false;
        const auto now = stampedFile(entry, name.c_str(), O_NOFOLLOW, poll);
        if (!now || now->digest != written.digest) return false;
    }
    return true;
}

// The two travel together: the name makes the DOS path and shields the entry from sweep, while the
// hold passes on to the opened tree.
struct Found {
    std::string name;
    EntryHold hold;
};

// The entry of the file as it is now, held; `damaged` tells that one was
// found whose PAF files are not as they were written.
std::optional<Found> reuse(const CacheFolder& cache, std::string_view key, const fs::path& file,
                           const std::function<void()>& poll, bool& damaged) {
    // Follows links, unlike the look at the entry's own files, as the user's file may be reached
    // through one.
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    const FileStamp now = stampOf(status);
    // Read once, when the first entry needs it.
    std::optional<std::optional<StampedFile>> current;
    for (const std::string& name : cache.names()) {
        if (!isEntryOf(name, key)) continue;
        platform::FileDescriptor entry = openEntry(cache.fd(), name);
        if (!entry.isOpen()) continue;
        // An entry of another program version is passed over even when its bytes would match, and
        // the path test rules out a file that merely shares the key.
        std::optional<Source> source = readSource(entry.get()).source;
        if (!source || source->version != TALVERINE_VERSION || source->path != file.native()) continue;
        // When the stamp is equal and not racy, the GEDCOM file is not read at all. After a mere
        // touch the times differ, so the size and then the digest decide, and an entry that passes
        // gets the new stamp below.
        const bool restamp = source->gedcom.stamp != now || source->racy;
        if (restamp) {
            if (source->gedcom.stamp.size != now.size) continue;
            if (!current) current = stampedFile(AT_FDCWD, file.c_str(), 0, poll);
            // The stamp of the file just hashed must equal the one taken at the start; if not, the
            // file changed or was replaced in between and the digest says nothing about `now`.
            if (!*current || (*current)->stamp != now || (*current)->digest != source->gedcom.digest) continue;
        }
        if (!databaseIsWhole(entry.get(), *source, poll)) {
            // The search goes on, as another entry of the same key may still be whole.
            damaged = true;
            continue;
        }
        auto hold = EntryHold::take(entry.get());
        if (!hold) continue;
        if (restamp) {
            source->gedcom.stamp = now;
            // Worked out anew, so a stamp that was racy when first written can lose the mark once
            // its times are two seconds old, and later runs are spared the read.
            source->racy = isRacy(now, std::time(nullptr));
            // Only a saving: unwritten, the bytes decide again next time.
            writeSource(entry.get(), *source);
        }
        return Found{name, std::move(*hold)};
    }
    return std::nullopt;
}

// Removes what no run holds of: entries being made that were abandoned,
// the file's other entries, entries of files gone or changed, and those of
// other versions of the program. Only the program's own entries go.
void sweep(const CacheFolder& cache, std::string_view key, std::string_view kept) {
    for (const std::string& name : cache.names()) {
        if (name == kept) continue;
        // These need no look at their SOURCE here: the file's current entry is `kept`, already
        // skipped above, so any other under its key is superseded.
        if (isNewEntry(name) || isEntryOf(name, key)) {
            removeIfOwn(cache.fd(), name);
            continue;
        }
        // Names of neither form are left alone. The second test takes a name's first 16 characters
        // as the key it would belong to.
        if (!isOldEntryName(name) && !isEntryOf(name, name.substr(0, 16))) continue;
        const platform::FileDescriptor entry = openEntry(cache.fd(), name);
        if (!entry.isOpen()) continue;
        const SourceRead read = readSource(entry.get());
        // A folder without the program's mark is not touched. One that has the mark but whose
        // SOURCE cannot be parsed goes on, and counts as not current.
        if (!read.marked) continue;
        struct stat status {};
        // Only stamps are compared, so that clearing up never reads another tree's GEDCOM file.
        // The price is that a file whose times alone changed has its entry put up for removal and
        // may be converted again.
        const bool current = read.source && read.source->version == TALVERINE_VERSION &&
                             ::stat(read.source->path.c_str(), &status) == 0 &&
                             stampOf(status) == read.source->gedcom.stamp;
        if (!current) removeIfOwn(cache.fd(), name);
    }
}

// The progress of a conversion on the screen, once it has lasted half a
// second.
class ConversionProgress {
public:
    ConversionProgress(platform::Platform& platform, const run::RunContext& context)
        : platform_(platform), context_(context), start_(std::chrono::steady_clock::now()) {}

    void show(std::size_t done, std::size_t total) {
        if (!shown_) {
            // Quick conversions return here each time and leave the screen untouched; the stage
            // and scale are drawn once, at the first call after the delay.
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
        // Nothing was drawn, so the screen is not cleared either.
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
    // Worded apart from the record count, since the two vary on their own: one record of three
    // lines reads "1 record that could not be read skipped, with its 3 lines".
    const std::string lineCount = std::to_string(s.linesOfUnreadableRecords) +
                                  (s.linesOfUnreadableRecords == 1 ? " line" : " lines");
    const struct {
        std::size_t count;
        std::string one, many;
    } counts[] = {
        {s.textsCut + result.written.textsCut, "name or place cut to 16 characters",
         "names and places cut to 16 characters"},
        {s.idNumbersCut, "ID number cut to 10 characters", "ID numbers cut to 10 characters"},
        {s.placeLevelsDropped, "place level left out", "place levels left out"},
        {s.charactersDropped, "character left out", "characters left out"},
        {s.datesNotUnderstood, "date not understood", "dates not understood"},
        {s.datesBeforeChrist, "date before Christ left out", "dates before Christ left out"},
        {s.pointersDropped, "link to a missing record left out", "links to missing records left out"},
        {s.duplicateIds, "record with an ID used before", "records with an ID used before"},
        {s.recordsUnreadable, "record that could not be read skipped, with its " + lineCount,
         "records that could not be read skipped, with their " + lineCount},
        {s.linesSkipped, "line that is not GEDCOM skipped", "lines that are not GEDCOM skipped"},
    };
    std::vector<Loss> losses;
    if (s.eventsLeftOut > 0)
        losses.push_back({s.eventsLeftOut, "kept the first of " + std::to_string(s.eventsLeftOut) +
                                               " repeated births, christenings, deaths, burials or marriages"});
    for (const auto& c : counts)
        if (c.count > 0) losses.push_back({c.count, std::to_string(c.count) + " " + (c.count == 1 ? c.one : c.many)});
    return losses;
}

OpenedTree failure(std::string problem) {
    OpenedTree tree;
    tree.problem = std::move(problem);
    return tree;
}

// Has three outcomes, which open tests in this order: changedWhileRead asks for another try, an
// empty `found` means `problem` says why, and otherwise the entry is ready and the rest describes
// it.
struct Conversion {
    bool changedWhileRead = false;
    std::string problem;
    std::optional<Found> found;
    std::vector<Loss> losses;
    std::size_t individuals = 0, families = 0;
};

Conversion failedConversion(std::string problem) {
    Conversion conversion;
    conversion.problem = std::move(problem);
    return conversion;
}

// Whether the open file was written to since its stamp was taken. A file
// replaced under its name (as editors save) changes its status-change time
// as it loses its last name, not its bytes.
bool changedWhileRead(int fd, const FileStamp& before) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return true;
    FileStamp after = stampOf(status);
    // With no name left, the status-change time is taken as unchanged, while the size and
    // modification time are still compared. A write to the open file therefore still shows through
    // those.
    if (status.st_nlink == 0) {
        after.changedSeconds = before.changedSeconds;
        after.changedNanoseconds = before.changedNanoseconds;
    }
    return after != before;
}

// Converts the file into a new entry, held for the run.
Conversion convert(platform::Platform& platform, const run::RunContext& context, const CacheFolder& cache,
                   std::string_view key, const fs::path& file) {
    const auto poll = [&platform] { platform.display.presentSoon(); };
    const std::string kept = "The converted tree cannot be kept in " + cache.path().string() + ": ";
    // Cleared so that the message below can tell a failed system call from a file that opened but
    // is not regular, which sets no error.
    errno = 0;
    auto input = openRegular(AT_FDCWD, file.c_str(), 0);
    if (!input)
        return failedConversion("The GEDCOM file " + file.string() +
                                (errno != 0 ? " cannot be read: " + reason(errno) + "." : " is no longer a regular file."));
    // Fixes the version of the file being converted: its size bounds the reading, and
    // changedWhileRead compares against it at the end.
    const FileStamp before = input->second;
    auto made = NewEntry::make(cache);
    if (const int* error = std::get_if<int>(&made))
        return failedConversion("No folder for the converted tree can be made in " + cache.path().string() + ": " +
                                reason(*error) + ".");
    // Refers into `made`, which must therefore live until the entry is installed.
    NewEntry& entry = std::get<NewEntry>(made);

    HashingSource source(input->first.get(), before.size, poll);
    gedcom::FileConversionResult converted;
    {
        // The block ends the progress display before the remaining bytes are hashed and any
        // message is made. The callback refers to `progress`, so it must not outlive the block.
        ConversionProgress progress(platform, context);
        gedcom::ConversionOptions options;
        options.progress = [&](std::size_t done, std::size_t total) { progress.show(done, total); };
        options.personTable = true;
        options.idNumbersFromXrefs = true;
        converted = gedcom::convertStream(source, before.size, file.string(), entry.path(), options);
    }
    if (!converted.ok) return failedConversion("The GEDCOM file could not be converted: " + converted.error + ".");
    // Must come before the check for changes: it reads the rest of the file, and a write during
    // that reading has to be noticed too.
    const auto digest = source.digest();
    if (!digest) return failedConversion("The GEDCOM file " + file.string() + " could not be read to its end.");
    if (changedWhileRead(input->first.get(), before)) {
        Conversion changed;
        changed.changedWhileRead = true;
        return changed;
    }

    // The database stamps start empty and are filled by the loop below, which can run only now
    // that the converter has written its files.
    Source madeFrom{TALVERINE_VERSION, {before, *digest}, isRacy(before, std::time(nullptr)), {}, file.native()};
    for (std::size_t i = 0; i < madeFrom.database.size(); ++i) {
        const auto written = stampedFile(entry.fd(), std::string(kEntryFiles[i]).c_str(), O_NOFOLLOW, poll);
        if (!written) return failedConversion(kept + reason(errno) + ".");
        madeFrom.database[i] = *written;
    }
    if (const int error = writeSource(entry.fd(), madeFrom)) return failedConversion(kept + reason(error) + ".");
    // Comes last, so an entry found under the key already has its database files and its SOURCE.
    auto installed = entry.install(key);
    if (const int* error = std::get_if<int>(&installed)) return failedConversion(kept + reason(*error) + ".");
    auto& [name, hold] = std::get<std::pair<std::string, EntryHold>>(installed);
    Conversion conversion;
    conversion.found = Found{name, std::move(hold)};
    conversion.losses = lossesOf(converted);
    conversion.individuals = converted.written.individuals;
    conversion.families = converted.written.marriages;
    return conversion;
}

}  // namespace

fs::path cacheFolder(std::string_view xdgCacheHome, std::string_view home) {
    // A relative XDG_CACHE_HOME is ignored, as the XDG rules ask. "/var/c" gives
    // "/var/c/talverine"; with "c" and a home of "/home/user" the result is
    // "/home/user/.cache/talverine". With neither usable the path is empty, which open reports.
    if (!xdgCacheHome.empty() && xdgCacheHome.front() == '/') return fs::path(xdgCacheHome) / "talverine";
    if (!home.empty()) return fs::path(home) / ".cache" / "talverine";
    return {};
}

// One person and two families give "Read 1 person and 2 marriages."; zero takes the plural.
std::string readText(std::size_t individuals, std::size_t families) {
    return "Read " + std::to_string(individuals) + (individuals == 1 ? " person" : " people") + " and " +
           std::to_string(families) + (families == 1 ? " marriage." : " marriages.");
}

std::string lossText(const std::vector<Loss>& losses) {
    std::string text;
    for (const Loss& loss : losses) text += (text.empty() ? "" : ", ") + loss.text;
    return text;
}

OpenedTree TreeCache::open(platform::Platform& platform, const run::RunContext& context,
                           const fs::path& gedcomFile) const {
    if (folder_.empty()) return failure("There is no folder for the converted trees: HOME is not set.");
    auto opened = CacheFolder::open(folder_);
    if (const std::string* problem = std::get_if<std::string>(&opened)) return failure(*problem);
    const CacheFolder& cache = std::get<CacheFolder>(opened);
    // Asked before any conversion, as a tree kept where no DOS drive reaches could not be named to
    // the program.
    const auto cacheName = platform.disk.dosFolderName(folder_);
    if (!cacheName)
        return failure("The folder for the converted trees, " + folder_.string() +
                       ", lies on no drive of TALVERINE_DRIVES.");
    std::error_code error;
    // Resolves links and relative parts, so that one file reached by different names has one key
    // and one path in SOURCE.
    const fs::path file = fs::canonical(gedcomFile, error);
    if (error) return failure("The GEDCOM file " + gedcomFile.string() + " cannot be found.");
    const std::string key = entryKey(file);
    const auto poll = [&platform] { platform.display.presentSoon(); };

    OpenedTree tree;
    for (int attempt = 0; attempt < kConversionTries; ++attempt) {
        bool damaged = false;
        std::optional<Found> found = reuse(cache, key, file, poll, damaged);
        if (!found) {
            Conversion conversion = convert(platform, context, cache, key, file);
            // Each new try begins with reuse again, on the file as it now stands. After
            // kConversionTries the loop ends and the user is asked to wait until the file is
            // saved.
            if (conversion.changedWhileRead) continue;
            if (!conversion.found) return failure(std::move(conversion.problem));
            found = std::move(conversion.found);
            tree.converted = true;
            tree.losses = std::move(conversion.losses);
            tree.individuals = conversion.individuals;
            tree.families = conversion.families;
            // Told only when a conversion had to replace the damaged entry; if reuse found another
            // whole one, the user has nothing to know.
            if (damaged)
                tree.notice = "The converted tree of " + file.string() +
                              " in the cache was damaged; it was converted again.";
        }
        // Runs once the entry is held, and is given its name so that it is passed over.
        sweep(cache, key, found->name);
        tree.ok = true;
        tree.databaseDirectory = *cacheName + platform::upperCased(found->name) + "\\";
        // Handed to the caller, so the entry stays held after this function returns.
        tree.hold = std::move(found->hold);
        return tree;
    }
    return failure("The GEDCOM file " + file.string() + " changed each time it was read; open it again once it is saved.");
}

}  // namespace talverine::treecache
