// Finding the kin of one person in the largest database the program
// handles and naming every relationship, at degrees 4 and 6, beside the
// plain report of the whole database (the cost the kin must stay well
// under), and the same plain report limited with --kin-of. The person is
// the one with the most kin at degree 6 among a spread of RINs. The peak of
// the heap taken while the kin are found is counted by the allocator below.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.hpp"
#include "kin/kin.hpp"
#include "support/built_print_module.hpp"
#include "whole_database.hpp"

namespace {

std::atomic<std::size_t> heapNow{0};
std::atomic<std::size_t> heapPeak{0};

void* counted(std::size_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) throw std::bad_alloc();
    const std::size_t now = heapNow += malloc_usable_size(memory);
    for (std::size_t peak = heapPeak; now > peak && !heapPeak.compare_exchange_weak(peak, now);) {
    }
    return memory;
}

void uncounted(void* memory) {
    if (memory == nullptr) return;
    heapNow -= malloc_usable_size(memory);
    std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* memory) noexcept { uncounted(memory); }
void operator delete[](void* memory) noexcept { uncounted(memory); }
void operator delete(void* memory, std::size_t) noexcept { uncounted(memory); }
void operator delete[](void* memory, std::size_t) noexcept { uncounted(memory); }

namespace {

using namespace talverine;
namespace fs = std::filesystem;

using bench::WholeDatabase;

constexpr std::string_view kData = "C:\\DATA\\";

std::size_t kinCount(const kin::FamilyLinks& links, paf::RecordNumber rin) {
    return kin::findKin(links, rin, {6, true}).size();
}

// The person with the most kin at degree 6 among every 97th RIN.
paf::RecordNumber busiestPerson(const kin::FamilyLinks& links) {
    paf::RecordNumber chosen = 1;
    std::size_t most = 0;
    for (paf::RecordNumber rin = 1; rin <= links.highestPerson(); rin += 97) {
        const std::size_t count = kinCount(links, rin);
        if (count > most) {
            most = count;
            chosen = rin;
        }
    }
    return chosen;
}

paf::RecordNumber benchPerson() {
    static const paf::RecordNumber person = [] {
        WholeDatabase& db = bench::wholeDatabase();
        const auto links = kin::FamilyLinks::open(db.fake.disk, kData);
        return links ? busiestPerson(*links) : 0;
    }();
    return person;
}

void batchPlain(WholeDatabase& db, std::vector<std::string_view> arguments) {
    const std::string target = (db.fake.driveC() / "OUT.TXT").string();
    arguments.insert(arguments.end(), {"--output", target, "C:\\DATA"});
    const auto parsed = batch::parseBatchOptions(arguments);
    const batch::BatchServices services{db.fake.clock, db.fake.disk, db.fake.memory, db.fake.printer,
                                        -1,            false,        false,           "20260305T130709Z",
                                        {},            &testing::builtPrintModule()};
    if (batch::runBatch(*parsed.options, services).status != batch::exit_status::Done) std::abort();
}

void BM_PlainReport(benchmark::State& state) {
    WholeDatabase& db = bench::wholeDatabase();
    if (!db.ok) return state.SkipWithError("the synthetic database could not be written");
    for (auto _ : state) batchPlain(db, {"--format", "plain"});
}
BENCHMARK(BM_PlainReport)->Unit(benchmark::kMillisecond);

// Opening the PAF files, the walk, and the words of every relative.
void BM_KinAndWords(benchmark::State& state) {
    WholeDatabase& db = bench::wholeDatabase();
    const paf::RecordNumber person = benchPerson();
    if (!db.ok || person == 0) return state.SkipWithError("the synthetic database could not be written");
    const int degree = static_cast<int>(state.range(0));
    std::size_t found = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = heapNow;
        heapPeak = before;
        const auto links = kin::FamilyLinks::open(db.fake.disk, kData);
        const kin::Kin kin = kin::findKin(*links, person, {degree, true});
        std::size_t letters = 0;
        for (paf::RecordNumber rin = 1; rin <= links->highestPerson(); ++rin)
            if (const kin::Relationship* relationship = kin.of(rin))
                letters += kin::relationshipWords(*relationship).size();
        benchmark::DoNotOptimize(letters);
        found = kin.size();
        peak = std::max(peak, heapPeak - before);
    }
    state.counters["person"] = person;
    state.counters["kin"] = static_cast<double>(found);
    state.counters["heap_peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_KinAndWords)->Arg(4)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_PlainReportOfTheKin(benchmark::State& state) {
    WholeDatabase& db = bench::wholeDatabase();
    const paf::RecordNumber person = benchPerson();
    if (!db.ok || person == 0) return state.SkipWithError("the synthetic database could not be written");
    const std::string rin = std::to_string(person);
    const std::string degree = std::to_string(state.range(0));
    for (auto _ : state) batchPlain(db, {"--format", "plain", "--kin-of", rin, "--degree", degree});
}
BENCHMARK(BM_PlainReportOfTheKin)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
