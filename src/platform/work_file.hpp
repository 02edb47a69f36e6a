#pragma once
// A file the program creates and writes itself: its work files, the index
// and the report files. It owns its descriptor and closes it when it goes.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/descriptor.hpp"

namespace talverine::platform {

class File {
public:
    File() = default;
    explicit File(int descriptor) : fd_(descriptor) {}

    bool isOpen() const { return fd_.isOpen(); }

    // Positioned reads and writes; a read past the end gives zeros. Both
    // give false when the system refuses (a full disk, a failing drive).
    bool readAt(std::uint64_t offset, std::span<std::byte> out) const {
        return readFully(fd_.get(), offset, out).has_value() && isOpen();
    }
    bool writeAt(std::uint64_t offset, std::span<const std::byte> bytes) {
        return writeFully(fd_.get(), offset, bytes);
    }
    bool append(std::span<const std::byte> bytes) { return writeAt(size(), bytes); }
    std::uint64_t size() const { return fileSize(fd_.get()); }
    // Cuts the file to no bytes; false when the system refuses.
    bool truncate() { return ::ftruncate(fd_.get(), 0) == 0; }
    // Closes now; false when the system reports a late write error.
    bool close() { return !fd_.isOpen() || fd_.close(); }

private:
    FileDescriptor fd_;
};

}  // namespace talverine::platform
