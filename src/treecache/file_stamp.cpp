/*
 * Takes a file's identity and bytes down to values that can be stored and compared. A stamp comes
 * from a status already read, isRacy judges whether its times are old enough to be relied on, and
 * digestOfDescriptor hashes the bytes for when they are not. hexOf and digestOfHex turn a digest
 * into text and back.
 */
#include "treecache/file_stamp.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace talverine::treecache {

namespace {

constexpr std::size_t kReadSize = 1 << 20;

// Longer than any file system's clock tick that the stamp's times could
// fall within.
constexpr std::int64_t kRacySeconds = 2;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Filled by position, so the order must stay that of FileStamp's members; swapped times would
// still compile.
FileStamp stampOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size),
            status.st_mtim.tv_sec,
            status.st_mtim.tv_nsec,
            status.st_ctim.tv_sec,
            status.st_ctim.tv_nsec};
}

// Modified at second 100 and taken at 101 is racy, at 102 no longer. A time ahead of the clock
// gives a negative difference and is racy too.
bool isRacy(const FileStamp& stamp, std::int64_t takenAtSeconds) {
    return takenAtSeconds - stamp.modifiedSeconds < kRacySeconds ||
           takenAtSeconds - stamp.changedSeconds < kRacySeconds;
}

std::string hexOf(const Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// Takes exactly what hexOf writes: two lower-case digits a byte, so "1f" gives 1 * 16 + 15 = 31,
// and "1F" is refused.
std::optional<Digest> digestOfHex(std::string_view hex) {
    Digest digest{};
    if (hex.size() != digest.size() * 2) return std::nullopt;
    for (std::size_t at = 0; at < digest.size(); ++at) {
        const int high = hexValue(hex[2 * at]), low = hexValue(hex[2 * at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        digest[at] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return digest;
}

std::optional<Digest> digestOfDescriptor(int fd, std::uint64_t size, const std::function<void()>& poll) {
    Sha256 hash;
    std::vector<std::byte> buffer(kReadSize);
    while (size > 0) {
        if (poll) poll();
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
        const ssize_t got = ::read(fd, buffer.data(), wanted);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended before `size` bytes, which must not pass for a whole digest.
        if (got <= 0) return std::nullopt;
        hash.add(std::span(buffer).first(static_cast<std::size_t>(got)));
        size -= static_cast<std::uint64_t>(got);
    }
    return hash.digest();
}

}  // namespace talverine::treecache
