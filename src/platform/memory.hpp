#pragma once
// Memory blocks outside the general heap, as the PC hands them out: anonymous
// mappings counted against a budget, at most 50 held at once. The real
// program sets the budget high; tests set it small to reach the paths where
// memory runs out.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace talverine::platform {

class Memory;

// One block, returned to its Memory when it goes. Its bytes start as zeros.
class MemoryBlock {
public:
    MemoryBlock() = default;
    MemoryBlock(MemoryBlock&& other) noexcept;
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;
    ~MemoryBlock();

    std::byte* data() const { return data_; }
    std::size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    friend class Memory;
    MemoryBlock(Memory* owner, std::byte* data, std::size_t size) : owner_(owner), data_(data), size_(size) {}
    void release();

    Memory* owner_ = nullptr;
    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
};

// Bytes for a large buffer of the program's own, such as a PAF file read
// into memory, mapped as the record store's blocks are (huge pages where
// the system has them) but outside its budget. Its bytes start as zeros.
class LargeBuffer {
public:
    // All pages made ready at once, or as makeReady asks for them.
    enum class Pages { ReadyAtOnce, ReadyAsUsed };

    LargeBuffer() = default;
    // Nothing held when the system refuses.
    explicit LargeBuffer(std::size_t bytes, Pages pages = Pages::ReadyAtOnce);
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;
    ~LargeBuffer();

    std::byte* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Makes the pages of the first upTo bytes ready in one go, those not
    // yet ready; a buffer filled bit by bit asks ahead of its writes.
    void makeReady(std::size_t upTo);

private:
    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t ready_ = 0;  // the bytes whose pages have been made ready
};

class Memory {
public:
    static constexpr int kMaxBlocks = 50;
    // What the real program may hold at once; far above anything a PAF
    // database of 32767 records needs.
    static constexpr std::uint64_t kDefaultBudget = std::uint64_t{1} << 32;

    explicit Memory(std::uint64_t budget = kDefaultBudget) : budget_(budget) {}
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // A block of `bytes` (at least 1), or nothing when 50 blocks are held,
    // the budget cannot cover it or the system refuses.
    std::optional<MemoryBlock> obtain(std::size_t bytes);

    // The bytes a new large block could still get.
    std::uint64_t largestFree() const { return budget_ - inUse_; }
    std::uint64_t bytesInUse() const { return inUse_; }
    int blocksInUse() const { return blocks_; }

    // Makes the nth request from now on fail (1 = the next one), as a
    // system short of memory would; 0 clears it.
    void failRequest(int nth) { failCountdown_ = nth; }
    // The requests made so far, for tests that fail each in turn.
    int requests() const { return requests_; }

private:
    friend class MemoryBlock;
    void give(std::byte* data, std::size_t size);

    std::uint64_t budget_;
    std::uint64_t inUse_ = 0;
    int blocks_ = 0;
    int failCountdown_ = 0;
    int requests_ = 0;
};

}  // namespace talverine::platform
