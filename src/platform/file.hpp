#pragma once
// Files opened through the disk. Each owns its descriptor and closes it when
// it goes out of scope.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace talverine::platform {

// A file opened only for reading, as every PAF file is.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    explicit ReadOnlyFile(int descriptor) : fd_(descriptor) {}
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    bool isOpen() const { return fd_ >= 0; }

    // One positioned read of out.size() bytes at offset. Bytes past the end
    // of the file (or that cannot be read) are given as zeros. Returns the
    // number of bytes actually read from the file.
    std::size_t readAt(std::uint64_t offset, std::span<std::byte> out) const;

    std::uint64_t size() const;

private:
    int fd_ = -1;
};

}  // namespace talverine::platform
