#pragma once
// The tree cache's folder and its entries, reached through descriptors so
// that no link, and nothing put in place of a folder once it was checked,
// leads the program elsewhere. The folder must be the user's own and
// writable by no one else; an entry is removed only when it carries the
// program's mark, holds only the program's files and no run holds it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/descriptor.hpp"

namespace talverine::treecache {

class CacheFolder {
public:
    // The folder, made when missing (with the folders above it, for the
    // user alone). A sentence that says why it is refused, and what to do,
    // when it is a link, is someone else's or can be written by others, or
    // when the folder it lies in can be changed by others.
    static std::variant<CacheFolder, std::string> open(const std::filesystem::path& path);

    int fd() const { return fd_.get(); }
    const std::filesystem::path& path() const { return path_; }
    std::vector<std::string> names() const;

private:
    CacheFolder(platform::FileDescriptor fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}

    platform::FileDescriptor fd_;
    std::filesystem::path path_;
};

// A run's hold on an entry: while one exists, no run removes the entry.
class EntryHold {
public:
    EntryHold() = default;
    // Takes the hold on the open entry folder; nothing when the entry is
    // being removed or is gone.
    static std::optional<EntryHold> take(int entry);
    bool held() const { return lock_.isOpen(); }

private:
    friend class NewEntry;
    explicit EntryHold(platform::FileDescriptor lock) : lock_(std::move(lock)) {}
    platform::FileDescriptor lock_;
};

// The entry folder of that name, opened without following a link; not open
// when it is not a folder.
platform::FileDescriptor openEntry(int cache, const std::string& name);

// Removes the entry when it is the program's own and no run holds it.
bool removeIfOwn(int cache, const std::string& name);

// A folder for an entry being made, under a name that marks it so; it goes
// when it is not installed, however the conversion ends (a signal unwinds
// through it). While it exists no other run removes it.
class NewEntry {
public:
    // The folder, or the system's error number.
    static std::variant<NewEntry, int> make(const CacheFolder& cache);
    NewEntry(NewEntry&& other) noexcept = default;
    NewEntry& operator=(NewEntry&&) = delete;
    ~NewEntry();

    int fd() const { return fd_.get(); }
    std::filesystem::path path() const { return cache_->path() / name_; }

    // Gives the folder a free entry name that begins with `key`, and the
    // run its hold on it. The system's error number when it cannot.
    std::variant<std::pair<std::string, EntryHold>, int> install(std::string_view key);

private:
    NewEntry(const CacheFolder& cache, std::string name, platform::FileDescriptor fd, platform::FileDescriptor lock)
        : cache_(&cache), name_(std::move(name)), fd_(std::move(fd)), lock_(std::move(lock)) {}

    const CacheFolder* cache_;
    std::string name_;
    platform::FileDescriptor fd_;
    platform::FileDescriptor lock_;
};

// Entry names: the key of the GEDCOM file's path, a dash and the
// generation; entries being made begin with ".new-".
bool isEntryOf(std::string_view name, std::string_view key);
bool isNewEntry(std::string_view name);

}  // namespace talverine::treecache
