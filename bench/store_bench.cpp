// One sort of the event-key store at its largest: 32767 entries of 12 bytes
// by the 32-bit key at position 1, for several arrangements of the keys;
// and one sort of a name index of as many 120-byte lines, as text.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/memory.hpp"
#include "store/record_store.hpp"

namespace {

using namespace talverine;

// Times the record store's sort alone, on two shapes of record. Input is made once, before the
// timed loop, from a fixed seed; each iteration then copies it into records 1 to kEntries with the
// clock paused, and only the sort runs on the clock. The store numbers its records from 1 here,
// while the vectors that feed it start at 0, hence the k - 1 in the loops.
constexpr std::int32_t kEntries = 32767;

enum class Arrangement { Random, AllEqual, Sorted, Reversed };

std::vector<std::int32_t> keysFor(Arrangement arrangement) {
    std::vector<std::int32_t> keys(kEntries);
    // The fixed seed lets runs of one build be compared, as each sorts the same keys.
    std::mt19937 random(42);
    // Event keys: month x 1000000 + day x 10000 + year.
    std::uniform_int_distribution<int> month(1, 12), day(1, 28), year(1700, 2025);
    for (std::int32_t i = 0; i < kEntries; ++i) {
        switch (arrangement) {
        case Arrangement::Random:
            keys[i] = month(random) * 1000000 + day(random) * 10000 + year(random);
            break;
        case Arrangement::AllEqual:
            // 4 July 1950 in the packing above: 7 x 1000000 + 4 x 10000 + 1950.
            keys[i] = 7041950;
            break;
        case Arrangement::Sorted:
            keys[i] = i;
            break;
        case Arrangement::Reversed:
            // Falls from 32767 to 1, without duplicates.
            keys[i] = kEntries - i;
            break;
        }
    }
    return keys;
}

void storeSort(benchmark::State& state, Arrangement arrangement) {
    const std::vector<std::int32_t> keys = keysFor(arrangement);
    platform::Memory memory;
    store::RecordStore store(memory);
    const std::array<std::byte, 12> blank{};
    // One more than the entries, as record numbers run up to kEntries itself.
    const std::int16_t handle = store.storeCreate(blank, 12, kEntries + 1);
    if (handle < 0) {
        state.SkipWithError("store not created");
        return;
    }
    const store::SortKey key{0, 4, store::kIntegerKey};

    std::array<std::byte, 12> entry{};
    for (auto _ : state) {
        state.PauseTiming();
        // The sort leaves the store in order, so without this refill every iteration after the
        // first would time sorted input, whatever the arrangement.
        for (std::int32_t k = 1; k <= kEntries; ++k) {
            std::memcpy(entry.data(), &keys[k - 1], 4);
            // The record number fills bytes 8 to 11, outside the 4-byte sort key; bytes 4 to 7
            // stay zero.
            std::memcpy(entry.data() + 8, &k, 4);
            store.storePut(handle, k, entry);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.storeSort(handle, 1, kEntries, key));
    }
    store.storeRelease(handle);
}

BENCHMARK_CAPTURE(storeSort, random, Arrangement::Random)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(storeSort, all_equal, Arrangement::AllEqual)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(storeSort, sorted, Arrangement::Sorted)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(storeSort, reversed, Arrangement::Reversed)->Unit(benchmark::kMillisecond);

// Index lines as the report writes them: many people share a surname.
void indexSort(benchmark::State& state) {
    static constexpr const char* kSurnames[] = {"SMITH", "JONES", "BROWN", "MÜLLER", "LEE", "O'NEILL", "VAN DYKE"};
    static constexpr const char* kGiven[] = {"John", "Mary Ann", "Tom", "Ruth", "Karl Heinz", "Anna"};
    std::mt19937 random(42);
    std::vector<std::array<std::byte, 120>> lines(kEntries);
    for (std::int32_t k = 0; k < kEntries; ++k) {
        // Room for 120 characters and the terminator, so the copy below cannot run past a line.
        char text[121];
        // Only 42 name pairs serve 32767 lines, about 780 each, so many comparisons must read on
        // to the number in brackets, which differs on every line.
        std::snprintf(text, sizeof text, "%s, %s (%d) - %2d Jan %d", kSurnames[random() % 7], kGiven[random() % 6],
                      k + 1, static_cast<int>(random() % 28 + 1), static_cast<int>(random() % 300 + 1700));
        lines[k].fill(std::byte{' '});
        // Leaves the terminator out, so spaces fill the line to its end.
        std::memcpy(lines[k].data(), text, std::strlen(text));
    }
    platform::Memory memory;
    store::RecordStore store(memory);
    const std::int16_t handle = store.storeCreate(lines[0], 120, kEntries + 1);
    if (handle < 0) {
        state.SkipWithError("store not created");
        return;
    }
    const store::SortKey key{0, 120, store::kTextKey};
    for (auto _ : state) {
        state.PauseTiming();
        for (std::int32_t k = 1; k <= kEntries; ++k) store.storePut(handle, k, lines[k - 1]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.storeSort(handle, 1, kEntries, key));
    }
    store.storeRelease(handle);
}
BENCHMARK(indexSort)->Unit(benchmark::kMillisecond);

}  // namespace
