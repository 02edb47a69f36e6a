#pragma once
// The bytes of a file that lives in the program's memory: they grow as they
// are written, in large buffers whose pages are made ready at once.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/memory.hpp"

namespace talverine::platform {

class HeldBytes {
public:
    std::span<std::byte> bytes() { return {buffer_.data(), size_}; }
    std::span<const std::byte> bytes() const { return {buffer_.data(), size_}; }
    std::size_t size() const { return size_; }

    // Room for `capacity` bytes in all, so that writes up to it copy nothing
    // already held; false when the memory cannot be had.
    bool reserve(std::size_t capacity);
    // Writes bytes at offset, with zeros between the old end and it; false
    // when the memory cannot be had.
    bool write(std::uint64_t offset, std::span<const std::byte> bytes);
    // Reads from offset; bytes past the end are zeros.
    void read(std::uint64_t offset, std::span<std::byte> out) const;
    void clear() { size_ = 0; }

private:
    LargeBuffer buffer_;
    std::size_t size_ = 0;
};

}  // namespace talverine::platform
