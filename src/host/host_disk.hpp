#pragma once
// DOS paths on the host. The program names files as DOS does
// (C:\PAF\DATA\NAME2.DAT); the disk resolves them through a map of drive
// letters to host folders, matching each component without regard to case.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/disk.hpp"
#include "platform/fault_plan.hpp"

namespace talverine::platform {

// Drive letters A to Z and the host folder each one stands for.
class DriveMap {
public:
    // C: is the host's root folder.
    DriveMap();
    // The default map changed by a setting such as
    // "A=/media/floppy;C=/home/me/dos" (letters in either case; entries
    // separated by ';'). Malformed entries are ignored.
    static DriveMap fromSetting(std::string_view setting);

    void map(char letter, std::filesystem::path hostFolder);
    void unmap(char letter);
    // The host folder of a drive letter, or nothing for an unmapped one.
    std::optional<std::filesystem::path> root(char letter) const;

private:
    std::array<std::optional<std::filesystem::path>, 26> roots_;
};

// The disk of the host, as platform/disk.hpp describes each operation.
class HostDisk final : public Disk {
public:
    // The current drive is C:; a relative path is taken from workingFolder.
    // Private folders are made under temporaryBase.
    HostDisk(DriveMap drives, std::filesystem::path workingFolder,
             std::filesystem::path temporaryBase = defaultTemporaryBase());

    // The host's folder for temporary files: $TMPDIR when it names a
    // folder, else /tmp.
    static std::filesystem::path defaultTemporaryBase();

    std::optional<std::filesystem::path> resolveExisting(std::string_view dosPath) const override;
    std::optional<std::filesystem::path> resolveForCreate(std::string_view dosPath) const override;
    SearchResult search(std::string_view pattern, std::uint8_t attributes) const override;
    std::optional<std::uint64_t> freeSpace(int drive) const override;
    std::optional<ReadOnlyFile> openRead(std::string_view dosPath) const override;
    WorkFileResult openWorkFile(std::string_view dosPath, bool empty,
                                std::span<const FileIdentity> untouchable = {}) const override;
    WorkFileResult createNew(std::string_view dosPath) const override;
    bool removeIfSame(std::string_view dosPath, FileIdentity identity) const override;
    std::optional<FileIdentity> identityOf(std::string_view dosPath) const override;
    LockResult lockFolder(std::string_view dosPath) const override;
    bool isSpecialFile(std::string_view dosPath) const override;
    bool sameFile(std::string_view a, std::string_view b) const override;
    bool writesReach(const std::filesystem::path& hostPath, std::string_view dosPath) const override;
    bool rename(std::string_view from, std::string_view to) const override;
    bool canCreateFilesIn(std::string_view dosFolder) const override;
    std::optional<PrivateFolder> makePrivateFolder() const override;
    std::optional<std::string> dosFolderName(const std::filesystem::path& hostFolder) const override;

    // Takes the host folder, and everything below it, as read-only media,
    // whoever runs the program: no file is created there. For the folders
    // an installed package owns, which even root must leave as installed.
    void keepReadOnly(const std::filesystem::path& hostFolder);
    // Tests only: the operations of the plan fail as it says, here and in
    // the files opened while it is set (they keep it). Null sets none.
    void setFaultPlan(std::shared_ptr<FaultPlan> plan) { faults_ = std::move(plan); }

private:
    // Counts an operation of the plan; true when it is to fail.
    bool planned(Fault kind) const { return faults_ && faults_->fails(kind); }
    // The host folder lies in one given to keepReadOnly.
    bool keptReadOnly(const std::filesystem::path& hostFolder) const;

    // A folder that a path was lately resolved in: the DOS spelling of the
    // path up to its last component, and the host folder it reached. A run
    // names many files in a few folders, and matching each folder's name
    // among its neighbours again for every file cost more than the run.
    struct KnownFolder {
        std::string dosFolder;
        std::filesystem::path host;
        std::size_t depth = 0;  // below the root of its drive
    };
    const KnownFolder* knownFolder(std::string_view dosFolder) const;
    void rememberFolder(std::string_view dosFolder, const std::filesystem::path& host, std::size_t depth) const;

    DriveMap drives_;
    std::filesystem::path workingFolder_;
    std::filesystem::path temporaryBase_;
    std::vector<std::filesystem::path> readOnlyFolders_;
    std::shared_ptr<FaultPlan> faults_;
    mutable std::vector<KnownFolder> knownFolders_;
};

}  // namespace talverine::platform
