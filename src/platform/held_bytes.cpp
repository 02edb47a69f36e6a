#include "platform/held_bytes.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace talverine::platform {

namespace {

// The least a file in memory holds room for.
constexpr std::size_t kLeastCapacity = 64 * 1024;
// Pages are made ready this far ahead of the end as a file grows: room
// held for growth costs no memory until it is written.
constexpr std::size_t kReadyAhead = 256 * 1024;

}  // namespace

bool HeldBytes::reserve(std::size_t capacity) {
    if (capacity <= buffer_.size()) return true;
    LargeBuffer larger(capacity, LargeBuffer::Pages::ReadyAsUsed);
    if (larger.size() != capacity) return false;
    larger.makeReady(size_);
    if (size_ > 0) std::memcpy(larger.data(), buffer_.data(), size_);
    buffer_ = std::move(larger);
    return true;
}

bool HeldBytes::write(std::uint64_t offset, std::span<const std::byte> bytes) {
    if (bytes.empty()) return true;
    if (offset > std::numeric_limits<std::size_t>::max() - bytes.size()) return false;
    const std::size_t end = static_cast<std::size_t>(offset) + bytes.size();
    if (end > buffer_.size() && !reserve(std::max({end, 2 * buffer_.size(), kLeastCapacity}))) return false;
    buffer_.makeReady(end + kReadyAhead);
    // A buffer starts as zeros, but bytes cut off by clear() may lie
    // between the end and the offset.
    if (offset > size_) std::memset(buffer_.data() + size_, 0, static_cast<std::size_t>(offset) - size_);
    std::memcpy(buffer_.data() + offset, bytes.data(), bytes.size());
    size_ = std::max(size_, end);
    return true;
}

void HeldBytes::read(std::uint64_t offset, std::span<std::byte> out) const {
    const std::size_t held = offset < size_ ? std::min(out.size(), size_ - static_cast<std::size_t>(offset)) : 0;
    if (held > 0) std::memcpy(out.data(), buffer_.data() + offset, held);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(held), out.end(), std::byte{0});
}

}  // namespace talverine::platform
