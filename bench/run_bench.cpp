// A whole run over the largest database the program handles, headless,
// beside the floor it is measured against: reading the three PAF files once
// and writing as many bytes as the run's report holds.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pafwrite/writer.hpp"
#include "scenarios/session.hpp"
#include "synth/generator.hpp"

namespace {

using namespace talverine;
namespace fs = std::filesystem;

constexpr int kIndividuals = 32767;

// One synthetic database for every benchmark of this program, on drive C:
// of a test platform.
struct Database {
    Database() {
        const auto db = synth::generateDatabase({kIndividuals, 1, 2026});
        const auto result = pafwrite::writeDatabase(db, fake.driveC() / "DATA");
        ok = result.ok;
    }
    testing::FakePlatform fake;
    bool ok = false;
};

Database& database() {
    static Database db;
    return db;
}

enum class Events { Birthdays, Marriages };

// Runs the report with its index to C:\OUT.TXT and gives the report's size.
std::uintmax_t runReport(testing::FakePlatform& fake, Events events) {
    using platform::key::Enter;
    auto& keys = fake.keyboard;
    if (events == Events::Marriages) keys.press({'B', 'C'});
    keys.press({'D', 'E', '0', 'C', 'D'}).type("C:\\OUT.TXT").press(Enter).press({'E', '0'});
    testing::runSession(fake, "C:\\DATA");
    return fs::file_size(fake.driveC() / "OUT.TXT");
}

void wholeRun(benchmark::State& state, Events events) {
    Database& db = database();
    if (!db.ok) {
        state.SkipWithError("the synthetic database could not be written");
        return;
    }
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(db.fake.driveC() / "OUT.TXT");
        db.fake.display.soonRequests = 0;
        state.ResumeTiming();
        bytes = runReport(db.fake, events);
    }
    state.counters["report_bytes"] = static_cast<double>(bytes);
    // Every item of every long stage asks for the screen to be shown; the
    // terminal front throttles these to one frame in 40 ms.
    state.counters["frame_requests"] = db.fake.display.soonRequests;
}

void BM_WholeRunBirthdaysWithIndex(benchmark::State& state) { wholeRun(state, Events::Birthdays); }
void BM_WholeRunMarriagesWithIndex(benchmark::State& state) { wholeRun(state, Events::Marriages); }
BENCHMARK(BM_WholeRunBirthdaysWithIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRunMarriagesWithIndex)->Unit(benchmark::kMillisecond);

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The floor: the three PAF files read once, and a file of the report's size
// written in one go.
void floor(benchmark::State& state, Events events) {
    Database& db = database();
    if (!db.ok) {
        state.SkipWithError("the synthetic database could not be written");
        return;
    }
    const fs::path data = db.fake.driveC() / "DATA";
    const std::string report(static_cast<std::size_t>(runReport(db.fake, events)), 'x');
    for (auto _ : state) {
        std::size_t read = 0;
        for (const char* name : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"}) read += readWhole(data / name).size();
        benchmark::DoNotOptimize(read);
        std::ofstream out(db.fake.driveC() / "FLOOR.TXT", std::ios::binary | std::ios::trunc);
        out.write(report.data(), static_cast<std::streamsize>(report.size()));
    }
}

void BM_FloorBirthdays(benchmark::State& state) { floor(state, Events::Birthdays); }
void BM_FloorMarriages(benchmark::State& state) { floor(state, Events::Marriages); }
BENCHMARK(BM_FloorBirthdays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorMarriages)->Unit(benchmark::kMillisecond);

}  // namespace
