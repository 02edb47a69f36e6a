#pragma once
// A file the program creates and writes itself: its work files, the index
// and the report files. It owns its descriptor and closes it when it goes.

#include <cstddef>
#include <cstdint>
#include <span>

namespace talverine::platform {

class File {
public:
    File() = default;
    explicit File(int descriptor) : fd_(descriptor) {}
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool isOpen() const { return fd_ >= 0; }

    // Positioned reads and writes; a read past the end gives zeros. Both
    // return false when the system refuses (a full disk, a failing drive).
    bool readAt(std::uint64_t offset, std::span<std::byte> out) const;
    bool writeAt(std::uint64_t offset, std::span<const std::byte> bytes);
    bool append(std::span<const std::byte> bytes);
    std::uint64_t size() const;

private:
    int fd_ = -1;
};

}  // namespace talverine::platform
