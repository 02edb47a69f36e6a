#include "treecache/cache_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run/run.hpp"
#include "treecache/entry_source.hpp"

namespace talverine::treecache {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNewPrefix = ".new-";
// The file that runs lock: shared while they read the entry, exclusive while
// one makes or removes it. The folder itself is not locked, as that is the
// lock of a run that keeps its work files in its data directory.
constexpr const char* kLockFile = "LOCK";
constexpr std::size_t kGenerationDigits = 8;
constexpr int kNameTries = 64;

constexpr std::string_view kOwnFolder = "Set XDG_CACHE_HOME to a folder of your own.";
constexpr std::string_view kWhatToDo =
    "; nothing was read from it or written to it. Remove it, or set XDG_CACHE_HOME to a folder of your own.";

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

bool othersCanWrite(const struct stat& status) { return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// A folder above the cache that someone else could rename the cache out of,
// or put another in place of: owned by another user than root or this
// one, or writable by others without the sticky bit that stops them
// touching what is not theirs.
std::optional<std::string> unsafeAncestor(const fs::path& folder) {
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error) return "The folder " + folder.string() + ", where the tree cache goes, cannot be reached: " +
                      error.message() + ".";
    for (fs::path at = real;; at = at.parent_path()) {
        struct stat status {};
        if (::stat(at.c_str(), &status) != 0) break;
        const std::string where = at == real ? "The folder " + at.string() + ", where the tree cache goes,"
                                             : "The folder " + at.string() + ", above the tree cache,";
        if (status.st_uid != ::geteuid() && status.st_uid != 0)
            return where + " belongs to another user, who could put another tree cache in its place. " +
                   std::string(kOwnFolder);
        if (othersCanWrite(status) && (status.st_mode & S_ISVTX) == 0)
            return where + " can be written by others (mode " + octal(status.st_mode) +
                   "), who could put another tree cache in its place. " + std::string(kOwnFolder);
        if (at == at.root_path()) break;
    }
    return std::nullopt;
}

// Makes the folders of the path that are missing, for the user alone.
void makeFolders(const fs::path& folder) {
    fs::path at;
    for (const fs::path& part : folder) {
        at /= part;
        ::mkdir(at.c_str(), 0700);
    }
}

std::string randomHex(std::size_t digits) {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Without the system's randomness the clock and the process still make
    // names that rarely meet; a name met is tried again.
    if (got < bytes.size()) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const std::uint64_t mixed = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                                    static_cast<std::uint64_t>(::getpid()) << 32 ^ static_cast<std::uint64_t>(now.tv_sec);
        std::memcpy(bytes.data(), &mixed, sizeof mixed);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < digits; ++i) text += kDigits[(bytes[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 15];
    return text;
}

bool isLowerHex(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The names in a folder open as `fd`, but "." and "..".
std::optional<std::vector<std::string>> namesIn(int fd) {
    const int copy = ::dup(fd);
    if (copy < 0) return std::nullopt;
    DIR* listing = ::fdopendir(copy);
    if (listing == nullptr) {
        ::close(copy);
        return std::nullopt;
    }
    // The copy shares the position of the listing with the descriptor:
    // another listing may have read it to its end.
    ::rewinddir(listing);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

// What the program itself writes into an entry: the PAF files, SOURCE, and
// the temporary names they are written under.
bool isOwnFile(std::string_view name) {
    if (name == kSourceFile || name == "SOURCE.new" || name == kLockFile) return true;
    for (const std::string_view file : kEntryFiles) {
        if (name == file) return true;
        // ".INDIV2.DAT.<pid>-<attempt>.tmp"
        if (name.size() > file.size() + 2 && name.front() == '.' && name.substr(1, file.size()) == file &&
            name[file.size() + 1] == '.' && name.ends_with(".tmp")) {
            const std::string_view middle = name.substr(file.size() + 2, name.size() - file.size() - 6);
            if (!middle.empty() && middle.find_first_not_of("0123456789-") == std::string_view::npos) return true;
        }
    }
    return false;
}

platform::FileDescriptor openLock(int entry, int flags) {
    platform::FileDescriptor fd(::openat(entry, kLockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0600));
    struct stat status {};
    if (fd.isOpen() && (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))) return {};
    return fd;
}

bool lockIsLive(int lock) {
    struct stat status {};
    return ::fstat(lock, &status) == 0 && status.st_nlink > 0;
}

// Removes the entry open as `fd`, whose lock the caller holds exclusively,
// when it carries the mark and holds only the program's files.
bool removeLockedEntry(int cache, const std::string& name, int fd) {
    if (!readSource(fd).marked) return false;
    const auto files = namesIn(fd);
    if (!files) return false;
    for (const std::string& file : *files) {
        struct stat status {};
        if (!isOwnFile(file) || ::fstatat(fd, file.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            return false;
    }
    for (const std::string& file : *files) ::unlinkat(fd, file.c_str(), 0);
    return ::unlinkat(cache, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

std::variant<CacheFolder, std::string> CacheFolder::open(const fs::path& path) {
    const std::string shown = path.string();
    makeFolders(path.parent_path());
    if (auto problem = unsafeAncestor(path.parent_path())) return *problem;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return "The folder for the converted trees, " + shown + ", cannot be made: " + std::strerror(errno) + ".";
    platform::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!fd.isOpen()) {
        const int error = errno;
        if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
            return "The tree cache " + shown + " is a symbolic link" + std::string(kWhatToDo);
        if (::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
            return "The tree cache " + shown + " is not a folder" + std::string(kWhatToDo);
        return "The tree cache " + shown + " cannot be opened: " + std::strerror(error) + ".";
    }
    if (::fstat(fd.get(), &status) != 0)
        return "The tree cache " + shown + " cannot be opened: " + std::strerror(errno) + ".";
    if (status.st_uid != ::geteuid()) return "The tree cache " + shown + " belongs to another user" + std::string(kWhatToDo);
    if (othersCanWrite(status))
        return "The tree cache " + shown + " can be written by others (mode " + octal(status.st_mode) +
               "); nothing was read from it or written to it. Make it yours alone (chmod 700 " + shown +
               "), or set XDG_CACHE_HOME to a folder of your own.";
    return CacheFolder(std::move(fd), path);
}

std::vector<std::string> CacheFolder::names() const { return namesIn(fd_.get()).value_or(std::vector<std::string>{}); }

std::optional<EntryHold> EntryHold::take(int entry) {
    platform::FileDescriptor lock = openLock(entry, 0);
    if (!lock.isOpen() || ::flock(lock.get(), LOCK_SH | LOCK_NB) != 0) return std::nullopt;
    // Removed while the hold was being taken.
    if (!lockIsLive(lock.get())) return std::nullopt;
    return EntryHold(std::move(lock));
}

platform::FileDescriptor openEntry(int cache, const std::string& name) {
    return platform::FileDescriptor(::openat(cache, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool removeIfOwn(int cache, const std::string& name) {
    const platform::FileDescriptor fd = openEntry(cache, name);
    if (!fd.isOpen()) return false;
    // An entry without its lock file was made by an earlier version of the
    // program, which held none.
    const platform::FileDescriptor lock = openLock(fd.get(), 0);
    if (lock.isOpen() && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return false;
    return removeLockedEntry(cache, name, fd.get());
}

std::variant<NewEntry, int> NewEntry::make(const CacheFolder& cache) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::string name = std::string(kNewPrefix) + randomHex(16);
        if (::mkdirat(cache.fd(), name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        platform::FileDescriptor fd = openEntry(cache.fd(), name);
        if (!fd.isOpen()) return errno;
        platform::FileDescriptor lock = openLock(fd.get(), O_CREAT | O_EXCL);
        if (!lock.isOpen()) return errno != 0 ? errno : EEXIST;
        NewEntry made(cache, std::move(name), std::move(fd), std::move(lock));
        // Locked before it is marked: a folder that carries the mark and
        // is not locked was left by a run that ended halfway.
        if (::flock(made.lock_.get(), LOCK_EX) != 0) return errno;
        platform::FileDescriptor mark(::openat(made.fd(), std::string(kSourceFile).c_str(),
                                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        const std::string text = std::string(kSourceHeading) + "\nbeing made\n";
        if (!mark.isOpen() || !platform::writeFully(mark.get(), 0, std::as_bytes(std::span(text))) || !mark.close())
            return errno != 0 ? errno : EIO;
        return made;
    }
    return EEXIST;
}

NewEntry::~NewEntry() {
    if (!name_.empty() && fd_.isOpen()) removeLockedEntry(cache_->fd(), name_, fd_.get());
}

std::variant<std::pair<std::string, EntryHold>, int> NewEntry::install(std::string_view key) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string target = std::string(key) + "-" + randomHex(kGenerationDigits);
        if (::renameat2(cache_->fd(), name_.c_str(), cache_->fd(), target.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        name_.clear();
        // The exclusive lock of the making becomes the run's shared hold.
        if (::flock(lock_.get(), LOCK_SH) != 0) return errno;
        if (!lockIsLive(lock_.get())) return ENOENT;
        return std::pair{target, EntryHold(std::move(lock_))};
    }
    return EEXIST;
}

bool isEntryOf(std::string_view name, std::string_view key) {
    return name.size() == key.size() + 1 + kGenerationDigits && name.starts_with(key) && name[key.size()] == '-' &&
           isLowerHex(name.substr(key.size() + 1));
}

bool isNewEntry(std::string_view name) { return name.starts_with(kNewPrefix); }

}  // namespace talverine::treecache
