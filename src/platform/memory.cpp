#include "platform/memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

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

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

std::uintptr_t roundedUp(std::uintptr_t value, std::uintptr_t unit) { return (value + unit - 1) / unit * unit; }

// Every block is filled at once by its user, so its pages are made ready
// in one go rather than one fault at a time. A block of megabytes starts
// on a huge-page boundary and asks for huge pages, so that the system
// makes ready a few large pages instead of hundreds of small ones. A
// buffer filled bit by bit has its pages made ready as it goes
// (LargeBuffer::makeReady).
void* mapBlock(std::size_t bytes, bool ready = true) {
    constexpr int kPrivate = MAP_PRIVATE | MAP_ANONYMOUS;
    if (!ready || bytes < kHugePage) {
        void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, kPrivate | (ready ? MAP_POPULATE : 0), -1, 0);
        return mapped == MAP_FAILED ? nullptr : mapped;
    }
    const std::size_t span = bytes + kHugePage;
    void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, kPrivate, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t block = roundedUp(start, kHugePage);
    const std::uintptr_t end = roundedUp(block + bytes, static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)));
    if (block > start) ::munmap(mapped, block - start);
    if (start + span > end) ::munmap(reinterpret_cast<void*>(end), start + span - end);
    void* const held = reinterpret_cast<void*>(block);
    // Both are requests: without them the pages come one fault at a time.
    ::madvise(held, bytes, MADV_HUGEPAGE);
    ::madvise(held, bytes, MADV_POPULATE_WRITE);
    return held;
}

}  // namespace

LargeBuffer::LargeBuffer(std::size_t bytes, Pages pages) {
    if (bytes == 0) return;
    data_ = static_cast<std::byte*>(mapBlock(bytes, pages == Pages::ReadyAtOnce));
    if (data_ == nullptr) return;
    size_ = bytes;
    ready_ = pages == Pages::ReadyAtOnce ? bytes : 0;
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      ready_(std::exchange(other.ready_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        if (data_ != nullptr) ::munmap(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        ready_ = std::exchange(other.ready_, 0);
    }
    return *this;
}

void LargeBuffer::makeReady(std::size_t upTo) {
    upTo = std::min(upTo, size_);
    if (upTo <= ready_) return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t from = ready_ / page * page;
    // A request: without it the pages come one fault at a time.
    ::madvise(data_ + from, upTo - from, MADV_POPULATE_WRITE);
    ready_ = upTo;
}

LargeBuffer::~LargeBuffer() {
    if (data_ != nullptr) ::munmap(data_, size_);
}

std::optional<MemoryBlock> Memory::obtain(std::size_t bytes) {
    ++requests_;
    if (failCountdown_ > 0 && --failCountdown_ == 0) return std::nullopt;
    if (bytes == 0 || blocks_ >= kMaxBlocks || bytes > largestFree()) return std::nullopt;
    void* mapped = mapBlock(bytes);
    if (mapped == nullptr) return std::nullopt;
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
