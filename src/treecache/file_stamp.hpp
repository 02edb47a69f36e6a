#pragma once
// What tells whether a file is still the one a cache entry was made from:
// its size, its modification time and a hash of its bytes.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace talverine::treecache {

struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t seconds = 0;      // modification time
    std::int64_t nanoseconds = 0;
    std::uint64_t hash = 0;        // of the bytes; 0: not known

    bool sameTime(const FileStamp& other) const {
        return size == other.size && seconds == other.seconds && nanoseconds == other.nanoseconds;
    }
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file as it is now, hashed: nothing when it cannot be
// read. When `expected` is given and its size or time differ, the file is
// not read and the stamp comes without its hash.
std::optional<FileStamp> stampOf(const std::filesystem::path& file, const std::optional<FileStamp>& expected = {});

// A 64-bit hash of bytes, a word at a time in four lanes.
class ContentHash {
public:
    void add(const unsigned char* bytes, std::size_t size);
    std::uint64_t value() const;

private:
    void block(const unsigned char* bytes);

    std::uint64_t lanes_[4] = {0x9E3779B185EBCA87ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                               0x85EBCA77C2B2AE63ull};
    unsigned char pending_[32] = {};
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace talverine::treecache
