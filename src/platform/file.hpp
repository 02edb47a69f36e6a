#pragma once
// A file opened only for reading, as every PAF file is. It owns its
// descriptor and closes it when it goes out of scope.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/descriptor.hpp"

namespace talverine::platform {

class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    explicit ReadOnlyFile(int descriptor) : fd_(descriptor) {}

    bool isOpen() const { return fd_.isOpen(); }

    // One positioned read of out.size() bytes at offset. Bytes past the end
    // of the file (or that cannot be read) are given as zeros. Returns the
    // number of bytes actually read from the file.
    std::size_t readAt(std::uint64_t offset, std::span<std::byte> out) const {
        return readFully(fd_.get(), offset, out).value_or(0);
    }

    std::uint64_t size() const { return fileSize(fd_.get()); }

private:
    FileDescriptor fd_;
};

}  // namespace talverine::platform
