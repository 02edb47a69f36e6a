/*
 * Checks how Memory hands out blocks against a byte budget and a limit on their number, and how
 * LargeBuffer behaves however its pages are prepared. A MemoryBlock gives its bytes and its entry
 * back when it is destroyed or replaced, so the tests steer the counters by resetting, moving and
 * assigning blocks. The expected figures therefore depend on which blocks are still alive at each
 * line.
 */
#include "platform/memory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace talverine::platform {
namespace {

TEST(Memory, BlocksAreZeroedAndCountAgainstTheBudget) {
    Memory memory(1000);
    auto block = memory.obtain(600);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), 600u);
    EXPECT_TRUE(std::all_of(block->data(), block->data() + 600, [](std::byte b) { return b == std::byte{0}; }));
    // The last byte is written to show that the block is usable over its full length; the budget
    // then has 1000 - 600 = 400 left.
    block->data()[599] = std::byte{7};
    EXPECT_EQ(memory.largestFree(), 400u);
    EXPECT_EQ(memory.bytesInUse(), 600u);

    EXPECT_FALSE(memory.obtain(401)) << "more than the budget has left";
    // A request for nothing is refused, even with budget to spare.
    EXPECT_FALSE(memory.obtain(0));
    auto rest = memory.obtain(400);
    ASSERT_TRUE(rest);
    EXPECT_EQ(memory.largestFree(), 0u);
    EXPECT_FALSE(memory.obtain(1));

    block.reset();
    // The 400 bytes of the second block are still out, so 600 are free and not 1000.
    EXPECT_EQ(memory.largestFree(), 600u);
    EXPECT_EQ(memory.blocksInUse(), 1);
}

// Pages made ready as a buffer is used hold zeros and take writes alike,
// whether asked ahead, in pieces, or not at all.
TEST(Memory, LargeBuffersAreZerosHoweverTheirPagesAreMadeReady) {
    // Three megabytes and 123 bytes, so the end does not fall on a page boundary.
    constexpr std::size_t size = (3 << 20) + 123;
    for (const auto pages : {LargeBuffer::Pages::ReadyAtOnce, LargeBuffer::Pages::ReadyAsUsed}) {
        LargeBuffer buffer(size, pages);
        ASSERT_EQ(buffer.size(), size);
        // The calls grow, then ask for less than is already ready, then for more than the buffer
        // has. None of them may disturb the zeros or reach past the end.
        buffer.makeReady(5000);
        buffer.makeReady(1 << 20);
        buffer.makeReady(100);
        buffer.makeReady(size + 4096);
        EXPECT_TRUE(std::all_of(buffer.data(), buffer.data() + size, [](std::byte b) { return b == std::byte{0}; }));
        buffer.data()[size - 1] = std::byte{1};
        LargeBuffer moved = std::move(buffer);
        EXPECT_EQ(moved.data()[size - 1], std::byte{1});
        // The buffer moved from reports size 0, so it no longer claims the bytes the new owner
        // holds.
        EXPECT_EQ(buffer.size(), 0u);
    }
}

TEST(Memory, AtMostFiftyBlocksAreHeld) {
    Memory memory(1 << 20);
    std::vector<MemoryBlock> blocks;
    // Fifty blocks of 16 bytes are 800 in all, far below the budget of a megabyte, so the refusal
    // that follows can come only from the number of blocks.
    for (int i = 0; i < Memory::kMaxBlocks; ++i) {
        auto block = memory.obtain(16);
        ASSERT_TRUE(block) << "block " << i + 1;
        blocks.push_back(std::move(*block));
    }
    EXPECT_FALSE(memory.obtain(16)) << "the 51st block";
    EXPECT_EQ(memory.blocksInUse(), 50);
    blocks.pop_back();
    EXPECT_TRUE(memory.obtain(16)) << "a block returned frees its entry";
}

TEST(Memory, MovingHandsTheBlockOnAndReturnsTheOneReplaced) {
    Memory memory(100);
    auto first = memory.obtain(30);
    auto second = memory.obtain(50);
    ASSERT_TRUE(first && second);
    std::byte* const firstBytes = first->data();

    MemoryBlock moved(std::move(*first));
    // The optional still has a value, but the block inside it is empty; this tests the block, not
    // the optional.
    EXPECT_FALSE(*first);
    EXPECT_EQ(first->size(), 0u);
    EXPECT_EQ(moved.data(), firstBytes);
    EXPECT_EQ(memory.bytesInUse(), 80u) << "a move takes nothing";

    // Of the 80 bytes in use, the 30 that the target held go back, and the 50 change owner without
    // being counted again.
    moved = std::move(*second);
    EXPECT_EQ(memory.bytesInUse(), 50u) << "the block replaced went back";
    EXPECT_EQ(memory.blocksInUse(), 1);
    EXPECT_EQ(moved.size(), 50u);

    // Destroying the emptied blocks must not give back what they passed on, or the counters would
    // fall twice for one block.
    first.reset();
    second.reset();
    EXPECT_EQ(memory.blocksInUse(), 1) << "moved-from blocks return nothing";
    moved = MemoryBlock();
    EXPECT_EQ(memory.bytesInUse(), 0u);
    EXPECT_EQ(memory.blocksInUse(), 0);
}

TEST(Memory, FailRequestRefusesTheNthRequestOnly) {
    Memory memory(1000);
    // The count starts with the next request: the first succeeds and the second is refused despite
    // ample budget.
    memory.failRequest(2);
    auto first = memory.obtain(10);
    EXPECT_TRUE(first);
    EXPECT_FALSE(memory.obtain(10));
    EXPECT_TRUE(memory.obtain(10)) << "only that one request fails";
    // The block from the third request was a temporary and went back at the end of its statement,
    // so just the first 10 bytes remain.
    EXPECT_EQ(memory.bytesInUse(), 10u) << "the refused request took nothing";

    memory.failRequest(1);
    memory.failRequest(0);
    EXPECT_TRUE(memory.obtain(10)) << "0 clears the failure";
}

}  // namespace
}  // namespace talverine::platform
