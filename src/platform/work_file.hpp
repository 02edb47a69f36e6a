#pragma once
// A file the program creates and writes itself: its work files, the index
// and the report files. It owns its descriptor and closes it when it goes,
// or, made by inMemory(), holds its bytes in the program's own memory.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/descriptor.hpp"
#include "platform/fault_plan.hpp"

namespace talverine::platform {

class File {
public:
    File() = default;
    explicit File(int descriptor, std::shared_ptr<FaultPlan> faults = nullptr)
        : fd_(descriptor), faults_(std::move(faults)) {}

    // An empty file that no other program sees and that goes with it: a
    // run's private work files, spared the system calls of a real one.
    static File inMemory() {
        File file;
        file.inMemory_ = true;
        return file;
    }

    bool isOpen() const { return inMemory_ || fd_.isOpen(); }

    // The bytes of a file in memory, to be read or filled where they lie
    // rather than copied; nothing for a file on disk.
    std::vector<std::byte>* heldBytes() { return inMemory_ ? &bytes_ : nullptr; }
    const std::vector<std::byte>* heldBytes() const { return inMemory_ ? &bytes_ : nullptr; }

    // Positioned reads and writes; a read past the end gives zeros. Both
    // give false when the system refuses (a full disk, a failing drive).
    bool readAt(std::uint64_t offset, std::span<std::byte> out) const {
        if (planned(Fault::Read)) return false;
        if (inMemory_) {
            const std::size_t held = offset < bytes_.size() ? std::min(out.size(), bytes_.size() - offset) : 0;
            std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), held, out.begin());
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(held), out.end(), std::byte{0});
            return true;
        }
        return readFully(fd_.get(), offset, out).has_value() && isOpen();
    }
    bool writeAt(std::uint64_t offset, std::span<const std::byte> bytes) {
        if (planned(Fault::Write)) return false;
        if (inMemory_) {
            if (bytes.empty()) return true;
            if (offset + bytes.size() > bytes_.size()) bytes_.resize(offset + bytes.size());
            std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
            return true;
        }
        return writeFully(fd_.get(), offset, bytes);
    }
    bool append(std::span<const std::byte> bytes) { return writeAt(size(), bytes); }
    std::uint64_t size() const { return inMemory_ ? bytes_.size() : fileSize(fd_.get()); }
    // Cuts the file to no bytes; false when the system refuses.
    bool truncate() {
        if (inMemory_) {
            bytes_.clear();
            return true;
        }
        return ::ftruncate(fd_.get(), 0) == 0;
    }
    // Closes now; false when the system reports a late write error.
    bool close() {
        if (inMemory_) {
            inMemory_ = false;
            bytes_ = {};
            return !planned(Fault::Write);
        }
        if (!fd_.isOpen()) return true;
        const bool failing = planned(Fault::Write);
        return fd_.close() && !failing;
    }

private:
    bool planned(Fault kind) const { return faults_ && faults_->fails(kind); }

    FileDescriptor fd_;
    std::shared_ptr<FaultPlan> faults_;
    bool inMemory_ = false;
    std::vector<std::byte> bytes_;
};

}  // namespace talverine::platform
