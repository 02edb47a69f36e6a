#pragma once
// Writes a file front to back in large pieces: the work files and reports
// are made of many small records and lines, and one system call for each
// would cost more than the rest of a run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "platform/work_file.hpp"

namespace talverine::platform {

class BufferedWriter {
public:
    // Writes on from `offset` of the file.
    explicit BufferedWriter(File& file, std::uint64_t offset = 0)
        : file_(file), offset_(offset), buffer_(std::make_unique_for_overwrite<std::byte[]>(kChunk)) {}
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

    // False once any write has failed; nothing more is written then.
    bool write(std::span<const std::byte> bytes) {
        if (failed_) return false;
        // Most pieces are a line or a record, and fit in what is left.
        if (bytes.size() <= kChunk - held_) {
            std::memcpy(buffer_.get() + held_, bytes.data(), bytes.size());
            held_ += bytes.size();
            return held_ < kChunk || flush();
        }
        while (!bytes.empty()) {
            const std::size_t part = std::min(bytes.size(), kChunk - held_);
            std::memcpy(buffer_.get() + held_, bytes.data(), part);
            held_ += part;
            bytes = bytes.subspan(part);
            if (held_ == kChunk && !flush()) return false;
        }
        return true;
    }
    bool write(std::string_view text) { return write(std::as_bytes(std::span(text.data(), text.size()))); }

    // Writes what is held; false when this or an earlier write failed.
    // Nothing is written when the writer goes: the last flush is the one
    // that tells whether the file is whole.
    bool flush() {
        if (!failed_ && held_ > 0) {
            failed_ = !file_.writeAt(offset_, std::span(buffer_.get(), held_));
            offset_ += held_;
        }
        held_ = 0;
        return !failed_;
    }

    bool failed() const { return failed_; }

private:
    static constexpr std::size_t kChunk = 64 * 1024;
    File& file_;
    std::uint64_t offset_;
    std::unique_ptr<std::byte[]> buffer_;
    std::size_t held_ = 0;
    bool failed_ = false;
};

}  // namespace talverine::platform
