#pragma once
// A file the program creates and writes itself: its work files, the index
// and the report files. It owns its descriptor and closes it when it goes,
// or, made by inMemory(), holds its bytes in the program's own memory.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <optional>

#include "platform/descriptor.hpp"
#include "platform/fault_plan.hpp"
#include "platform/held_bytes.hpp"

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

    // The bytes of a file in memory, to be read or changed where they lie
    // rather than copied; nothing for a file on disk.
    std::optional<std::span<std::byte>> heldBytes() {
        if (!inMemory_) return std::nullopt;
        return held_.bytes();
    }
    std::optional<std::span<const std::byte>> heldBytes() const {
        if (!inMemory_) return std::nullopt;
        return held_.bytes();
    }
    // Makes room at once for a file in memory that will grow to `bytes`;
    // false when the memory cannot be had. Nothing to do on disk.
    bool reserve(std::size_t bytes) { return !inMemory_ || held_.reserve(bytes); }

    // Positioned reads and writes; a read past the end gives zeros. Both
    // give false when the system refuses (a full disk, a failing drive).
    bool readAt(std::uint64_t offset, std::span<std::byte> out) const {
        if (planned(Fault::Read)) return false;
        if (inMemory_) {
            held_.read(offset, out);
            return true;
        }
        return readFully(fd_.get(), offset, out).has_value() && isOpen();
    }
    bool writeAt(std::uint64_t offset, std::span<const std::byte> bytes) {
        if (planned(Fault::Write)) return false;
        if (inMemory_) return held_.write(offset, bytes);
        return writeFully(fd_.get(), offset, bytes);
    }
    bool append(std::span<const std::byte> bytes) { return writeAt(size(), bytes); }
    std::uint64_t size() const { return inMemory_ ? held_.size() : fileSize(fd_.get()); }
    // Cuts the file to no bytes; false when the system refuses.
    bool truncate() {
        if (inMemory_) {
            held_.clear();
            return true;
        }
        return ::ftruncate(fd_.get(), 0) == 0;
    }
    // Closes now; false when the system reports a late write error.
    bool close() {
        if (inMemory_) {
            inMemory_ = false;
            held_ = {};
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
    HeldBytes held_;
};

}  // namespace talverine::platform
