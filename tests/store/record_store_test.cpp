// The record store: slots and handles, block layout, element copies, the
// key orders and the sort engine, down to the order it leaves equal keys in.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory.hpp"
#include "store/held_store.hpp"
#include "store/record_store.hpp"

namespace talverine::store {
namespace {

using Bytes = std::vector<std::byte>;

// 64 MiB, or 67,108,864 bytes. The create case of 6,000,000 elements of 12 bytes, 72,000,000 bytes
// in all, must stay above this limit to be refused, while the largest store the sort tests build
// takes little more than 3 million bytes.
constexpr std::uint64_t kBudget = std::uint64_t{64} << 20;

// The high byte is the slot and the low byte its negation modulo 256, so slot 1 gives 0x01FF (511)
// and slot 10 gives 0x0AF6 (2806). For slots 1 to 10 the result is positive, which keeps handles
// apart from the negative codes.
std::int16_t handleOfSlot(int slot) { return static_cast<std::int16_t>(slot * 256 + 256 - slot); }

// No terminator is stored, so the element size equals the length of the text.
Bytes text(std::string_view value) {
    Bytes bytes(value.size());
    std::memcpy(bytes.data(), value.data(), value.size());
    return bytes;
}

std::string asText(const Bytes& bytes) { return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }

// Takes the bytes as they lie in memory, so the argument's type decides the width and the machine
// decides the byte order. A 64-bit key has to be passed as std::int64_t, since a plain literal
// would give the width of an int.
template <class T>
Bytes le(T value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// Joins the parts without padding, so a field's place is the sum of the sizes before it: after a
// 32-bit number a double begins at offset 4, which a key start counts as position 5.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A sort entry as the sort pass loads it: key, a second number, a tag.
Bytes entry(std::int32_t key, std::int32_t tag) { return concat({le(key), le(std::int32_t{-7}), le(tag)}); }

// Offset 8 skips the 4-byte key and the 4-byte second number that entry() writes first, so the
// element must hold at least 12 bytes.
std::int32_t tagOf(const Bytes& element) {
    std::int32_t tag;
    std::memcpy(&tag, element.data() + 8, sizeof tag);
    return tag;
}

// GoogleTest builds a new fixture for each test, so memory and slots start out empty and the first
// successful create in a test gets handle 511.
class StoreTest : public testing::Test {
protected:
    // Passes the store's answer on unchecked, so a test can expect a handle or a refusal code.
    // Without a template the elements start as zeros, because a short template is padded with
    // them.
    std::int16_t create(std::uint16_t elementSize, std::int32_t count, const Bytes& templateRecord = {}) {
        return store.storeCreate(templateRecord, elementSize, count);
    }

    // A store of elements 1..n holding `elements` (element 0 a template).
    std::int16_t filled(const std::vector<Bytes>& elements) {
        // The first element sets the size for the whole store, so the list must not be empty and
        // its elements must share one length.
        const auto size = static_cast<std::uint16_t>(elements.front().size());
        const std::int16_t handle = create(size, static_cast<std::int32_t>(elements.size()) + 1, Bytes(size));
        // ASSERT macros return without a value and cannot be used in a function that returns one.
        // A failed create is therefore only recorded here, and the puts below fail as well.
        EXPECT_GT(handle, 0);
        for (std::size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(store.storePut(handle, static_cast<std::int32_t>(i + 1), elements[i]), 0);
        }
        return handle;
    }

    Bytes get(std::int16_t handle, std::int32_t index, std::size_t size) {
        // A refused get leaves the buffer as it was, so the caller then receives zeros along with
        // the recorded failure.
        Bytes element(size);
        EXPECT_EQ(store.storeGet(handle, index, element), 0) << "index " << index;
        return element;
    }

    // Both ends are included: first 0 and last 5 give six elements, and a last below first gives
    // none.
    std::vector<Bytes> contents(std::int16_t handle, std::int32_t first, std::int32_t last, std::size_t size) {
        std::vector<Bytes> all;
        for (std::int32_t i = first; i <= last; ++i) all.push_back(get(handle, i, size));
        return all;
    }

    // The store works on this very object, which is why failRequest and blocksInUse on it reach
    // the store's own requests. Members are destroyed in reverse order, so declaring the memory
    // first keeps it alive until the store is gone.
    platform::Memory memory{kBudget};
    RecordStore store{memory};
};

// One sort asked of the store: its range and key.
struct SortCall {
    std::int16_t handle;
    std::int32_t first;
    std::int32_t last;
    SortKey key;
};

// The defaults match entry(), whose 4-byte integer key lies at the start of the element. Key
// starts count from 1, and 0 means the same place as 1. The exactCase and descending flags keep
// their SortKey defaults until a test sets them.
SortCall sortRequest(std::int16_t handle, std::int32_t first, std::int32_t last, std::int16_t keyType = kIntegerKey,
                     std::int16_t keyStart = 0, std::uint16_t keyLength = 4) {
    return {handle, first, last, SortKey{keyStart, keyLength, keyType}};
}

// The code comes back unchanged: 0 after a sort, -1 for a bad handle or key, -4 for a range with
// nothing in it.
std::int16_t sortBy(RecordStore& store, const SortCall& call) {
    return store.storeSort(call.handle, call.first, call.last, call.key);
}

// ---- slots and handles ----

TEST_F(StoreTest, TakesTheLowestFreeSlotAndRefusesAnEleventh) {
    for (int slot = 1; slot <= RecordStore::kSlots; ++slot) EXPECT_EQ(create(12, 3), handleOfSlot(slot));
    EXPECT_EQ(handleOfSlot(1), 511);
    EXPECT_EQ(handleOfSlot(10), 2806);
    EXPECT_EQ(create(12, 3), store_code::Bounds);
    EXPECT_EQ(store.slotsInUse(), 10);

    // A handle is good for one release. The second call on the same handle answers -1 and must not
    // disturb the other nine slots.
    EXPECT_EQ(store.storeRelease(handleOfSlot(3)), 0);
    EXPECT_EQ(store.storeRelease(handleOfSlot(3)), -1);
    EXPECT_EQ(store.storeRelease(handleOfSlot(7)), 0);
    // Slots 3 and 7 are both free now, and the lower one has to be taken first whatever the order
    // of release.
    EXPECT_EQ(create(12, 3), handleOfSlot(3));
    EXPECT_EQ(create(12, 3), handleOfSlot(7));
    for (int slot = 1; slot <= RecordStore::kSlots; ++slot) EXPECT_EQ(store.storeRelease(handleOfSlot(slot)), 0);
    EXPECT_EQ(store.slotsInUse(), 0);
    EXPECT_EQ(memory.blocksInUse(), 0);
}

TEST_F(StoreTest, AHeldStoreIsReleasedOnceWhenItsHolderGoes) {
    {
        HeldStore held(store, create(12, 3));
        EXPECT_EQ(held.handle(), handleOfSlot(1));
        HeldStore taken(std::move(held));
        EXPECT_EQ(held.handle(), 0);
        EXPECT_EQ(store.slotsInUse(), 1) << "moving hands the store on";
        // The new store is created while slot 1 is still held, so it gets slot 2. The assignment
        // then releases slot 1, which leaves one slot in use instead of two.
        taken = HeldStore(store, create(12, 3));
        EXPECT_EQ(taken.handle(), handleOfSlot(2));
        EXPECT_EQ(store.slotsInUse(), 1) << "the store moved over is released";
        taken.release();
        EXPECT_EQ(taken.handle(), 0);
        EXPECT_EQ(store.slotsInUse(), 0);
        // Left unreleased on purpose of the check below: the end of the scope has to give slot 1
        // back, while the holders that were emptied earlier release nothing more.
        HeldStore last(store, create(12, 3));
        EXPECT_EQ(last.handle(), handleOfSlot(1));
    }
    EXPECT_EQ(store.slotsInUse(), 0);
    EXPECT_EQ(memory.blocksInUse(), 0);
}

TEST_F(StoreTest, EveryOperationRefusesABadHandle) {
    ASSERT_EQ(create(12, 3), 511);
    ASSERT_EQ(create(12, 3), handleOfSlot(2));
    ASSERT_EQ(store.storeRelease(handleOfSlot(2)), 0);
    // Covers handles whose two bytes do not match, such as 0x02FF where slot 2 needs 0x02FE, and
    // handles that are well formed but name no live store, such as 0x0BF5 for slot 11 when there
    // are only ten.
    const std::int16_t bad[] = {
        0,
        0x01FE,                             // low byte not the negation of the high byte
        0x01FF + 0x0100,                    // slot 2 with slot 1's low byte
        handleOfSlot(2),                    // released
        handleOfSlot(4),                    // never created
        static_cast<std::int16_t>(0x0BF5),  // slot 11
        static_cast<std::int16_t>(0xFF01),  // slot 255
        -511,
    };
    Bytes record = entry(5, 5);
    for (const std::int16_t handle : bad) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(store.storePut(handle, 1, record), -1);
        EXPECT_EQ(store.storeGet(handle, 1, record), -1);
        EXPECT_EQ(sortBy(store, sortRequest(handle, 0, 2)), -1);
        EXPECT_EQ(store.storeRelease(handle), -1);
    }
    // The refused gets wrote nothing into the caller's record.
    EXPECT_EQ(record, entry(5, 5));
    // Slot 1 is the one live store, and none of the refused releases may have freed it.
    EXPECT_EQ(store.slotsInUse(), 1);
}

// ---- create ----

TEST_F(StoreTest, ARefusedCreateLeavesNoSlotInUse) {
    struct Case {
        const char* what;
        std::uint16_t elementSize;
        std::int16_t storageKind;
        std::int32_t count;
        std::int16_t code;
    };
    // An element size outside 1 to 32768 or storage kind 0 answers -2, while a count or a memory
    // request that cannot be met answers -1. In the 32-bit case 32768 * 131072 is exactly
    // 4,294,967,296, one more than 32 bits can hold.
    const Case cases[] = {
        {"element size 0", 0, 1, 5, -2},
        {"element size 32769", 32769, 1, 5, -2},
        {"storage kind 0", 12, 0, 5, -2},
        {"expanded memory", 12, -1, 5, -1},
        {"negative count", 12, 1, -1, -1},
        {"beyond 32 bits", 32768, 1, 131072, -1},
        {"beyond the budget", 12, 1, 6'000'000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(store.storeCreate(Bytes(12), c.elementSize, c.count, c.storageKind), c.code);
        EXPECT_EQ(store.slotsInUse(), 0);
        EXPECT_EQ(memory.blocksInUse(), 0);
    }

    // Makes the next memory request fail. The first create uses that failure up and must give its
    // slot back, so the second create succeeds and gets slot 1 again.
    memory.failRequest(1);
    EXPECT_EQ(create(12, 3), -1);
    EXPECT_EQ(store.slotsInUse(), 0);
    EXPECT_EQ(create(12, 3), 511);

    platform::Memory small(1216);
    RecordStore tight(small);
    // Any positive kind is main memory; 100 elements take 75 units of 16
    // bytes and one more.
    EXPECT_EQ(tight.storeCreate({}, 12, 100, 5), 511);
    EXPECT_EQ(small.bytesInUse(), 1216u);
    EXPECT_EQ(tight.storeRelease(511), 0);
    // 101 elements take 1212 bytes, which round up to 1216; with the extra 16 that makes 1232,
    // over the budget of 1216. One element more than before is thus enough for a refusal.
    EXPECT_EQ(tight.storeCreate({}, 12, 101, 5), -1);
    EXPECT_EQ(tight.slotsInUse(), 0);
}

TEST_F(StoreTest, SizesTheBlockInWholePagesAndCopiesTheTemplateEverywhere) {
    struct Case {
        std::uint16_t elementSize;
        std::int32_t count;
        std::uint64_t bytes;
    };
    // No element straddles a 65536-byte page, so the tail of a page can go unused. Full pages
    // count whole, the rest is rounded up to 16 bytes, and 16 more are added. For 547 elements of
    // 120 bytes, 546 fill one page, the last takes 128 bytes, and the total is 65536 + 128 + 16.
    // An empty store still takes 16.
    const Case cases[] = {
        {12, 32768, 6 * 65536 + 32 + 16},  // 5461 a page, 2 left over
        {1, 65535, 65536 + 16},            // 65535 a page for single bytes
        {1, 65536, 65536 + 16 + 16},
        {120, 547, 65536 + 128 + 16},  // 546 a page
        {32768, 3, 65536 + 32768 + 16},
        {12, 0, 16},
    };
    const Bytes pattern = text("TEMPLATE-ABCDEFGHIJ");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elementSize << " x " << c.count);
        // The pattern has 19 characters. Elements of 1 and 12 bytes get a template cut to their
        // size, while those of 120 and 32768 bytes get one that is too short and has to be padded.
        Bytes templateRecord(pattern.begin(), pattern.begin() + std::min<std::size_t>(c.elementSize, 19));
        const std::int16_t handle = create(c.elementSize, c.count, templateRecord);
        ASSERT_EQ(handle, 511);
        EXPECT_EQ(memory.bytesInUse(), c.bytes);
        templateRecord.resize(c.elementSize);  // a short template is padded with zeros
        // First, middle and last element, the last lying beyond the first page in the larger
        // stores. With a count of 0 the indexes are 0, 0 and -1, and the test below skips them
        // all.
        for (const std::int32_t index : {0, c.count / 2, c.count - 1}) {
            if (index >= 0 && index < c.count) {
                EXPECT_EQ(get(handle, index, c.elementSize), templateRecord);
            }
        }
        EXPECT_EQ(store.storeRelease(handle), 0);
        EXPECT_EQ(memory.bytesInUse(), 0u);
    }
}

// ---- put and get ----

TEST_F(StoreTest, ElementsKeepTheirBytesAcrossPageBoundaries) {
    for (const std::uint16_t size : {std::uint16_t{120}, std::uint16_t{12}, std::uint16_t{7}, std::uint16_t{1}}) {
        SCOPED_TRACE(size);
        // Single bytes are the exception to the division: a page holds 65535 of them, not 65536.
        // Sizes 12 and 7 leave a few bytes over at the end of each page, where a wrong page step
        // would show.
        const std::int32_t perPage = size == 1 ? 65535 : 65536 / size;
        // Two full pages and three elements more, so the loops cross two page boundaries.
        const std::int32_t count = 2 * perPage + 3;
        const std::int16_t handle = create(size, count);
        ASSERT_GT(handle, 0);
        auto element = [size](std::int32_t index) {
            Bytes bytes(size);
            // The index / 256 term sets elements 256 apart from each other; index * 131 alone
            // repeats its low byte after 256 elements.
            for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = std::byte((index * 131 + index / 256 + k * 7) & 0xFF);
            return bytes;
        };
        // The whole store is written before anything is read back, so an element that overwrote a
        // neighbour is found by the second loop.
        for (std::int32_t i = 0; i < count; ++i) ASSERT_EQ(store.storePut(handle, i, element(i)), 0);
        for (std::int32_t i = 0; i < count; ++i) {
            if (get(handle, i, size) != element(i)) FAIL() << "element " << i;
        }
        EXPECT_EQ(store.storeRelease(handle), 0);
    }
}

TEST_F(StoreTest, AnIndexOutsideTheStoreChangesNothing) {
    const std::int16_t handle = create(12, 5, entry(1, 1));
    ASSERT_EQ(handle, 511);
    // The store has elements 0 to 4, so 5 is the first index past the end. The negative ones must
    // not wrap round to a valid place.
    for (const std::int32_t index : {5, 6, -1, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(index);
        Bytes record = entry(42, 42);
        EXPECT_EQ(store.storeGet(handle, index, record), -2);
        EXPECT_EQ(record, entry(42, 42));
        EXPECT_EQ(store.storePut(handle, index, record), -2);
    }
    // A buffer one byte short of the element size gets the same code as a bad index, in both
    // directions.
    Bytes shortRecord(11);
    EXPECT_EQ(store.storeGet(handle, 1, shortRecord), -2);
    EXPECT_EQ(store.storePut(handle, 1, shortRecord), -2);
    // Index 4 is the last valid one. Writing it must leave element 1 with its template bytes.
    EXPECT_EQ(store.storePut(handle, 4, entry(9, 9)), 0);
    EXPECT_EQ(get(handle, 4, 12), entry(9, 9));
    EXPECT_EQ(get(handle, 1, 12), entry(1, 1));
}

// ---- key orders ----

struct KeyCase {
    const char* what;
    std::int16_t keyType;
    std::int16_t keyStart;
    std::uint16_t keyLength;
    std::int16_t exactCase;
    std::int16_t descending;
    std::vector<Bytes> input;
    std::vector<Bytes> sorted;
};

// The records carry tags or distinct bytes outside the key, so a wrong order shows in the whole
// elements. Text is compared by unsigned byte values. Folding brings capitals to small letters,
// not the reverse: [ (0x5B) and _ (0x5F) come before the letters when folded, but after Z (0x5A)
// in exact case.
std::vector<KeyCase> keyCases() {
    const auto i16 = [](std::int16_t v) { return le(v); };
    const auto f32 = [](float v) { return le(v); };
    const auto f64 = [](double v) { return le(v); };
    const float inf = std::numeric_limits<float>::infinity();
    const double dinf = std::numeric_limits<double>::infinity();
    const std::int32_t min32 = std::numeric_limits<std::int32_t>::min();
    const std::int32_t max32 = std::numeric_limits<std::int32_t>::max();
    const std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
    // Both real cases place -0.0 below 0.0, although the C++ operators call the two equal: it
    // comes first ascending and second descending. The infinities take the ends of the order.
    return {
        {"32-bit integers at position 1",
         kIntegerKey, 0, 4, 0, 0,
         {entry(1, 1), entry(-1, 2), entry(max32, 3), entry(0, 4), entry(min32, 5)},
         {entry(min32, 5), entry(-1, 2), entry(0, 4), entry(1, 1), entry(max32, 3)}},
        {"descending",
         kIntegerKey, 1, 4, 0, 1,
         {entry(1, 1), entry(-1, 2), entry(0, 4)},
         {entry(1, 1), entry(0, 4), entry(-1, 2)}},
        {"16-bit integers at position 3",
         kIntegerKey, 3, 2, 0, 0,
         {concat({i16(9), i16(300)}), concat({i16(1), i16(-2)}), concat({i16(-5), i16(0)})},
         {concat({i16(1), i16(-2)}), concat({i16(-5), i16(0)}), concat({i16(9), i16(300)})}},
        {"64-bit integers over the whole element; an unknown key type is an integer",
         7, 0, 0, 0, 0,
         {le(std::int64_t{1} << 40), le(std::int64_t{-1}), le(min64), le(std::int64_t{0})},
         {le(min64), le(std::int64_t{-1}), le(std::int64_t{0}), le(std::int64_t{1} << 40)}},
        {"single precision",
         kRealKey, 0, 4, 0, 0,
         {f32(1.5f), f32(0.0f), f32(-2.0f), f32(inf), f32(-0.0f), f32(-1.0f), f32(-inf)},
         {f32(-inf), f32(-2.0f), f32(-1.0f), f32(-0.0f), f32(0.0f), f32(1.5f), f32(inf)}},
        {"double precision at position 5, descending",
         kRealKey, 5, 8, 0, 1,
         {concat({le(1), f64(0.0)}), concat({le(2), f64(-1e300)}), concat({le(3), f64(-0.0)}),
          concat({le(4), f64(dinf)}), concat({le(5), f64(-1e-300)})},
         {concat({le(4), f64(dinf)}), concat({le(1), f64(0.0)}), concat({le(3), f64(-0.0)}),
          concat({le(5), f64(-1e-300)}), concat({le(2), f64(-1e300)})}},
        {"text, letters folded",
         kTextKey, 0, 0, 0, 0,
         {text("zebra"), text("Bravo"), text("_ZZZZ"), text("Zulu_"), text("apple"), text("[xxxx")},
         {text("[xxxx"), text("_ZZZZ"), text("apple"), text("Bravo"), text("zebra"), text("Zulu_")}},
        {"text, exact case",
         kTextKey, 0, 0, 1, 0,
         {text("zebra"), text("Bravo"), text("_ZZZZ"), text("Zulu_"), text("apple"), text("[xxxx")},
         {text("Bravo"), text("Zulu_"), text("[xxxx"), text("_ZZZZ"), text("apple"), text("zebra")}},
        {"text, bytes above 127 are unsigned",
         kTextKey, 0, 0, 1, 0,
         {text("\xE9t"), text("zt"), text("\x01t")},
         {text("\x01t"), text("zt"), text("\xE9t")}},
        {"text, one byte at position 3",
         kTextKey, 3, 1, 0, 0,
         {text("a-c-z"), text("z-a-a"), text("m-B-m")},
         {text("z-a-a"), text("m-B-m"), text("a-c-z")}},
        {"text, the rest of the element from position 4",
         kTextKey, 4, 0, 0, 0,
         {text("111bb"), text("222ac"), text("333BA")},
         {text("222ac"), text("333BA"), text("111bb")}},
    };
}

TEST_F(StoreTest, SortsByEachKindOfKey) {
    for (const KeyCase& c : keyCases()) {
        SCOPED_TRACE(c.what);
        const std::int16_t handle = filled(c.input);
        SortCall request = sortRequest(handle, 1, static_cast<std::int32_t>(c.input.size()), c.keyType,
                                           c.keyStart, c.keyLength);
        // The flags are kept as numbers in the table and turned into booleans here, since
        // sortRequest has no parameters for them.
        request.key.exactCase = c.exactCase != 0;
        request.key.descending = c.descending != 0;
        ASSERT_EQ(sortBy(store, request), 0);
        EXPECT_EQ(contents(handle, 1, static_cast<std::int32_t>(c.input.size()), c.input.front().size()), c.sorted);
        store.storeRelease(handle);
    }
}

TEST_F(StoreTest, FoldedTextKeysThatDifferOnlyInCaseAreEqual) {
    const std::vector<Bytes> input = {text("smith"), text("SMITH")};
    for (const std::int16_t exactCase : {0, 1}) {
        const std::int16_t handle = filled(input);
        SortCall request = sortRequest(handle, 1, 2, kTextKey, 0, 0);
        request.key.exactCase = exactCase != 0;
        ASSERT_EQ(sortBy(store, request), 0);
        // In exact case S (0x53) is below s (0x73), so the pair is exchanged. Folded, the keys are
        // equal, and two equal elements stay where they were.
        const std::vector<Bytes> expected = exactCase ? std::vector<Bytes>{input[1], input[0]} : input;
        EXPECT_EQ(contents(handle, 1, 2, 5), expected) << "exactCase " << exactCase;
        store.storeRelease(handle);
    }
}

TEST_F(StoreTest, RefusesKeysTheElementCannotHold) {
    struct Case {
        const char* what;
        std::int16_t keyType;
        std::int16_t keyStart;
        std::uint16_t keyLength;
        std::int16_t code;
    };
    // Elements are 12 bytes long. A 4-byte key at position 9 covers bytes 9 to 12 and fits, while
    // at position 10 it would need byte 13. Integers take 2, 4 or 8 bytes and reals 4 or 8, so
    // length 0, meaning all 12 bytes, works for text but not for an integer.
    const Case cases[] = {
        {"integer width 3", kIntegerKey, 0, 3, -1},
        {"integer of the whole 12 bytes", kIntegerKey, 0, 0, -1},
        {"real width 2", kRealKey, 0, 2, -1},
        {"integer past the end", kIntegerKey, 10, 4, -1},
        {"integer ending at the end", kIntegerKey, 9, 4, 0},
        {"real ending at the end", kRealKey, 5, 8, 0},
        {"text starting past the end", kTextKey, 13, 0, -1},
        {"text starting at the last byte", kTextKey, 12, 0, 0},
        {"text running past the end", kTextKey, 10, 4, -1},
        {"negative key start", kIntegerKey, -1, 4, -1},
    };
    // One store serves all the cases. Those that are accepted reorder it, which does no harm
    // because only the codes are checked.
    const std::int16_t handle = filled({entry(3, 1), entry(2, 2), entry(1, 3)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sortBy(store, sortRequest(handle, 1, 3, c.keyType, c.keyStart, c.keyLength)), c.code);
    }
}

// ---- the range ----

TEST_F(StoreTest, ClipsTheRangeAndRefusesOneRunningBackwards) {
    const std::vector<Bytes> input = {entry(5, 1), entry(4, 2), entry(3, 3), entry(2, 4), entry(1, 5)};
    const std::int16_t handle = filled(input);  // element 0 is all zeros
    // Reads the tags of elements 0 to 5, so each check also shows that elements outside the sorted
    // range kept their places.
    const auto tags = [&] {
        std::vector<std::int32_t> all;
        for (const Bytes& element : contents(handle, 0, 5, 12)) all.push_back(tagOf(element));
        return all;
    };

    // Elements 2 to 4 hold keys 4, 3 and 2 with tags 2, 3 and 4, and come out with tags 4, 3, 2.
    // Elements 0, 1 and 5 stay.
    EXPECT_EQ(sortBy(store, sortRequest(handle, 2, 4)), 0);
    EXPECT_EQ(tags(), (std::vector<std::int32_t>{0, 1, 4, 3, 2, 5}));
    EXPECT_EQ(sortBy(store, sortRequest(handle, 3, 1)), -4);
    EXPECT_EQ(sortBy(store, sortRequest(handle, 7, 7)), -4);  // clipped to 5
    EXPECT_EQ(sortBy(store, sortRequest(handle, 3, 3)), 0);
    EXPECT_EQ(tags(), (std::vector<std::int32_t>{0, 1, 4, 3, 2, 5}));

    // The first index is raised to 0 and the last lowered to 5, so the whole store is sorted,
    // element 0 with its key of 0 included.
    EXPECT_EQ(sortBy(store, sortRequest(handle, -5, -1)), 0);  // -1 as unsigned is beyond the end
    EXPECT_EQ(tags(), (std::vector<std::int32_t>{0, 5, 4, 3, 2, 1}));
    SortCall down = sortRequest(handle, std::numeric_limits<std::int32_t>::min(), 1000);
    down.key.descending = true;
    EXPECT_EQ(sortBy(store, down), 0);
    EXPECT_EQ(tags(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 0}));

    // With no elements the last index is clipped to -1, below the first, so the range counts as
    // running backwards.
    const std::int16_t empty = create(12, 0);
    EXPECT_EQ(sortBy(store, sortRequest(empty, 0, 0)), -4);
}

// ---- the order the engine leaves equal keys in ----

struct Item {
    std::int32_t key;
    std::int32_t tag;
};

// A step-for-step rendering of the sort over a vector: the quicksort with
// its bounded work stack, then the comb sort when the stack cannot be had
// or runs out. Its scans must stay in the range and never exchange the
// pivot. Answers whether the comb sort ran.
bool referenceSort(std::vector<Item>& a, long first, long last, bool stackAvailable, bool descending = false) {
    long L = first, R = last + 1, P = 0, I = 0, J = 0;
    // Strict in both directions, so equal keys are not out of order and cause no exchange.
    // Descending turns the comparison round, which is not the same as reversing an ascending
    // result when keys are equal.
    const auto before = [&](long x, long y) { return descending ? a[x].key > a[y].key : a[x].key < a[y].key; };
    const auto inRange = [&](long x) {
        if (x < L || x >= R) ADD_FAILURE() << "index " << x << " outside [" << L << ", " << R << ")";
        return x;
    };
    // A quarter of the distance between the ends, but at least 2080 / 4 = 520 entries. From 65536
    // entries on, the quicksort is not tried at all.
    const long capacity = std::max(last - first, 2080L) / 4;
    bool comb = !stackAvailable || capacity >= 65536;
    // The braces make a vector holding the single value R, not one of R elements. This bottom
    // entry is the end of the whole range, and popping it ends the quicksort.
    std::vector<long> stack{R};
    enum class Step { Partition, A, B, Meet, Pop, Done } step = comb ? Step::Done : Step::Partition;
    while (step != Step::Done) {
        switch (step) {
        case Step::Partition:
            if (R - L >= 3) {
                P = (L - 1 + R) / 2;
                I = L - 1;
                J = R;
                step = Step::A;
            } else {
                // Two elements need one comparison, and one or none needs nothing. Parts this
                // small go back to the stack without a partition.
                if (R - L == 2 && before(L + 1, L)) std::swap(a[L], a[L + 1]);
                step = Step::Pop;
            }
            break;
        case Step::A:
            ++I;
            if (I == J) {
                step = Step::Meet;
            } else if (before(P, inRange(I))) {
                // The upward scan stops only at an element that belongs strictly after the pivot.
                // Equal keys, the pivot itself included, are passed over, so the pivot is not
                // exchanged during the scans.
                step = Step::B;
            }
            break;
        case Step::B:
            --J;
            if (I == J) {
                step = Step::Meet;
            } else if (before(inRange(J), P)) {
                if (I == P || J == P) ADD_FAILURE() << "the pivot moved during its scan";
                // a[I] belongs after the pivot and a[J] before it, so one exchange settles both,
                // and the upward scan goes on from the next element.
                std::swap(a[I], a[J]);
                step = Step::A;
            }
            break;
        case Step::Meet: {
            const long q = P < I ? I - 1 : I;
            std::swap(a[P], a[q]);
            // Counts the entry about to be pushed. With equal keys throughout, each partition
            // splits off one element and adds one entry, so 521 elements need 520 entries and just
            // fit, while 522 run out. The pivot exchange above has already been made when the comb
            // sort takes over.
            if (static_cast<long>(stack.size()) + 1 > capacity) {
                comb = true;
                step = Step::Done;
            } else {
                stack.push_back(q);
                // The left part is sorted first. The right part waits between the pushed pivot
                // position and the entry below it.
                R = q;
                step = Step::Partition;
            }
            break;
        }
        case Step::Pop:
            // The popped entry is a pivot in its final place, so the next part starts right after
            // it and ends at the entry now on top. An empty stack means the bottom entry was
            // popped and nothing is left to the right.
            L = stack.back() + 1;
            stack.pop_back();
            if (stack.empty()) {
                step = Step::Done;
            } else {
                R = stack.back();
                step = Step::Partition;
            }
            break;
        case Step::Done:
            break;
        }
    }
    if (!comb) return false;
    long gap = last - first + 1;
    bool swapped = true;
    // Ends only after a pass with gap 1 that exchanged nothing, which proves the range sorted.
    // Starting with swapped set makes sure at least one pass is made.
    while (gap != 1 || swapped) {
        // Shrinks the gap before each pass: 3000 elements start with 3000 * 16 / 21 = 2285. Near
        // the end it runs 11, 8, 6, 4, 3, 2, 1, where 9 and 10 are replaced by 11, and a gap of 1
        // would fall to 0 without the correction.
        gap = gap * 16 / 21;
        if (gap == 0) gap = 1;
        if (gap == 9 || gap == 10) gap = 11;
        swapped = false;
        for (long i = first; i + gap <= last; ++i) {
            if (before(i + gap, i)) {
                std::swap(a[i], a[i + gap]);
                swapped = true;
            }
        }
    }
    return true;
}

class EngineOrderTest : public StoreTest {
protected:
    // Sorts `items` (element 0 and elements 1..n) both ways and compares the
    // tags element by element, the key taken as 4 bytes, or as the 2 of
    // its low half (the keys then fit in 16 bits). Answers whether the comb
    // sort ran.
    bool sortsLikeTheSteps(const std::vector<Item>& items, long first, long last, bool stackAvailable,
                           bool descending = false, std::uint16_t keyLength = 4) {
        std::vector<Item> expected = items;
        const bool comb = referenceSort(expected, first, last, stackAvailable, descending);
        // Checks the reference itself first. A wrong prediction is then told apart from a store
        // that disagrees with it.
        EXPECT_TRUE(std::is_sorted(expected.begin() + first, expected.begin() + last + 1,
                                   [&](const Item& x, const Item& y) {
                                       return descending ? x.key > y.key : x.key < y.key;
                                   }));

        const std::int16_t handle = create(12, static_cast<std::int32_t>(items.size()));
        EXPECT_GT(handle, 0);
        for (std::size_t i = 0; i < items.size(); ++i) {
            store.storePut(handle, static_cast<std::int32_t>(i), entry(items[i].key, items[i].tag));
        }
        // Set only after the store has been created and filled, so the request that fails is the
        // one for the work stack.
        if (!stackAvailable) memory.failRequest(1);
        SortCall request = sortRequest(handle, static_cast<std::int32_t>(first), static_cast<std::int32_t>(last),
                                           kIntegerKey, 0, keyLength);
        request.key.descending = descending;
        EXPECT_EQ(sortBy(store, request), 0);
        // Clears the failure in case the sort made no request, so that it cannot hit a later
        // create.
        memory.failRequest(0);
        // The one block left is the store's own.
        EXPECT_EQ(memory.blocksInUse(), 1);  // the work stack is returned
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Bytes element = get(handle, static_cast<std::int32_t>(i), 12);
            // Compares the whole element, so a sort that moved the key without the rest of the
            // record fails too. Element 0 is checked even when the range starts at 1.
            if (element != entry(expected[i].key, expected[i].tag)) {
                ADD_FAILURE() << "element " << i << " holds tag " << tagOf(element) << ", the steps give "
                              << expected[i].tag;
                break;
            }
        }
        store.storeRelease(handle);
        return comb;
    }

    std::vector<Item> randomItems(std::mt19937& random, int count, int distinctKeys) {
        // Gives exactly distinctKeys different values around zero: 5 gives -2 to 2, and 20 gives
        // -10 to 9. With at most 1000 values they also fit the 16-bit keys.
        std::uniform_int_distribution<int> key(-distinctKeys / 2, (distinctKeys - 1) / 2);
        std::vector<Item> items;
        for (int i = 0; i < count; ++i) items.push_back({key(random), i});
        return items;
    }
};

TEST_F(EngineOrderTest, LeavesEqualKeysWhereTheStepsPutThem) {
    std::mt19937 random(20260305);
    std::uniform_int_distribution<int> size(2, 1200);
    const int distinct[] = {1, 2, 3, 5, 20, 1000};
    int quicksorted = 0;
    int fellBack = 0;
    for (int round = 0; round < 200; ++round) {
        // The first twenty rounds take sizes 2 to 21 in turn, so the small parts with their
        // special handling are met on purpose and not by chance.
        const int count = round < 20 ? round + 2 : size(random);
        const std::vector<Item> items = randomItems(random, count, distinct[round % std::size(distinct)]);
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << count << " elements");
        const long first = round % 3 == 0 ? 0 : 1;
        // Every fourth round descending, every fifth by a 16-bit key.
        if (sortsLikeTheSteps(items, first, count - 1, true, round % 4 == 3, round % 5 == 4 ? 2 : 4)) {
            ++fellBack;
        } else {
            ++quicksorted;
        }
        // The checks in the helper do not end the test by themselves. Stopping here keeps the
        // report to the first round that went wrong.
        if (testing::Test::HasFailure()) return;
    }
    // Both ways of finishing were taken: deep runs of equal keys exhaust
    // the 520 entries of the work stack.
    EXPECT_GT(quicksorted, 100);
    EXPECT_GT(fellBack, 10);
}

TEST_F(EngineOrderTest, FallsBackToTheCombSortWithoutAWorkStack) {
    std::mt19937 random(7);
    for (const int distinct : {1, 3, 50, 100000}) {
        SCOPED_TRACE(distinct);
        EXPECT_TRUE(sortsLikeTheSteps(randomItems(random, 3000, distinct), 1, 2999, false));
    }
    // A range needing 65536 stack entries or more goes to the comb sort at once.
    EXPECT_TRUE(sortsLikeTheSteps(randomItems(random, 262146, 5000), 1, 262145, true));
}

// Index lines: texts that fold alike far into the line, and differ, if at
// all, only after it, compared on 100 of their 120 bytes; the last bytes
// carry each line's tag. Equal texts end where the steps put them.
TEST_F(EngineOrderTest, LeavesEqualTextLinesWhereTheStepsPutThem) {
    std::mt19937 random(42);
    const std::string stem = "SMITH, John William Henry Albert Edward";  // 39 characters
    const std::string_view tails[] = {"", " (1)", " (2)", "_", "[", "a", "B"};
    std::vector<std::string> texts;
    for (const std::string_view tail : tails) texts.push_back(stem + std::string(tail));
    std::vector<std::string> folded = texts;
    for (std::string& text : folded)
        for (char& ch : text) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
    // The place of each text in this sorted list becomes an integer key, so referenceSort can
    // stand for the text comparison. The texts are padded to 100 characters for ranking because
    // the store compares that many bytes, blanks included.
    std::vector<std::string> ranked = folded;
    std::sort(ranked.begin(), ranked.end(), [](const std::string& a, const std::string& b) {
        return std::string(a).append(100 - a.size(), ' ') < std::string(b).append(100 - b.size(), ' ');
    });

    std::vector<Item> items(2000);
    std::vector<Bytes> lines;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t pick = random() % texts.size();
        std::string line = texts[pick];
        // Letter case changes nothing in the order.
        for (char& ch : line)
            if (random() % 2 && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        // 116 characters and the 4-byte tag make up the 120 bytes. The key ends at byte 100, so
        // the tag cannot affect the order.
        line.resize(116, ' ');
        Bytes element = text(line);
        const Bytes tag = le(static_cast<std::int32_t>(i + 1));
        element.insert(element.end(), tag.begin(), tag.end());
        lines.push_back(element);
        const auto rank = std::find(ranked.begin(), ranked.end(), folded[pick]) - ranked.begin();
        items[i] = {static_cast<std::int32_t>(rank), static_cast<std::int32_t>(i + 1)};
    }
    // Takes the place of element 0, so that items[i] and store element i describe the same line.
    // The sort starts at 1 and leaves it alone.
    items.insert(items.begin(), Item{0, 0});
    std::vector<Item> expected = items;
    // The quicksort has to finish within its 520 entries; otherwise this test would check the comb
    // sort instead.
    EXPECT_FALSE(referenceSort(expected, 1, static_cast<long>(lines.size()), true));

    const std::int16_t handle = filled(lines);
    ASSERT_EQ(sortBy(store, sortRequest(handle, 1, static_cast<std::int32_t>(lines.size()), kTextKey, 0, 100)), 0);
    const std::vector<Bytes> sorted = contents(handle, 1, static_cast<std::int32_t>(lines.size()), 120);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        std::int32_t tag;
        std::memcpy(&tag, sorted[i].data() + 116, sizeof tag);
        ASSERT_EQ(tag, expected[i + 1].tag) << "line " << i + 1;
    }
}

// Lines sorted without a store come out as a store of the same lines,
// padded with blanks, leaves them: lines equal but for letter case or
// trailing blanks where the steps put them, with the quicksort and with
// the comb sort.
TEST_F(EngineOrderTest, PaddedLinesSortAsAStoreOfThemDoes) {
    std::mt19937 random(11);
    const std::string stems[] = {"SMITH, John William Henry Albert", "SMITH, John William Henry Albert Edward",
                                 "", "Ab", "\x8E\x9A, Eva", "_", "["};
    const std::string_view tails[] = {"", " ", " (1)", "   ", "a", "B", "\xE1"};
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string line = stems[random() % std::size(stems)] + std::string(tails[random() % std::size(tails)]);
        for (char& ch : line)
            if (random() % 2 && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        texts.push_back(line);
    }
    // The store's lines are padded to 120 bytes and the others are not, so trailing blanks are
    // dropped on both sides before comparing. Letter case stays and shows which of several equal
    // lines landed where.
    const auto trimmed = [](std::string_view line) {
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        return std::string(line);
    };
    for (const bool stackAvailable : {true, false}) {
        SCOPED_TRACE(stackAvailable ? "quicksort" : "comb sort");
        std::vector<Bytes> elements;
        // The longest stem has 39 characters and the longest tail 4, so the subtraction stays
        // positive. A line over 120 characters would make it wrap round.
        for (const std::string& line : texts) elements.push_back(text(line + std::string(120 - line.size(), ' ')));
        const std::int16_t handle = filled(elements);
        const auto count = static_cast<std::int32_t>(texts.size());
        if (!stackAvailable) memory.failRequest(1);
        ASSERT_EQ(sortBy(store, sortRequest(handle, 1, count, kTextKey, 0, 120)), 0);
        std::vector<std::string> expected;
        for (const Bytes& element : contents(handle, 1, count, 120)) expected.push_back(trimmed(asText(element)));
        store.storeRelease(handle);

        // The views point into texts, which must stay unchanged while they are in use. It keeps
        // its order for the second round as well.
        std::vector<std::string_view> lines(texts.begin(), texts.end());
        // The failure set above was used up by storeSort, so it has to be set again for this sort.
        if (!stackAvailable) memory.failRequest(1);
        ASSERT_TRUE(sortPaddedLines(lines, 120, memory));
        memory.failRequest(0);
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(trimmed(lines[i]), expected[i]) << "line " << i + 1;
    }
}

// ---- sorted permutations ----

TEST_F(StoreTest, RandomInputComesOutSortedAndWhole) {
    struct Case {
        const char* what;
        std::uint16_t elementSize;
        std::int16_t keyType;
        std::int16_t keyStart;
        std::uint16_t keyLength;
        std::int16_t descending;
    };
    const Case cases[] = {
        {"120-byte lines, folded", 120, kTextKey, 0, 120, 0},
        {"21-byte text keys at position 2 that differ late", 24, kTextKey, 2, 21, 0},
        {"doubles at position 3, descending", 16, kRealKey, 3, 8, 1},
        {"16-bit integers", 2, kIntegerKey, 0, 0, 0},
    };
    std::mt19937 random(1234);
    // Short texts over few letters: many lines equal but for letter case.
    const std::string_view letters = "aAbBzZ_[";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> input(5000, Bytes(c.elementSize));
        for (Bytes& element : input) {
            // Random bytes fill the whole element first and the key is then written over them.
            // What remains outside the key helps to tell elements apart in the permutation check.
            for (std::byte& b : element) b = std::byte(random() & 0xFF);
            if (c.keyType == kTextKey && c.keyLength < c.elementSize) {
                // Letters that fold alike first, then bytes around the
                // capitals and from the upper half of the set.
                const std::string_view late = "aAzZ@[`{_\x80\xC1\xDA\xE0";
                // Offsets 1 to 21 are the 21 key bytes from position 2. The first twelve fold to
                // the same letter, so the order is decided by the nine after them, and a
                // comparison that stops early would fail.
                for (int k = 0; k < 12; ++k) element[1 + k] = std::byte(random() % 2 ? 'a' : 'A');
                for (int k = 12; k < 21; ++k) element[1 + k] = std::byte(late[random() % late.size()]);
            } else if (c.keyType == kTextKey) {
                std::fill(element.begin(), element.end(), std::byte{' '});
                for (int k = 0; k < 4; ++k) element[k] = std::byte(letters[random() % letters.size()]);
            } else if (c.keyType == kRealKey) {
                // Multiples of 1/8 from -125 to 125, which a double holds exactly. Random bytes
                // could form a NaN, which has no place in the order and would make the check below
                // meaningless.
                const double value = static_cast<double>(static_cast<int>(random() % 2001) - 1000) / 8.0;
                std::memcpy(element.data() + c.keyStart - 1, &value, sizeof value);
            }
        }
        const std::int16_t handle = filled(input);
        SortCall request = sortRequest(handle, 1, 5000, c.keyType, c.keyStart, c.keyLength);
        request.key.descending = c.descending != 0;
        ASSERT_EQ(sortBy(store, request), 0);
        const std::vector<Bytes> output = contents(handle, 1, 5000, c.elementSize);

        // Compares keys independently of the store. Only the double case sorts descending, so the
        // text and integer branches do not look at that flag and would need it if such a case were
        // added.
        const auto inOrder = [&](const Bytes& x, const Bytes& y) {
            if (c.keyType == kTextKey) {
                // Turns the position into an offset, with 0 and 1 both giving 0. std::string
                // compares its characters as unsigned bytes, as the store does.
                const auto start = static_cast<std::size_t>(std::max(c.keyStart - 1, 0));
                std::string a = asText(x).substr(start, c.keyLength), b = asText(y).substr(start, c.keyLength);
                for (char& ch : a) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
                for (char& ch : b) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
                return a < b;
            }
            if (c.keyType == kRealKey) {
                double a, b;
                std::memcpy(&a, x.data() + c.keyStart - 1, sizeof a);
                std::memcpy(&b, y.data() + c.keyStart - 1, sizeof b);
                return c.descending ? b < a : a < b;
            }
            // The 2-byte element is its own key, read in the machine's byte order.
            return std::bit_cast<std::int16_t>(std::array{x[0], x[1]}) <
                   std::bit_cast<std::int16_t>(std::array{y[0], y[1]});
        };
        // Asks only for a correct order, not for a certain order among equal keys.
        EXPECT_TRUE(std::is_sorted(output.begin(), output.end(), inOrder));
        std::vector<std::string> have, want;
        for (const Bytes& element : output) have.push_back(asText(element));
        for (const Bytes& element : input) want.push_back(asText(element));
        // An output that repeats one element and loses another can still be in order. Sorting both
        // lists by their full bytes shows whether each element came through the right number of
        // times.
        std::sort(have.begin(), have.end());
        std::sort(want.begin(), want.end());
        EXPECT_TRUE(have == want) << "not a permutation of the input";
        store.storeRelease(handle);
    }
}

}  // namespace
}  // namespace talverine::store
