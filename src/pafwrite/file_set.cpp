/*
 * Puts finished file contents into a folder by way of temporary files and renames. Each content
 * goes through writeTemporary, which creates, fills, flushes and closes a hidden file in the
 * target folder and registers it in a Temporaries object. The renames start only when that has
 * succeeded for the whole set, and a flush of the folder itself comes last. Cleanup hangs on
 * destructors: an early return unlinks what Temporaries still lists and removes what
 * CreatedFolders still holds, so success has to be declared through release() and keep().
 */
#include "pafwrite/file_set.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/ascii.hpp"
#include "platform/descriptor.hpp"

namespace talverine::pafwrite {

namespace {

namespace fs = std::filesystem;

// Lower-cases the first letter so the system's text can follow a colon: "No space left on device"
// becomes "no space left on device". A text that starts with two capitals is left alone, as it may
// begin with an abbreviation.
std::string reason(int error) {
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z')))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string failure(std::string_view what, const fs::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + reason(error);
}

// Temporary files not yet renamed; removed when the set is abandoned.
class Temporaries {
public:
    Temporaries() = default;
    // Two objects listing the same paths would both unlink them, so copying is ruled out.
    Temporaries(const Temporaries&) = delete;
    Temporaries& operator=(const Temporaries&) = delete;
    ~Temporaries() {
        for (const fs::path& path : paths_) ::unlink(path.c_str());
    }
    void add(fs::path path) { paths_.push_back(std::move(path)); }
    const fs::path& operator[](std::size_t i) const { return paths_[i]; }
    void release() { paths_.clear(); }

private:
    std::vector<fs::path> paths_;
};

// The entry to replace: an exact match, else one spelt in another case,
// else the name as given.
fs::path finalPath(const fs::path& folder, const std::string& name) {
    // Errors while looking are dropped: the name as given is then used, and the rename reports
    // what is really wrong.
    std::error_code ignored;
    if (fs::exists(folder / name, ignored)) return folder / name;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string existing = entry.path().filename().string();
        // An existing name2.dat is returned for NAME2.DAT and so keeps its own spelling; otherwise
        // two entries differing only in case would lie side by side.
        if (platform::upperCased(existing) == platform::upperCased(name)) return entry.path();
    }
    return folder / name;
}

// Writes one temporary beside its final name; returns an error sentence.
std::string writeTemporary(const fs::path& folder, std::string_view name, std::string_view bytes,
                           Temporaries& temporaries) {
    // Messages show the final name, not the temporary one, which means nothing to the user.
    const fs::path shown = folder / name;
    for (int attempt = 0;; ++attempt) {
        // For NAME2.DAT, process 4711 and attempt 0 this gives .NAME2.DAT.4711-0.tmp. It must lie
        // in the target folder, because rename cannot move a file to another file system.
        const fs::path path = folder / ("." + std::string(name) + "." + std::to_string(::getpid()) + "-" +
                                        std::to_string(attempt) + ".tmp");
        platform::FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() < 0) {
            // O_EXCL makes open fail on a leftover of the same name instead of overwriting it.
            // Attempts 0 to 99 then go on to the next number; attempt 100 gives up.
            if (errno == EEXIST && attempt < 100) continue;
            return failure("cannot write", shown, errno);
        }
        // Registered before the first byte is written, so a failed write or flush leaves no
        // partial file behind.
        temporaries.add(path);
        if (!platform::writeFully(fd.get(), 0, std::as_bytes(std::span(bytes.data(), bytes.size()))))
            return failure("cannot write", shown, errno);
        // Closing can report a late write error, so it is checked.
        if (::fsync(fd.get()) != 0 || !fd.close()) return failure("cannot write", shown, errno);
        return {};
    }
}

// Renames change the folder, not the files, so the folder needs its own flush to make them last
// through a power failure. Errors are ignored, since the new files are already in place.
void syncFolder(const fs::path& folder) {
    platform::FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

// The folders this write creates, removed again when it fails.
class CreatedFolders {
public:
    explicit CreatedFolders(const fs::path& folder) {
        std::error_code ignored;
        // Climbs while nothing is found, so top_ ends as the highest missing folder: for /a/b/c
        // with only /a present it is /a/b. It stays empty when the folder exists. The root is its
        // own parent, hence the break.
        for (fs::path at = folder; !at.empty() && !fs::exists(at, ignored); at = at.parent_path()) {
            top_ = at;
            if (at == at.parent_path()) break;
        }
    }
    CreatedFolders(const CreatedFolders&) = delete;
    CreatedFolders& operator=(const CreatedFolders&) = delete;
    ~CreatedFolders() {
        std::error_code ignored;
        if (!top_.empty()) fs::remove_all(top_, ignored);
    }
    void keep() { top_.clear(); }

private:
    fs::path top_;
};

}  // namespace

std::string replaceFiles(const fs::path& folder, std::span<const PendingFile> files) {
    std::error_code error;
    // Must come before create_directories, as it learns which folders are new by seeing them
    // missing.
    CreatedFolders created(folder);
    if (!fs::is_directory(folder, error)) {
        if (fs::exists(folder, error)) return failure("cannot write into", folder, ENOTDIR);
        // A false result alone only says that no folder was made; it is a failure only when the
        // error code is set too.
        if (!fs::create_directories(folder, error) && error)
            return "cannot create the folder " + folder.string() + ": " + reason(error.value());
    }

    Temporaries temporaries;
    for (const PendingFile& file : files) {
        if (std::string problem = writeTemporary(folder, file.name, file.bytes, temporaries); !problem.empty())
            return problem;
    }
    // From here on renamed files may lie in the folder, so it has to stay even if a later rename
    // fails.
    created.keep();
    std::vector<fs::path> targets;
    // Looked up before the first rename, so that the search sees the folder's entries as they
    // were. Targets, temporaries and files share one index.
    for (const PendingFile& file : files) targets.push_back(finalPath(folder, file.name));
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::rename(temporaries[i].c_str(), targets[i].c_str()) != 0) {
            // Saved at once, because building the message may change errno.
            const int cause = errno;
            // The ones already renamed are in place; only later ones remain.
            std::string message = failure("cannot write", targets[i], cause);
            // Takes over the temporaries from i on and unlinks them on return; the earlier names
            // no longer exist.
            Temporaries rest;
            for (std::size_t j = i; j < files.size(); ++j) rest.add(temporaries[j]);
            temporaries.release();
            return message;
        }
    }
    temporaries.release();
    syncFolder(folder);
    return {};
}

std::string replaceFile(const fs::path& path, std::string_view bytes) {
    const fs::path folder = path.parent_path();
    Temporaries temporary;
    if (std::string problem = writeTemporary(folder, path.filename().string(), bytes, temporary); !problem.empty())
        return problem;
    if (::rename(temporary[0].c_str(), path.c_str()) != 0) return failure("cannot write", path, errno);
    temporary.release();
    // A bare file name has an empty parent path, which open would refuse, so the current folder is
    // named explicitly.
    syncFolder(folder.empty() ? fs::path(".") : folder);
    return {};
}

}  // namespace talverine::pafwrite
