#pragma once
// Writes a file front to back in large pieces: the work files and reports
// are made of many small records and lines, and one system call for each
// would cost more than the rest of a run.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/work_file.hpp"

namespace talverine::platform {

class BufferedWriter {
public:
    // Writes on from `offset` of the file.
    explicit BufferedWriter(File& file, std::uint64_t offset = 0) : file_(file), offset_(offset) {
        buffer_.reserve(kChunk);
    }
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

    // False once any write has failed; nothing more is written then.
    bool write(std::span<const std::byte> bytes) {
        if (failed_) return false;
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        return buffer_.size() < kChunk || flush();
    }
    bool write(std::string_view text) { return write(std::as_bytes(std::span(text.data(), text.size()))); }

    // Writes what is held; false when this or an earlier write failed.
    // Nothing is written when the writer goes: the last flush is the one
    // that tells whether the file is whole.
    bool flush() {
        if (!failed_ && !buffer_.empty()) {
            failed_ = !file_.writeAt(offset_, buffer_);
            offset_ += buffer_.size();
        }
        buffer_.clear();
        return !failed_;
    }

    bool failed() const { return failed_; }

private:
    static constexpr std::size_t kChunk = 64 * 1024;
    File& file_;
    std::uint64_t offset_;
    std::vector<std::byte> buffer_;
    bool failed_ = false;
};

}  // namespace talverine::platform
