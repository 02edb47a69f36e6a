#include "store/record_store.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace talverine::store {

namespace {

constexpr std::uint32_t kPageBytes = 65536;
constexpr std::uint32_t kUnitBytes = 16;
constexpr std::uint32_t kUnitsPerPage = kPageBytes / kUnitBytes;
constexpr std::uint16_t kLargestElement = 32768;

// The work stack holds at least 2080 / 4 = 520 pending partitions, so long
// runs of equal keys are survived before the comb sort takes over; a range
// that would need 65536 entries or more goes to the comb sort at once.
constexpr std::int64_t kLeastStackSpan = 2080;
constexpr std::int64_t kStackEntryBytes = 4;
constexpr std::int64_t kStackLimit = 65536;

std::uint16_t elementsPerPage(std::uint16_t elementSize) {
    return elementSize == 1 ? std::uint16_t{65535} : static_cast<std::uint16_t>(kPageBytes / elementSize);
}

std::int16_t handleOf(int slotNumber) { return static_cast<std::int16_t>(slotNumber * 256 + (256 - slotNumber)); }

// The element sizes the program sorts: the event keys and the text lines;
// others sort as well, a little slower.
constexpr std::size_t kEventEntrySize = 12;
constexpr std::size_t kLineSize = 120;

// Keys are little-endian, as the host is; the first byte of a word is its
// lowest.
static_assert(std::endian::native == std::endian::little);

template <class Int>
Int load(const std::byte* bytes) {
    Int value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

template <class T>
int threeWay(T a, T b) {
    return (a > b) - (a < b);
}

// The key orders: negative, zero or positive as key a is below, equal to
// or above key b.

template <class Int>
struct IntegerKey {
    using Value = Int;
    static constexpr std::size_t kBytes = sizeof(Int);
    int operator()(const std::byte* a, const std::byte* b) const { return threeWay(load<Int>(a), load<Int>(b)); }
};

// IEEE values ordered through their bit patterns taken as signed integers;
// between two negative values the order turns round, which also puts -0
// just before +0.
template <class Int>
struct RealKey {
    static constexpr std::size_t kBytes = sizeof(Int);
    int operator()(const std::byte* a, const std::byte* b) const {
        const Int x = load<Int>(a);
        const Int y = load<Int>(b);
        const int order = threeWay(x, y);
        return x < 0 && y < 0 ? -order : order;
    }
};

// The numeric keys, a few bytes wide, that a partition scan holds for its
// pivot.
template <class Key>
constexpr bool kHeldKey = requires { Key::kBytes; };

struct ExactTextKey {
    std::size_t length;

    int operator()(const std::byte* a, const std::byte* b) const { return threeWay(std::memcmp(a, b, length), 0); }
};

// Only A-Z are folded, so "_" (95) sorts before every letter.
struct FoldedTextKey {
    std::size_t length;

    static unsigned folded(std::byte value) {
        const auto code = static_cast<unsigned>(value);
        return code - 'A' < 26 ? code + ('a' - 'A') : code;
    }

    // A-Z turned into a-z in each byte of a word at once; bytes from 128 up
    // are left as they are.
    static std::uint64_t foldedWord(std::uint64_t word) {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t high = 0x8080808080808080;
        const std::uint64_t low7 = word & ~high;
        const std::uint64_t atLeastA = low7 + ones * (0x80 - 'A');
        const std::uint64_t aboveZ = low7 + ones * (0x80 - 'Z' - 1);
        const std::uint64_t capital = atLeastA & ~aboveZ & ~word & high;
        return word | (capital >> 2);
    }

    int operator()(const std::byte* a, const std::byte* b) const {
        std::size_t i = 0;
        // Eight bytes at a time: the first byte that differs once folded
        // decides, as it would byte by byte.
        for (; i + 8 <= length; i += 8) {
            const std::uint64_t x = load<std::uint64_t>(a + i);
            const std::uint64_t y = load<std::uint64_t>(b + i);
            if (x == y) continue;
            const std::uint64_t fx = foldedWord(x);
            const std::uint64_t fy = foldedWord(y);
            if (fx == fy) continue;
            const int shift = std::countr_zero(fx ^ fy) & ~7;
            return ((fx >> shift) & 0xFF) < ((fy >> shift) & 0xFF) ? -1 : 1;
        }
        for (; i < length; ++i) {
            const unsigned x = folded(a[i]);
            const unsigned y = folded(b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
        return 0;
    }
};

// Exclusive upper bounds of the partitions still to be sorted, 4 bytes
// each, in a memory block of their own.
class WorkStack {
public:
    explicit WorkStack(const platform::MemoryBlock& block)
        : entries_(block.data()), capacity_(block.size() / kStackEntryBytes) {}

    bool full() const { return depth_ == capacity_; }
    bool empty() const { return depth_ == 0; }
    void push(std::uint32_t bound) { std::memcpy(entries_ + kStackEntryBytes * depth_++, &bound, sizeof bound); }
    std::uint32_t pop() { return load<std::uint32_t>(entries_ + kStackEntryBytes * --depth_); }
    std::uint32_t top() const { return load<std::uint32_t>(entries_ + kStackEntryBytes * (depth_ - 1)); }

private:
    std::byte* entries_;
    std::size_t capacity_;
    std::size_t depth_ = 0;
};

// The elements of one sort, one after another from the start of the
// store's block. kSize is the element size when it is known at compile
// time (the event keys and the lines), 0 when it is given at run time.
template <std::size_t kSize>
class Elements {
public:
    static constexpr std::size_t kElementSize = kSize;

    Elements(std::byte* base, std::size_t size) : base_(base), size_(kSize != 0 ? kSize : size) {}

    std::byte* at(std::int64_t index) const { return base_ + static_cast<std::size_t>(index) * size(); }

    void swap(std::byte* a, std::byte* b) const {
        if constexpr (kSize != 0) {
            std::byte held[kSize];
            std::memcpy(held, a, kSize);
            std::memcpy(a, b, kSize);
            std::memcpy(b, held, kSize);
        } else {
            std::swap_ranges(a, a + size_, b);
        }
    }

    std::size_t size() const { return kSize != 0 ? kSize : size_; }

private:
    std::byte* base_;
    std::size_t size_;
};

// The two tests of an element against a partition's pivot, for orders
// that have them cheaper than the order itself: whether it comes after the
// pivot, and whether before.
template <class After, class Before>
struct Sides {
    After after;
    Before before;
};

// The order of two elements, by index, from their key bytes where they
// lie. An order is also told of every swap, for what it keeps beside the
// elements.
template <class Key, std::size_t kSize>
struct InPlaceOrder {
    Elements<kSize> elements;
    std::uint32_t keyOffset;
    Key key;

    int operator()(std::int64_t a, std::int64_t b) const {
        return key(elements.at(a) + keyOffset, elements.at(b) + keyOffset);
    }
    void swapped(std::int64_t, std::int64_t) {}

    // The order of elements against the pivot of a partition scan. A key
    // of at most 8 bytes is taken once, as the pivot does not move while
    // its partition is scanned.
    auto against(std::int64_t pivot) const {
        if constexpr (kHeldKey<Key>) {
            std::array<std::byte, 8> held{};
            std::memcpy(held.data(), elements.at(pivot) + keyOffset, Key::kBytes);
            return [this, held](std::int64_t i) { return key(elements.at(i) + keyOffset, held.data()); };
        } else {
            return [this, pivot](std::int64_t i) { return (*this)(i, pivot); };
        }
    }

    // For an integer key, whether an element comes after the pivot and
    // whether before it, each one comparison of the key where it lies.
    auto sides(std::int64_t pivot) const
        requires requires { typename Key::Value; }
    {
        using Value = typename Key::Value;
        const Value held = load<Value>(elements.at(pivot) + keyOffset);
        const auto keyOf = [this](std::int64_t i) { return load<Value>(elements.at(i) + keyOffset); };
        return Sides{[=](std::int64_t i) { return keyOf(i) > held; }, [=](std::int64_t i) { return keyOf(i) < held; }};
    }
};

// Spelled out for the compilers that deduce no aggregate's arguments.
template <class Key, std::size_t kSize>
InPlaceOrder(Elements<kSize>, std::uint32_t, Key) -> InPlaceOrder<Key, kSize>;

// Text keys without regard to case, sorted through entries of their own:
// each holds the first bytes of its element's key folded into big-endian
// words, and the element's index. The entries, not the elements, are what
// the sort compares and exchanges, a few words each instead of a whole
// line; the elements are put in the entries' order afterwards. The order
// is the same as FoldedTextKey's, and every step of the sort the same as
// on the elements themselves.
struct FoldedEntry {
    static constexpr std::size_t kWords = 4;
    static constexpr std::size_t kPrefixBytes = kWords * 8;

    std::uint64_t words[kWords];
    std::uint32_t element;
};
constexpr std::size_t kFoldedEntrySize = sizeof(FoldedEntry);
static_assert(std::is_trivially_copyable_v<FoldedEntry>);

// Room for the entries of a sort, its pages made ready at once; none when
// the memory cannot be had.
class FoldedEntries {
public:
    explicit FoldedEntries(std::size_t count) : buffer_(count * kFoldedEntrySize) {
        if (count == 0 || buffer_.size() != count * kFoldedEntrySize) return;
        entries_ = reinterpret_cast<FoldedEntry*>(buffer_.data());
        std::uninitialized_default_construct_n(entries_, count);
    }

    FoldedEntry* get() const { return entries_; }
    explicit operator bool() const { return entries_ != nullptr; }

private:
    platform::LargeBuffer buffer_;
    FoldedEntry* entries_ = nullptr;
};

// The keys of the elements of a store, where they lie.
template <std::size_t kSize>
struct StoredKeys {
    Elements<kSize> elements;
    std::uint32_t keyOffset;
    std::size_t length;

    const std::byte* key(std::uint32_t element) const { return elements.at(element) + keyOffset; }
    // The first bytes of a key, zeros past its end.
    void prefix(std::uint32_t element, std::byte (&out)[FoldedEntry::kPrefixBytes]) const {
        std::memcpy(out, key(element), std::min(length, FoldedEntry::kPrefixBytes));
    }
    int compareFrom(std::size_t from, std::uint32_t a, std::uint32_t b) const {
        return FoldedTextKey{length - from}(key(a) + from, key(b) + from);
    }
};

// Lines taken as padded with blanks to `width` bytes, as the lines of a
// store are: the keys of a sort without a store.
struct PaddedLines {
    std::span<const std::string_view> lines;
    std::size_t width;

    static unsigned at(std::string_view line, std::size_t i) {
        return i < line.size() ? FoldedTextKey::folded(static_cast<std::byte>(line[i])) : unsigned{' '};
    }
    void prefix(std::uint32_t element, std::byte (&out)[FoldedEntry::kPrefixBytes]) const {
        const std::string_view line = lines[element];
        const std::size_t bytes = std::min(width, FoldedEntry::kPrefixBytes);
        const std::size_t given = std::min(line.size(), bytes);
        std::memcpy(out, line.data(), given);
        std::memset(out + given, ' ', bytes - given);
    }
    int compareFrom(std::size_t from, std::uint32_t a, std::uint32_t b) const {
        const std::string_view x = lines[a], y = lines[b];
        // Past the end of both lines, both are blanks.
        const std::size_t end = std::min(width, std::max(x.size(), y.size()));
        for (std::size_t i = from; i < end; ++i) {
            const unsigned p = at(x, i), q = at(y, i);
            if (p != q) return p < q ? -1 : 1;
        }
        return 0;
    }
};

template <std::size_t kSize>
StoredKeys(Elements<kSize>, std::uint32_t, std::size_t) -> StoredKeys<kSize>;

template <class Keys>
class FoldedEntryOrder {
public:
    // Fills entries (one for each key first to last, in order) from the
    // keys' first bytes.
    FoldedEntryOrder(Keys keys, std::size_t length, std::int64_t first, std::int64_t last, FoldedEntry* entries)
        : keys_(keys), entries_(entries), prefix_(std::min(length, FoldedEntry::kPrefixBytes)), length_(length) {
        for (std::int64_t i = first; i <= last; ++i) {
            FoldedEntry& entry = entries[i - first];
            std::byte bytes[FoldedEntry::kPrefixBytes] = {};
            keys.prefix(static_cast<std::uint32_t>(i), bytes);
            // Big-endian, so that integer order is the order of the bytes.
            for (std::size_t w = 0; w < FoldedEntry::kWords; ++w)
                entry.words[w] = __builtin_bswap64(FoldedTextKey::foldedWord(load<std::uint64_t>(bytes + 8 * w)));
            entry.element = static_cast<std::uint32_t>(i);
        }
    }

    int operator()(std::int64_t a, std::int64_t b) const { return compare(entries_[a], entries_[b]); }
    void swapped(std::int64_t, std::int64_t) {}

    // The pivot's entry is taken once, as it does not move while its
    // partition is scanned.
    auto against(std::int64_t pivot) const {
        return [this, held = entries_[pivot]](std::int64_t i) { return compare(entries_[i], held); };
    }

private:
    // Two words at a time, as one 128-bit number: one decision where the
    // first eight bytes alike would take a second.
    int compare(const FoldedEntry& x, const FoldedEntry& y) const {
        using Pair = unsigned __int128;
        for (std::size_t w = 0; w < FoldedEntry::kWords; w += 2) {
            const Pair a = static_cast<Pair>(x.words[w]) << 64 | x.words[w + 1];
            const Pair b = static_cast<Pair>(y.words[w]) << 64 | y.words[w + 1];
            if (a != b) return a < b ? -1 : 1;
        }
        if (length_ == prefix_) return 0;
        return keys_.compareFrom(prefix_, x.element, y.element);
    }

    Keys keys_;
    const FoldedEntry* entries_;
    std::size_t prefix_;
    std::size_t length_;
};

// Puts elements first to last in the order of the sorted entries: the
// element at first + i becomes the one that was at entries[i].element. Each
// cycle of the order is followed with one element carried; an entry done
// is marked by pointing at its own place.
template <std::size_t kSize>
void putInEntryOrder(Elements<kSize> elements, std::int64_t first, std::int64_t last, FoldedEntry* entries,
                     std::byte* carried) {
    const std::size_t size = elements.size();
    const auto from = [&](std::int64_t place) -> std::uint32_t& { return entries[place - first].element; };
    for (std::int64_t start = first; start <= last; ++start) {
        if (from(start) == start) continue;
        std::memcpy(carried, elements.at(start), size);
        std::int64_t place = start;
        for (;;) {
            const std::int64_t source = std::exchange(from(place), static_cast<std::uint32_t>(place));
            if (source == start) break;
            std::memcpy(elements.at(place), elements.at(source), size);
            place = source;
        }
        std::memcpy(elements.at(place), carried, size);
    }
}

// Sorts a range of elements in place: a quicksort with an explicit work
// stack, or a comb sort when the stack cannot be had or runs out. Indices
// are signed 64-bit so that "one before the range" and "one past it" stay
// representable at both ends of a 32-bit store. Order compares two
// elements by index, already in the requested direction.
template <class Order, std::size_t kSize>
class Sorter {
public:
    Sorter(Elements<kSize> elements, Order order) : elements_(elements), order_(order) {}

    void sort(std::int64_t first, std::int64_t last, platform::Memory& memory) {
        const std::int64_t capacity = std::max(last - first, kLeastStackSpan) / 4;
        if (capacity < kStackLimit) {
            if (const auto block = memory.obtain(static_cast<std::size_t>(capacity * kStackEntryBytes))) {
                WorkStack stack(*block);
                if (quicksort(first, last, stack)) return;
            }
        }
        combSort(first, last);
    }

private:
    // The order of elements a and b; an element is equal to itself
    // without being read.
    int order(std::int64_t a, std::int64_t b) const {
        if (a == b) return 0;
        return order_(a, b);
    }
    bool comesBefore(std::int64_t a, std::int64_t b) const { return order(a, b) < 0; }

    void swap(std::int64_t a, std::int64_t b) {
        if (a == b) return;
        elements_.swap(elements_.at(a), elements_.at(b));
        order_.swapped(a, b);
    }

    // False when the work stack ran out; the range is then left as far as
    // it got, for the comb sort to finish.
    bool quicksort(std::int64_t first, std::int64_t last, WorkStack& stack) {
        std::int64_t left = first;
        std::int64_t right = last + 1;
        stack.push(static_cast<std::uint32_t>(right));
        for (;;) {
            while (right - left >= 3) {
                const std::int64_t split = partition(left, right, (left - 1 + right) / 2);
                if (stack.full()) return false;
                stack.push(static_cast<std::uint32_t>(split));
                right = split;
            }
            if (right - left == 2 && comesBefore(left + 1, left)) swap(left, left + 1);
            left = std::int64_t{stack.pop()} + 1;
            if (stack.empty()) return true;
            right = stack.top();
        }
    }

    // Scans [left, right) from both ends against the pivot, compared where
    // it lies. Each scan stops when it reaches the other, so both stay
    // inside the range; neither stops on the pivot itself (it neither comes
    // before nor after itself), so no exchange moves it. The pivot then
    // goes next to where the scans met; its new index is the answer.
    std::int64_t partition(std::int64_t left, std::int64_t right, std::int64_t pivot) {
        if constexpr (requires { order_.sides(pivot); }) return maskedPartition(left, right, pivot, order_.sides(pivot));
        const auto againstPivot = order_.against(pivot);
        const auto ordered = [&](std::int64_t i) { return i == pivot ? 0 : againstPivot(i); };
        std::int64_t i = left - 1;
        std::int64_t j = right;
        for (;;) {
            do {
                if (++i == j) return placePivot(pivot, i);
            } while (ordered(i) <= 0);
            do {
                if (--j == i) return placePivot(pivot, i);
            } while (ordered(j) >= 0);
            swap(i, j);
        }
    }

    // The same scans and exchanges for an order with Sides, its tests made
    // up to 64 elements at a time into the bits of a mask, without a branch
    // for each: a scan then goes from one set bit to the next, where a test
    // of each element in turn would branch either way as often as not. A
    // mask stays true while it is used: only the elements the scans stopped
    // at are exchanged, and those still between the scans stay in place.
    template <class Tests>
    std::int64_t maskedPartition(std::int64_t left, std::int64_t right, std::int64_t pivot, const Tests& tests) {
        std::int64_t i = left - 1;
        std::int64_t j = right;
        // The upward scan's mask: bit b for the element at upAt + b, the
        // elements below upEnd looked at. The downward one's: bit b for the
        // element at downAt - b, looked at down to downEnd. Each is filled
        // from its far end, one place of shift per element. No scan stops
        // on the pivot: its key is neither above nor below itself.
        std::int64_t upAt = left, upEnd = left, downAt = right - 1, downEnd = right;
        std::uint64_t upBits = 0, downBits = 0;
        for (;;) {
            // Up to the first element after i that comes after the pivot, or j.
            for (;;) {
                if (upBits != 0) {
                    i = std::min(upAt + std::countr_zero(upBits), j);
                    upBits &= upBits - 1;
                    break;
                }
                if (upEnd >= j) {
                    i = j;
                    break;
                }
                upAt = upEnd;
                upEnd = std::min(upAt + 64, j);
                for (std::int64_t k = upEnd - 1; k >= upAt; --k)
                    upBits = upBits << 1 | static_cast<std::uint64_t>(tests.after(k));
            }
            if (i == j) return placePivot(pivot, i);
            // Down to the first element before j that comes before the pivot, or i.
            for (;;) {
                if (downBits != 0) {
                    j = std::max(downAt - std::countr_zero(downBits), i);
                    downBits &= downBits - 1;
                    break;
                }
                if (downEnd <= i + 1) {
                    j = i;
                    break;
                }
                downAt = downEnd - 1;
                downEnd = std::max(downEnd - 64, i + 1);
                for (std::int64_t k = downEnd; k <= downAt; ++k)
                    downBits = downBits << 1 | static_cast<std::uint64_t>(tests.before(k));
            }
            if (j == i) return placePivot(pivot, i);
            swap(i, j);
        }
    }

    std::int64_t placePivot(std::int64_t pivot, std::int64_t meet) {
        const std::int64_t place = pivot < meet ? meet - 1 : meet;
        swap(pivot, place);
        return place;
    }

    void combSort(std::int64_t first, std::int64_t last) {
        std::int64_t gap = last - first + 1;
        for (;;) {
            gap = gap * 16 / 21;
            if (gap == 0) gap = 1;
            if (gap == 9 || gap == 10) gap = 11;
            bool swapped = false;
            for (std::int64_t i = first; i + gap <= last; ++i) {
                if (comesBefore(i + gap, i)) {
                    swap(i, i + gap);
                    swapped = true;
                }
            }
            if (gap == 1 && !swapped) return;
        }
    }

    Elements<kSize> elements_;
    Order order_;
};

// An order turned round for a descending sort: before and after trade
// places, equal stays equal.
template <class Order>
struct Reversed {
    Order order;
    int operator()(std::int64_t a, std::int64_t b) const { return order(b, a); }
    void swapped(std::int64_t a, std::int64_t b) { order.swapped(a, b); }
    auto against(std::int64_t pivot) const {
        return [inner = order.against(pivot)](std::int64_t i) { return -inner(i); };
    }
    auto sides(std::int64_t pivot) const
        requires requires { order.sides(pivot); }
    {
        auto inner = order.sides(pivot);
        return Sides{inner.before, inner.after};
    }
};

// The key a sort asks for, checked against the element size.
struct KeySpec {
    std::int16_t type;
    std::uint32_t offset;
    std::uint32_t length;
};

bool widthAllowed(std::int16_t type, std::uint32_t length) {
    switch (type) {
    case kTextKey:
        return true;
    case kRealKey:
        return length == 4 || length == 8;
    default:
        return length == 2 || length == 4 || length == 8;
    }
}

std::optional<KeySpec> keyOf(const SortKey& sortKey, std::uint32_t elementSize) {
    const std::int32_t offset = sortKey.start == 0 ? 0 : sortKey.start - 1;
    if (offset < 0 || static_cast<std::uint32_t>(offset) >= elementSize) return std::nullopt;
    const auto start = static_cast<std::uint32_t>(offset);
    const std::int16_t type = sortKey.type == kRealKey || sortKey.type == kTextKey ? sortKey.type
                                                                                   : std::int16_t{kIntegerKey};
    std::uint32_t length = sortKey.length;
    if (length == 0) length = type == kTextKey ? elementSize - start : elementSize;
    if (start + length > elementSize) return std::nullopt;
    if (!widthAllowed(type, length)) return std::nullopt;
    return KeySpec{type, start, length};
}

}  // namespace

std::byte* RecordStore::Slot::element(std::uint32_t index) const {
    return block.data() + std::size_t{index} * elementSize;
}

RecordStore::RecordStore(platform::Memory& memory) : memory_(memory) {}

RecordStore::Slot* RecordStore::slotOf(std::int16_t handle) {
    return const_cast<Slot*>(std::as_const(*this).slotOf(handle));
}

const RecordStore::Slot* RecordStore::slotOf(std::int16_t handle) const {
    const auto value = static_cast<std::uint16_t>(handle);
    const unsigned slotNumber = value >> 8;
    const unsigned check = value & 0xFFu;
    if (((slotNumber + check) & 0xFFu) != 0 || slotNumber < 1 || slotNumber > kSlots) return nullptr;
    const Slot& slot = slots_[slotNumber - 1];
    return slot.storageKind == 0 ? nullptr : &slot;
}

int RecordStore::slotsInUse() const {
    return static_cast<int>(std::ranges::count_if(slots_, [](const Slot& slot) { return slot.storageKind != 0; }));
}

std::int16_t RecordStore::storeCreate(std::span<const std::byte> templateRecord, std::uint16_t elementSize,
                                      std::int32_t elementCount, std::int16_t storageKind) {
    const auto free = std::ranges::find_if(slots_, [](const Slot& slot) { return slot.storageKind == 0; });
    if (free == slots_.end()) return store_code::Bounds;
    const std::uint16_t size = elementSize;
    if (size == 0 || size > kLargestElement || storageKind == 0) return store_code::NotEnough;
    // Expanded memory is not offered; a negative count cannot be addressed.
    if (storageKind < 0 || elementCount < 0) return store_code::Unsuitable;
    const auto count = static_cast<std::uint32_t>(elementCount);
    if (std::uint64_t{count} * size > std::numeric_limits<std::uint32_t>::max()) return store_code::Unsuitable;

    const std::uint16_t perPage = elementsPerPage(size);
    const std::uint64_t units =
        std::uint64_t{count / perPage} * kUnitsPerPage + (std::uint64_t{count % perPage} * size + kUnitBytes - 1) / kUnitBytes;
    auto block = memory_.obtain(static_cast<std::size_t>((units + 1) * kUnitBytes));
    if (!block) return store_code::Unsuitable;

    Slot& slot = *free;
    slot.block = std::move(*block);
    slot.storageKind = 1;
    slot.elementSize = size;
    slot.count = count;
    // The block comes as zeros: only a template with other bytes is copied
    // in, the first element by hand and then ever longer runs of those
    // already filled.
    const std::size_t given = std::min<std::size_t>(templateRecord.size(), size);
    const bool zeros = std::all_of(templateRecord.begin(), templateRecord.begin() + given,
                                   [](std::byte b) { return b == std::byte{0}; });
    if (!zeros && count > 0) {
        std::byte* elements = slot.block.data();
        std::copy_n(templateRecord.begin(), given, elements);
        const std::size_t total = std::size_t{count} * size;
        for (std::size_t filled = size; filled < total; filled *= 2)
            std::memcpy(elements + filled, elements, std::min(filled, total - filled));
    }
    return handleOf(static_cast<int>(free - slots_.begin()) + 1);
}

std::int16_t RecordStore::storePut(std::int16_t handle, std::int32_t index, std::span<const std::byte> record) {
    Slot* slot = slotOf(handle);
    if (slot == nullptr) return store_code::Unsuitable;
    const auto at = static_cast<std::uint32_t>(index);
    if (at >= slot->count || record.size() < slot->elementSize) return store_code::NotEnough;
    std::memcpy(slot->element(at), record.data(), slot->elementSize);
    return store_code::Ok;
}

std::int16_t RecordStore::storeGet(std::int16_t handle, std::int32_t index, std::span<std::byte> record) const {
    const Slot* slot = slotOf(handle);
    if (slot == nullptr) return store_code::Unsuitable;
    const auto at = static_cast<std::uint32_t>(index);
    if (at >= slot->count || record.size() < slot->elementSize) return store_code::NotEnough;
    std::memcpy(record.data(), slot->element(at), slot->elementSize);
    return store_code::Ok;
}

std::int16_t RecordStore::storeSort(std::int16_t handle, std::int32_t firstAsked, std::int32_t lastAsked,
                                    const SortKey& sortKey) {
    const Slot* slot = slotOf(handle);
    if (slot == nullptr) return store_code::Unsuitable;
    const auto key = keyOf(sortKey, slot->elementSize);
    if (!key) return store_code::Unsuitable;

    const std::int64_t first = std::max(firstAsked, std::int32_t{0});
    const auto asked = static_cast<std::uint32_t>(lastAsked);
    const std::int64_t last = asked >= slot->count ? std::int64_t{slot->count} - 1 : std::int64_t{asked};
    if (last < first) return store_code::Bounds;
    if (last == first) return store_code::Ok;

    const bool descending = sortKey.descending;
    // The comparison and the element size are chosen once, and the loops
    // of the sort are made for them.
    const auto sortAs = [&]<std::size_t kSize>(auto makeOrder) {
        const Elements<kSize> elements(slot->block.data(), slot->elementSize);
        const auto run = [&](auto order) {
            if (descending) {
                Sorter(elements, Reversed<decltype(order)>{order}).sort(first, last, memory_);
            } else {
                Sorter(elements, order).sort(first, last, memory_);
            }
        };
        makeOrder(elements, run);
    };
    const auto sortBy = [&](auto makeOrder) {
        switch (slot->elementSize) {
        case kEventEntrySize: sortAs.template operator()<kEventEntrySize>(makeOrder); break;
        case kLineSize: sortAs.template operator()<kLineSize>(makeOrder); break;
        default: sortAs.template operator()<0>(makeOrder); break;
        }
    };
    const auto inPlace = [&](auto keyOrder) {
        sortBy([&](auto elements, auto run) { run(InPlaceOrder{elements, key->offset, keyOrder}); });
    };
    switch (key->type) {
    case kTextKey:
        if (sortKey.exactCase) {
            inPlace(ExactTextKey{key->length});
        } else {
            sortBy([&](auto elements, auto run) {
                // The entries are a help, not a need: without memory for
                // them the elements are sorted themselves, their keys
                // folded at each comparison.
                const auto count = static_cast<std::size_t>(last - first + 1);
                const FoldedEntries entries(count);
                const std::unique_ptr<std::byte[]> carried(new (std::nothrow) std::byte[slot->elementSize]);
                if (!entries || !carried) {
                    run(InPlaceOrder{elements, key->offset, FoldedTextKey{key->length}});
                    return;
                }
                FoldedEntryOrder order(StoredKeys{elements, key->offset, key->length}, key->length, first, last,
                                       entries.get());
                const Elements<kFoldedEntrySize> entryElements(reinterpret_cast<std::byte*>(entries.get()),
                                                               kFoldedEntrySize);
                const auto lastEntry = static_cast<std::int64_t>(count) - 1;
                if (descending) {
                    Sorter(entryElements, Reversed<decltype(order)>{order}).sort(0, lastEntry, memory_);
                } else {
                    Sorter(entryElements, order).sort(0, lastEntry, memory_);
                }
                putInEntryOrder(elements, first, last, entries.get(), carried.get());
            });
        }
        break;
    case kRealKey:
        if (key->length == 4) {
            inPlace(RealKey<std::int32_t>{});
        } else {
            inPlace(RealKey<std::int64_t>{});
        }
        break;
    default:
        if (key->length == 2) {
            inPlace(IntegerKey<std::int16_t>{});
        } else if (key->length == 4) {
            inPlace(IntegerKey<std::int32_t>{});
        } else {
            inPlace(IntegerKey<std::int64_t>{});
        }
        break;
    }
    return store_code::Ok;
}

bool sortPaddedLines(std::span<std::string_view> lines, std::size_t width, platform::Memory& memory) {
    if (lines.size() < 2) return true;
    const std::size_t count = lines.size();
    const FoldedEntries entries(count);
    // The lines are gathered in order into room of their own: read with no
    // wait on the one before, as following the cycles of the order would.
    platform::LargeBuffer sortedHeld(count * sizeof(std::string_view));
    if (!entries || sortedHeld.size() != count * sizeof(std::string_view)) return false;
    const auto last = static_cast<std::int64_t>(count) - 1;
    FoldedEntryOrder order(PaddedLines{lines, width}, width, 0, last, entries.get());
    const Elements<kFoldedEntrySize> entryElements(reinterpret_cast<std::byte*>(entries.get()), kFoldedEntrySize);
    Sorter(entryElements, order).sort(0, last, memory);
    auto* const sorted = reinterpret_cast<std::string_view*>(sortedHeld.data());
    std::uninitialized_default_construct_n(sorted, count);
    for (std::size_t i = 0; i < count; ++i) sorted[i] = lines[entries.get()[i].element];
    std::copy_n(sorted, count, lines.begin());
    return true;
}

std::int16_t RecordStore::storeRelease(std::int16_t handle) {
    Slot* slot = slotOf(handle);
    if (slot == nullptr) return store_code::Unsuitable;
    *slot = Slot{};
    return store_code::Ok;
}

}  // namespace talverine::store
