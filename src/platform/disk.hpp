#pragma once
// The disk of the PC. The program names files as DOS does
// (C:\PAF\DATA\NAME2.DAT); the disk resolves them, on the host through a
// map of drive letters to host folders (host/host_disk.hpp).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor.hpp"
#include "platform/file.hpp"
#include "platform/private_folder.hpp"
#include "platform/work_file.hpp"

namespace talverine::platform {

// DOS file attributes.
namespace attribute {
inline constexpr std::uint8_t ReadOnly = 0x01;
inline constexpr std::uint8_t Hidden = 0x02;
inline constexpr std::uint8_t System = 0x04;
inline constexpr std::uint8_t Directory = 0x10;
inline constexpr std::uint8_t Archive = 0x20;
}  // namespace attribute

// Which file a name reaches, whatever the name: its device and inode.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct WorkFileResult {
    std::optional<File> file;  // open, or nothing
    FileIdentity identity;     // of the file opened
    // When not opened because something else stands under the name: what
    // it is ("a folder", "a named pipe" ...); empty for any other failure.
    std::string occupant;
};

// One entry found by a directory search.
struct FoundEntry {
    std::string name;          // as the host spells it, in the PC character set
    std::uint8_t attributes = 0;
    std::uint64_t size = 0;
};

enum class SearchStatus {
    Found,          // at least one entry matched
    NoMoreFiles,    // the folder exists but nothing matched
    PathNotFound,   // a folder on the way does not exist, or the drive is unmapped
    AccessDenied,   // a folder on the way cannot be read
};

struct SearchResult {
    SearchStatus status = SearchStatus::NoMoreFiles;
    std::vector<FoundEntry> entries;  // in the order find-first/find-next give them
};

// A run's hold on a folder: while one exists, no other run of the program
// (in this or another process) can take the same folder. The system lets
// go by itself when the process ends, however it ends.
class FolderLock {
public:
    explicit FolderLock(FileDescriptor folder) : folder_(std::move(folder)) {}

private:
    FileDescriptor folder_;
};

enum class LockStatus { Taken, InUse, Unavailable };

struct LockResult {
    LockStatus status = LockStatus::Unavailable;
    std::optional<FolderLock> lock;  // while Taken
};

// The disk as the program uses it: DOS paths resolved to host files, the
// program's own files opened and made, directory searches, free space. The
// real one is the host's (host/host_disk.hpp), which tests root in a
// temporary folder.
class Disk {
public:
    virtual ~Disk() = default;

    // The host path of an existing file or folder, or nothing.
    virtual std::optional<std::filesystem::path> resolveExisting(std::string_view dosPath) const = 0;
    // The host path under which the program creates a file: the folder must
    // exist; an entry of the same name in another case is reused.
    virtual std::optional<std::filesystem::path> resolveForCreate(std::string_view dosPath) const = 0;

    // Find-first/find-next over the entries that match the last component
    // of pattern, case ignored. Wild cards * and ? match names with an 8.3
    // form as DOS matches them, name and extension apart; longer host names
    // are matched as a whole. Normal files always match; hidden, system and
    // directory entries only when `attributes` admits them. Hidden entries
    // are those whose host names begin with a dot; the host has no system
    // files. A last component "." or "..", or a pattern ending in "/" as a
    // host path naming a folder does, gives the folder itself; a pattern
    // ending in "\" finds nothing, as on DOS. Listings never hold "." and
    // "..". Entries come sorted by name.
    virtual SearchResult search(std::string_view pattern, std::uint8_t attributes) const = 0;

    // The free bytes of a drive (0 = the current drive, 1 = A:, 2 = B: ...),
    // or nothing when the drive does not exist or is not ready.
    virtual std::optional<std::uint64_t> freeSpace(int drive) const = 0;

    // Opens an existing file for reading only.
    virtual std::optional<ReadOnlyFile> openRead(std::string_view dosPath) const = 0;

    // Opens one of the program's own files for reading and writing: an
    // ordinary file of that name keeps its bytes unless `empty`; a missing
    // one is made. A symbolic link or a hard link under the name is removed
    // (the link, never what it leads to) and the file made afresh, so that
    // nothing is ever written through one. Anything else under the name (a
    // folder, a pipe, a socket, a device, or one of the `untouchable`
    // files) is left as it is and told in `occupant`.
    virtual WorkFileResult openWorkFile(std::string_view dosPath, bool empty,
                                        std::span<const FileIdentity> untouchable = {}) const = 0;
    // Makes a file under a name that no entry has yet, never through a
    // link; nothing opened when the name is taken (then the occupant says
    // so) or the file cannot be made.
    virtual WorkFileResult createNew(std::string_view dosPath) const = 0;
    // Deletes the file of that name when it is still `identity` (an
    // ordinary file, not a link to one); false otherwise.
    virtual bool removeIfSame(std::string_view dosPath, FileIdentity identity) const = 0;
    // The file a name reaches, links followed; nothing when none does.
    virtual std::optional<FileIdentity> identityOf(std::string_view dosPath) const = 0;
    // Takes the folder for a run without waiting: InUse when another run
    // holds it, Unavailable when the folder cannot be opened or the system
    // keeps no locks there.
    virtual LockResult lockFolder(std::string_view dosPath) const = 0;
    // True when the name reaches something that exists but is not an
    // ordinary file or a folder: a device, a pipe, a socket.
    virtual bool isSpecialFile(std::string_view dosPath) const = 0;
    // True when both names reach one existing file: the same entry spelled
    // another way, or links to it.
    virtual bool sameFile(std::string_view a, std::string_view b) const = 0;
    // True when writing to the host path would reach the file of that
    // name: the same file, links followed, or, where the links lead to no
    // file yet, the same name but for letter case in the same folder.
    virtual bool writesReach(const std::filesystem::path& hostPath, std::string_view dosPath) const = 0;
    // Gives the existing file `from` the name `to`, replacing an ordinary
    // file of that name at once; false when either is not an ordinary file
    // or the system refuses (as across drives).
    virtual bool rename(std::string_view from, std::string_view to) const = 0;

    // True when the folder exists and files can be created in it now (not
    // on read-only media, nor one the user may not write to).
    virtual bool canCreateFilesIn(std::string_view dosFolder) const = 0;

    // A new folder of this process alone under the temporary base (under
    // /tmp when none can be made there), named by a drive letter that
    // reaches it; nothing when it cannot be made or no drive reaches it.
    virtual std::optional<PrivateFolder> makePrivateFolder() const = 0;
    // How the program names a host folder: the drive letter whose folder
    // lies closest above it and the path below, ending in "\\"; nothing
    // when no drive reaches it or a component cannot be spelled.
    virtual std::optional<std::string> dosFolderName(const std::filesystem::path& hostFolder) const = 0;

protected:
    Disk() = default;
    Disk(const Disk&) = default;
    Disk(Disk&&) = default;
    Disk& operator=(const Disk&) = default;
    Disk& operator=(Disk&&) = default;
};

}  // namespace talverine::platform
