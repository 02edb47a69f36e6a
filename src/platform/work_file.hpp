#pragma once
// A file the program creates and writes itself: its work files, the index
// and the report files. It owns its descriptor and closes it when it goes.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "platform/descriptor.hpp"
#include "platform/fault_plan.hpp"

namespace talverine::platform {

class File {
public:
    File() = default;
    explicit File(int descriptor, std::shared_ptr<FaultPlan> faults = nullptr)
        : fd_(descriptor), faults_(std::move(faults)) {}

    bool isOpen() const { return fd_.isOpen(); }

    // Positioned reads and writes; a read past the end gives zeros. Both
    // give false when the system refuses (a full disk, a failing drive).
    bool readAt(std::uint64_t offset, std::span<std::byte> out) const {
        if (planned(Fault::Read)) return false;
        return readFully(fd_.get(), offset, out).has_value() && isOpen();
    }
    bool writeAt(std::uint64_t offset, std::span<const std::byte> bytes) {
        if (planned(Fault::Write)) return false;
        return writeFully(fd_.get(), offset, bytes);
    }
    bool append(std::span<const std::byte> bytes) { return writeAt(size(), bytes); }
    std::uint64_t size() const { return fileSize(fd_.get()); }
    // Cuts the file to no bytes; false when the system refuses.
    bool truncate() { return ::ftruncate(fd_.get(), 0) == 0; }
    // Closes now; false when the system reports a late write error.
    bool close() {
        if (!fd_.isOpen()) return true;
        const bool failing = planned(Fault::Write);
        return fd_.close() && !failing;
    }

private:
    bool planned(Fault kind) const { return faults_ && faults_->fails(kind); }

    FileDescriptor fd_;
    std::shared_ptr<FaultPlan> faults_;
};

}  // namespace talverine::platform
