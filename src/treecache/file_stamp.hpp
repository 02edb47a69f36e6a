#pragma once
// What tells whether a file is still the one a cache entry was made from,
// as version control tells it: the device, inode, size and times that its
// status gives (the status-change time cannot be set back by anyone), and
// where those differ, a SHA-256 of its bytes.

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nettle/sha2.h>

namespace talverine::treecache {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0, changedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const struct stat& status);

// A stamp taken while the file could still change within the same tick of
// the file system's clock does not prove it unchanged: its times may stay
// as they are through a write that comes after. Such a stamp is "racy",
// and the bytes decide.
bool isRacy(const FileStamp& stamp, std::int64_t takenAtSeconds);

using Digest = std::array<std::uint8_t, SHA256_DIGEST_SIZE>;

class Sha256 {
public:
    Sha256() { sha256_init(&state_); }
    void add(std::span<const std::byte> bytes) {
        sha256_update(&state_, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    }
    Digest digest() {
        Digest value{};
        sha256_digest(&state_, value.size(), value.data());
        return value;
    }

private:
    sha256_ctx state_{};
};

std::string hexOf(const Digest& digest);
std::optional<Digest> digestOfHex(std::string_view hex);

// The digest of the first `size` bytes an open descriptor reads from where
// it stands; `poll` is called between pieces, and may throw to stop.
// Nothing when a read fails or the file ends before.
std::optional<Digest> digestOfDescriptor(int fd, std::uint64_t size, const std::function<void()>& poll = {});

}  // namespace talverine::treecache
