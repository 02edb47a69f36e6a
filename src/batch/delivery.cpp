#include "batch/delivery.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/descriptor.hpp"

namespace talverine::batch {

namespace fs = std::filesystem;

namespace {

// Hands the file's bytes to `take` a piece at a time; stops at the first
// error, of the read or of `take`. Gives 0, or the system's error number.
template <typename Take>
int forEachPiece(const fs::path& file, Take take) {
    const platform::FileDescriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.isOpen()) return errno;
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (const int error = take(buffer.data(), static_cast<std::size_t>(got))) return error;
    }
}

std::string reason(int error) { return std::strerror(error); }

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The permissions a newly created file gets: 0666 less the umask, which
// cannot be read without setting it.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int writeStream(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int copyToDescriptor(const fs::path& finished, int fd) {
    return forEachPiece(finished, [fd](const char* bytes, std::size_t size) { return writeStream(fd, bytes, size); });
}

std::string deliverToFile(const fs::path& finished, const fs::path& target,
                          std::span<const fs::path> protectedFiles) {
    const std::string name = target.string();
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return name + " is a folder; give a file name for --output";
        for (const fs::path& file : protectedFiles) {
            struct stat kept {};
            if (::stat(file.c_str(), &kept) == 0 && sameEntry(info, kept))
                return name + " is a file of the database; the report is not written over it";
        }
        if (!S_ISREG(info.st_mode)) {
            platform::FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
            if (!out.isOpen()) return "cannot write to " + name + ": " + reason(errno);
            if (const int error = copyToDescriptor(finished, out.get())) return "cannot write to " + name + ": " + reason(error);
            return {};
        }
    }

    // The finished file itself takes the name when it is on the same file
    // system; elsewhere a copy does, written beside it first.
    if (::rename(finished.c_str(), target.c_str()) == 0) return {};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary = (folder / ".talverine-XXXXXX").string();
    platform::FileDescriptor out(::mkstemp(temporary.data()));
    if (!out.isOpen()) return "cannot create a file in " + folder.string() + ": " + reason(errno);
    int error = ::fchmod(out.get(), newFileMode()) == 0 ? 0 : errno;
    if (error == 0) error = copyToDescriptor(finished, out.get());
    if (error == 0 && !out.close()) error = errno != 0 ? errno : EIO;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return "cannot write " + name + ": " + reason(error);
    }
    return {};
}

}  // namespace talverine::batch
