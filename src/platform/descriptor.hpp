#pragma once
// An open file descriptor, closed when it goes, and the positioned reads
// and writes the program's files are made of.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace talverine::platform {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Gives the descriptor up, open, to be kept by the caller.
    int release() { return std::exchange(fd_, -1); }
    // Closes now; false when the system reports a late write error.
    bool close();

private:
    int fd_ = -1;
};

// Reads out.size() bytes at offset, retrying short reads, and fills what
// lies past the end of the file with zeros. Gives the number of bytes read
// from the file, or nothing when the system reports an error.
std::optional<std::size_t> readFully(int fd, std::uint64_t offset, std::span<std::byte> out);

// Writes all of bytes at offset; false when the system refuses.
bool writeFully(int fd, std::uint64_t offset, std::span<const std::byte> bytes);

// The size of an open file, 0 when it cannot be told.
std::uint64_t fileSize(int fd);

}  // namespace talverine::platform
