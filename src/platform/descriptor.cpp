/*
 * Closes owned descriptors and moves whole blocks at given offsets, carrying on after partial or
 * interrupted transfers. The file's own position is neither used nor moved.
 */
#include "platform/descriptor.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace talverine::platform {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileDescriptor::close() {
    // The number is given up even if closing fails, so the destructor cannot close it again after
    // the system has reused it.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0;
}

std::optional<std::size_t> readFully(int fd, std::uint64_t offset, std::span<std::byte> out) {
    std::size_t done = 0;
    bool failed = fd < 0;
    while (!failed && done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Asked for 100 bytes with 60 left in the file, this zeroes the last 40 and 60 is returned.
    // After an error, too, the unread rest is zeroed.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::byte{0});
    if (failed) return std::nullopt;
    return done;
}

bool writeFully(int fd, std::uint64_t offset, std::span<const std::byte> bytes) {
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    // Writing no bytes succeeds on an open descriptor and fails on a negative one.
    return fd >= 0;
}

std::uint64_t fileSize(int fd) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace talverine::platform
