/*
 * Stamps a regular file with its size, modification time and a hash of its contents, skipping the
 * read when an expected size or time already differs. stampOf passes the bytes, up to 1 MiB per
 * read, to one ContentHash. Its add cuts the stream into 32-byte blocks and carries the remainder
 * over in pending_, so the way reads split a file does not change its hash. value() then mixes in
 * the length and remainder without altering the state.
 */
#include "treecache/file_stamp.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/descriptor.hpp"

namespace talverine::treecache {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::size_t kReadSize = 1 << 20;

// by must lie between 1 and 63: 0 would shift right by the full 64 bits, which is undefined.
std::uint64_t rotated(std::uint64_t x, int by) { return (x << by) | (x >> (64 - by)); }

std::uint64_t word(const unsigned char* bytes) {
    std::uint64_t w;
    std::memcpy(&w, bytes, sizeof w);
    return w;
}

}  // namespace

void ContentHash::block(const unsigned char* bytes) {
    for (int lane = 0; lane < 4; ++lane)
        lanes_[lane] = rotated(lanes_[lane] + word(bytes + 8 * lane) * kPrime2, 31) * kPrime1;
}

void ContentHash::add(const unsigned char* bytes, std::size_t size) {
    total_ += size;
    if (pendingSize_ > 0) {
        const std::size_t taken = std::min(size, sizeof pending_ - pendingSize_);
        std::memcpy(pending_ + pendingSize_, bytes, taken);
        pendingSize_ += taken;
        bytes += taken;
        size -= taken;
        // Still short of a block: 10 bytes pending and 5 added leave 15. Going on would reset
        // pendingSize_ below and lose them.
        if (pendingSize_ < sizeof pending_) return;
        block(pending_);
        pendingSize_ = 0;
    }
    for (; size >= sizeof pending_; bytes += sizeof pending_, size -= sizeof pending_) block(bytes);
    std::memcpy(pending_, bytes, size);
    pendingSize_ = size;
}

std::uint64_t ContentHash::value() const {
    std::uint64_t h = rotated(lanes_[0], 1) + rotated(lanes_[1], 7) + rotated(lanes_[2], 12) + rotated(lanes_[3], 18);
    h ^= total_;
    for (std::size_t at = 0; at < pendingSize_; ++at) h = rotated(h ^ (pending_[at] * kPrime1), 11) * kPrime2;
    // Every bit of the lanes reaches every bit of the value.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime1;
    h ^= h >> 32;
    // FileStamp keeps 0 for a hash not known, so a computed 0 becomes 1.
    return h == 0 ? 1 : h;
}

std::optional<FileStamp> stampOf(const std::filesystem::path& file, const std::optional<FileStamp>& expected) {
    const platform::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    // Asking the descriptor, not the path, ties size and time to the file being read, even if the
    // path is replaced meanwhile.
    struct stat info {};
    if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = info.st_mtim.tv_nsec;
    if (expected && !expected->sameTime(stamp)) return stamp;

    ContentHash hash;
    std::vector<unsigned char> buffer(kReadSize);
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        hash.add(buffer.data(), static_cast<std::size_t>(got));
    }
    stamp.hash = hash.value();
    return stamp;
}

}  // namespace talverine::treecache
