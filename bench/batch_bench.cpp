// A batch run over the largest database the program handles, to the plain
// file and to iCalendar, beside the same run through the menus and the
// floor: reading the three PAF files once and writing the report's bytes.
// The wall calendar of the same database (every cell crowded) and of the
// bundled sample, with the peak memory of the process.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.hpp"
#include "scenarios/session.hpp"
#include "support/built_print_module.hpp"
#include "whole_database.hpp"

namespace {

using namespace talverine;
namespace fs = std::filesystem;

using bench::WholeDatabase;

// Both kinds of run must end in this one file: batchRun passes its host path, while interactiveRun
// types it as C:\OUT.TXT. The callers below delete it and take its size through this path.
fs::path outputOf(const WholeDatabase& db) { return db.fake.driveC() / "OUT.TXT"; }

void batchRun(WholeDatabase& db, std::vector<std::string_view> arguments) {
    // The argument list holds string_views, so this string has to stay alive, under a name, until
    // the run is over.
    const std::string target = outputOf(db).string();
    arguments.insert(arguments.end(), {"--index", "--output", target, "C:\\DATA"});
    const auto parsed = batch::parseBatchOptions(arguments);
    const batch::BatchServices services{db.fake.clock, db.fake.disk, db.fake.memory, db.fake.printer,
                                        -1,            false,        false,           "20260305T130709Z",
                                        {},            &testing::builtPrintModule()};
    // There is no benchmark state here to report to, so a failed run ends the whole process and
    // its time never appears among the results.
    if (batch::runBatch(*parsed.options, services).status != batch::exit_status::Done) std::abort();
}

void interactiveRun(WholeDatabase& db) {
    using platform::key::Enter;
    // The whole dialogue is queued before the session starts, as runSession takes no input of its
    // own. The file name typed here must stay the one outputOf gives.
    db.fake.keyboard.press({'D', 'E', '0', 'C', 'D'}).type("C:\\OUT.TXT").press(Enter).press({'E', '0'});
    testing::runSession(db.fake, "C:\\DATA");
}

template <typename Run>
void measure(benchmark::State& state, Run run) {
    bench::measureRuns(state, outputOf(bench::wholeDatabase()), "report_bytes", run);
}

void BM_BatchPlain(benchmark::State& state) {
    measure(state, [](WholeDatabase& db) { batchRun(db, {"--format", "plain"}); });
}
void BM_MenusPlain(benchmark::State& state) { measure(state, interactiveRun); }
void BM_BatchIcs(benchmark::State& state) {
    measure(state, [](WholeDatabase& db) { batchRun(db, {"--format", "ics"}); });
}
BENCHMARK(BM_BatchPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenusPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchIcs)->Unit(benchmark::kMillisecond);

// The floor of a report of the size the given run writes.
template <typename Run>
void floor(benchmark::State& state, Run run) {
    WholeDatabase& db = bench::wholeDatabase();
    if (!db.ok) {
        state.SkipWithError("the synthetic database could not be written");
        return;
    }
    // One run outside any timing, made only to learn how many bytes the floor has to write.
    run(db);
    bench::measureFloor(state, db, static_cast<std::size_t>(fs::file_size(outputOf(db))));
}

void BM_FloorPlain(benchmark::State& state) {
    floor(state, [](WholeDatabase& db) { batchRun(db, {"--format", "plain"}); });
}
void BM_FloorIcs(benchmark::State& state) {
    floor(state, [](WholeDatabase& db) { batchRun(db, {"--format", "ics"}); });
}
BENCHMARK(BM_FloorPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorIcs)->Unit(benchmark::kMillisecond);

// The largest resident size of the process so far, in MiB.
double peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so 204800 becomes 200 MiB. The value never falls, so it also
    // covers the benchmarks that ran earlier in the same process.
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

void BM_WallCalendarCrowded(benchmark::State& state) {
    measure(state, [](WholeDatabase& db) { batchRun(db, {"--format", "pdf", "--year", "2027", "--events", "all-birthdays"}); });
    state.counters["peak_MiB"] = peakMegabytes();
}
BENCHMARK(BM_WallCalendarCrowded)->Unit(benchmark::kMillisecond);

void BM_WallCalendarSample(benchmark::State& state) {
    testing::FakePlatform fake;
    // Without the recursive option, copying a folder takes the files directly in it and leaves out
    // its subfolders.
    fs::copy(fs::path(TALVERINE_SOURCE_DIR) / "examples" / "sample", fake.driveC() / "DATA");
    const fs::path out = fake.driveC() / "SAMPLE.PDF";
    const std::string target = out.string();
    const std::vector<std::string_view> arguments{"--format", "pdf", "--year", "2027", "--output", target,
                                                  "C:\\DATA"};
    const auto parsed = batch::parseBatchOptions(arguments);
    const batch::BatchServices services{fake.clock, fake.disk,  fake.memory, fake.printer,
                                        -1,         false,      false,       "",
                                        {},         &testing::builtPrintModule()};
    // Unlike in measure, the output stays in place between iterations, so every run after the
    // first finds SAMPLE.PDF already there.
    for (auto _ : state)
        if (batch::runBatch(*parsed.options, services).status != batch::exit_status::Done) std::abort();
    state.counters["report_bytes"] = static_cast<double>(fs::file_size(out));
    state.counters["peak_MiB"] = peakMegabytes();
}
BENCHMARK(BM_WallCalendarSample)->Unit(benchmark::kMillisecond);

}  // namespace
