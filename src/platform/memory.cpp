#include "platform/memory.hpp"

#include <sys/mman.h>

#include <utility>

namespace talverine::platform {

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
    if (this != &other) {
        release();
        owner_ = std::exchange(other.owner_, nullptr);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MemoryBlock::~MemoryBlock() { release(); }

void MemoryBlock::release() {
    if (owner_ != nullptr && data_ != nullptr) owner_->give(data_, size_);
    owner_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

std::optional<MemoryBlock> Memory::obtain(std::size_t bytes) {
    ++requests_;
    if (failCountdown_ > 0 && --failCountdown_ == 0) return std::nullopt;
    if (bytes == 0 || blocks_ >= kMaxBlocks || bytes > largestFree()) return std::nullopt;
    // Every block is filled at once by its user, so its pages are made
    // ready in one go rather than one fault at a time.
    void* mapped =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped == MAP_FAILED) return std::nullopt;
    inUse_ += bytes;
    ++blocks_;
    return MemoryBlock(this, static_cast<std::byte*>(mapped), bytes);
}

void Memory::give(std::byte* data, std::size_t size) {
    ::munmap(data, size);
    inUse_ -= size;
    --blocks_;
}

}  // namespace talverine::platform
