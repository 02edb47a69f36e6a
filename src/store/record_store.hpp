#pragma once
// The record store: numbered arrays of fixed-size elements held in memory
// blocks outside the general heap, copied in and out by index and sorted in
// place by one key field. Up to 10 stores exist at once, each named by a
// handle. The store sees only bytes, an element size and a key description.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/memory.hpp"

namespace talverine::store {

// Status codes of the store operations; 0 is success.
namespace store_code {
inline constexpr std::int16_t Ok = 0;
inline constexpr std::int16_t Unsuitable = -1;    // bad handle, key or memory
inline constexpr std::int16_t NotEnough = -2;     // bad size, index out of range
inline constexpr std::int16_t Workspace = -3;     // an expanded-memory page could not be mapped
inline constexpr std::int16_t Bounds = -4;        // no free slot, last below first
}  // namespace store_code

enum StoreKeyType : std::int16_t { kIntegerKey = 0, kRealKey = 1, kTextKey = 2 };

// Where a store's elements are kept: any positive kind is main memory, 0 is
// no kind, and negative kinds are expanded memory, which is not offered.
inline constexpr std::int16_t kMainMemory = 1;

// The key field of a sort: `start` is the key's first byte counted from 1
// (0 also the first), `length` its bytes (0: the whole element, or for a
// text key the rest of it). A type other than real or text is integer.
struct SortKey {
    std::int16_t start = 0;
    std::uint16_t length = 0;
    std::int16_t type = kIntegerKey;
    bool descending = false;
    bool exactCase = false;  // text keys compared byte for byte
};

class RecordStore {
public:
    static constexpr int kSlots = 10;

    explicit RecordStore(platform::Memory& memory);

    // A store of `count` elements of `elementSize` bytes: a handle (slot s:
    // s in the high byte, 256 - s in the low byte), or a negative code: -4
    // no free slot; -2 element size 0 or above 32768, or storage kind 0; -1
    // no memory, count x elementSize beyond 32 bits, a negative count, or
    // expanded memory (not offered). Every element starts as a copy of the
    // template, of which the first elementSize bytes are used (missing ones
    // are zeros).
    std::int16_t storeCreate(std::span<const std::byte> templateRecord, std::uint16_t elementSize, std::int32_t count,
                             std::int16_t storageKind = kMainMemory);
    // Copies elementSize bytes from record into element index (or from
    // element index into record). The index is taken as unsigned, so a
    // negative one is out of range (-2), as is a record shorter than an
    // element; nothing is copied then.
    std::int16_t storePut(std::int16_t handle, std::int32_t index, std::span<const std::byte> record);
    std::int16_t storeGet(std::int16_t handle, std::int32_t index, std::span<std::byte> record) const;
    // Sorts elements first to last (clipped to the store) of the store
    // `handle` by `key`: -1 for a bad handle or a key type, width or place
    // the element cannot hold, -4 when last lies below first.
    std::int16_t storeSort(std::int16_t handle, std::int32_t first, std::int32_t last, const SortKey& key);
    // Returns the memory and frees the slot; -1 for a bad handle.
    std::int16_t storeRelease(std::int16_t handle);

    int slotsInUse() const;

private:
    // One store. Its block is sized as pages of 64 KiB that no element
    // straddles, as the PC laid them out; the elements themselves lie one
    // after another from the start of it, which takes no more room.
    struct Slot {
        platform::MemoryBlock block;
        std::int16_t storageKind = 0;  // 1 main memory, 0 free
        std::uint16_t elementSize = 0;
        std::uint32_t count = 0;

        std::byte* element(std::uint32_t index) const;
    };

    // The slot a well-formed handle names, when it is in use.
    Slot* slotOf(std::int16_t handle);
    const Slot* slotOf(std::int16_t handle) const;

    platform::Memory& memory_;
    std::array<Slot, kSlots> slots_;
};

// Puts lines in the order that storeSort gives a store of the same lines,
// each padded with blanks to `width` bytes, sorted first to
// last by a text key over the whole width without regard to case: the
// same steps, without copying the lines into a store. False, with the
// lines as they were, when there is no memory for it.
bool sortPaddedLines(std::span<std::string_view> lines, std::size_t width, platform::Memory& memory);

}  // namespace talverine::store
