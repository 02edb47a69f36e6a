// A batch run over the largest database the program handles, to the plain
// file and to iCalendar, beside the same run through the menus and the
// floor: reading the three PAF files once and writing the report's bytes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.hpp"
#include "pafwrite/writer.hpp"
#include "scenarios/session.hpp"
#include "synth/generator.hpp"

namespace {

using namespace talverine;
namespace fs = std::filesystem;

constexpr int kIndividuals = 32767;

struct Database {
    Database() {
        const auto db = synth::generateDatabase({kIndividuals, 1, 2026});
        ok = pafwrite::writeDatabase(db, fake.driveC() / "DATA").ok;
    }
    testing::FakePlatform fake;
    bool ok = false;
};

Database& database() {
    static Database db;
    return db;
}

fs::path outputOf(const Database& db) { return db.fake.driveC() / "OUT.TXT"; }

void batchRun(Database& db, std::vector<std::string_view> arguments) {
    const std::string target = outputOf(db).string();
    arguments.insert(arguments.end(), {"--index", "--output", target, "C:\\DATA"});
    const auto parsed = batch::parseBatchOptions(arguments);
    const batch::BatchServices services{db.fake.clock, db.fake.disk, db.fake.memory, db.fake.printer,
                                        -1,            false,        "20260305T130709Z"};
    if (batch::runBatch(*parsed.options, services).status != batch::exit_status::Done) std::abort();
}

void interactiveRun(Database& db) {
    using platform::key::Enter;
    db.fake.keyboard.press({'D', 'E', '0', 'C', 'D'}).type("C:\\OUT.TXT").press(Enter).press({'E', '0'});
    testing::runSession(db.fake, "C:\\DATA");
}

template <typename Run>
void measure(benchmark::State& state, Run run) {
    Database& db = database();
    if (!db.ok) {
        state.SkipWithError("the synthetic database could not be written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(outputOf(db));
        state.ResumeTiming();
        run(db);
    }
    state.counters["report_bytes"] = static_cast<double>(fs::file_size(outputOf(db)));
}

void BM_BatchPlain(benchmark::State& state) {
    measure(state, [](Database& db) { batchRun(db, {"--format", "plain"}); });
}
void BM_MenusPlain(benchmark::State& state) { measure(state, interactiveRun); }
void BM_BatchIcs(benchmark::State& state) {
    measure(state, [](Database& db) { batchRun(db, {"--format", "ics"}); });
}
BENCHMARK(BM_BatchPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenusPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchIcs)->Unit(benchmark::kMillisecond);

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The floor of a report of the size the given run writes.
template <typename Run>
void floor(benchmark::State& state, Run run) {
    Database& db = database();
    if (!db.ok) {
        state.SkipWithError("the synthetic database could not be written");
        return;
    }
    run(db);
    const std::string report(static_cast<std::size_t>(fs::file_size(outputOf(db))), 'x');
    const fs::path data = db.fake.driveC() / "DATA";
    for (auto _ : state) {
        std::size_t read = 0;
        for (const char* name : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"}) read += readWhole(data / name).size();
        benchmark::DoNotOptimize(read);
        std::ofstream out(db.fake.driveC() / "FLOOR.TXT", std::ios::binary | std::ios::trunc);
        out.write(report.data(), static_cast<std::streamsize>(report.size()));
    }
    state.counters["report_bytes"] = static_cast<double>(report.size());
}

void BM_FloorPlain(benchmark::State& state) {
    floor(state, [](Database& db) { batchRun(db, {"--format", "plain"}); });
}
void BM_FloorIcs(benchmark::State& state) {
    floor(state, [](Database& db) { batchRun(db, {"--format", "ics"}); });
}
BENCHMARK(BM_FloorPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorIcs)->Unit(benchmark::kMillisecond);

}  // namespace
