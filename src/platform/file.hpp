#pragma once
// A file opened only for reading, as every PAF file is. It owns its
// descriptor and closes it when it goes out of scope.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "platform/descriptor.hpp"
#include "platform/fault_plan.hpp"
#include "platform/memory.hpp"

namespace talverine::platform {

class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    explicit ReadOnlyFile(int descriptor, std::shared_ptr<FaultPlan> faults = nullptr)
        : fd_(descriptor), faults_(std::move(faults)) {}

    bool isOpen() const { return fd_.isOpen(); }

    // One positioned read of out.size() bytes at offset. Bytes past the end
    // of the file (or that cannot be read) are given as zeros. Returns the
    // number of bytes actually read from the file.
    std::size_t readAt(std::uint64_t offset, std::span<std::byte> out) const {
        if (!out.empty() && offset < cached_ && out.size() <= cached_ - offset) {
            std::memcpy(out.data(), cache_.data() + offset, out.size());
            return out.size();
        }
        const auto got = systemRead(offset, out);
        if (!got) failed_ = true;
        return got.value_or(0);
    }

    // True once a read has failed (not merely ended at the end of the
    // file): zeros stood in for bytes the file holds, and whatever was
    // made of them is wrong.
    bool failed() const { return failed_; }

    std::uint64_t size() const { return fileSize(fd_.get()); }

    // Reads the first `maxBytes` of the file (or all of it, when shorter)
    // into memory once; later reads within them are served from there. A
    // run reads its database record by record, and this spares it a system
    // call for each. When the preload fails, reads go to the file instead.
    void preload(std::uint64_t maxBytes) {
        cache_ = LargeBuffer(static_cast<std::size_t>(std::min(maxBytes, size())));
        cached_ = systemRead(0, std::span(cache_.data(), cache_.size())).value_or(0);
    }
    // Gives the preloaded bytes back; reads go to the file again.
    void forgetPreload() {
        cache_ = LargeBuffer();
        cached_ = 0;
    }

private:
    std::optional<std::size_t> systemRead(std::uint64_t offset, std::span<std::byte> out) const {
        if (faults_ && faults_->fails(Fault::Read)) {
            std::fill(out.begin(), out.end(), std::byte{0});
            return std::nullopt;
        }
        return readFully(fd_.get(), offset, out);
    }

    FileDescriptor fd_;
    LargeBuffer cache_;
    std::size_t cached_ = 0;  // the bytes of cache_ that the read gave
    std::shared_ptr<FaultPlan> faults_;
    mutable bool failed_ = false;
};

}  // namespace talverine::platform
