#pragma once
// A file opened only for reading, as every PAF file is. It owns its
// descriptor and closes it when it goes out of scope.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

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
        if (!out.empty() && offset < cache_.size() && out.size() <= cache_.size() - offset) {
            std::memcpy(out.data(), cache_.data() + offset, out.size());
            return out.size();
        }
        return readFully(fd_.get(), offset, out).value_or(0);
    }

    std::uint64_t size() const { return fileSize(fd_.get()); }

    // Reads the first `maxBytes` of the file (or all of it, when shorter)
    // into memory once; later reads within them are served from there. A
    // run reads its database record by record, and this spares it a system
    // call for each.
    void preload(std::uint64_t maxBytes) {
        cache_.resize(static_cast<std::size_t>(std::min(maxBytes, size())));
        const auto got = readFully(fd_.get(), 0, cache_).value_or(0);
        cache_.resize(got);
    }

private:
    FileDescriptor fd_;
    std::vector<std::byte> cache_;
};

}  // namespace talverine::platform
