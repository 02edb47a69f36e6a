// A whole run over the largest database the program handles, headless,
// beside the floor it is measured against: reading the three PAF files once
// and writing as many bytes as the run's report holds.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "scenarios/session.hpp"
#include "whole_database.hpp"

namespace {

using namespace talverine;
namespace fs = std::filesystem;

using bench::WholeDatabase;
using bench::wholeDatabase;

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
    WholeDatabase& db = wholeDatabase();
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

void floor(benchmark::State& state, Events events) {
    WholeDatabase& db = wholeDatabase();
    if (!db.ok) {
        state.SkipWithError("the synthetic database could not be written");
        return;
    }
    bench::measureFloor(state, db, static_cast<std::size_t>(runReport(db.fake, events)));
}

void BM_FloorBirthdays(benchmark::State& state) { floor(state, Events::Birthdays); }
void BM_FloorMarriages(benchmark::State& state) { floor(state, Events::Marriages); }
BENCHMARK(BM_FloorBirthdays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorMarriages)->Unit(benchmark::kMillisecond);

}  // namespace
