#pragma once
// The largest database the program handles, made once per benchmark
// program on drive C: of a test platform (C:\DATA), and the floor that
// whole runs over it are measured against: reading its three PAF files once
// and writing as many bytes as a report holds.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pafwrite/writer.hpp"
#include "support/fake_platform.hpp"
#include "synth/generator.hpp"

namespace talverine::bench {

inline constexpr int kIndividuals = 32767;

struct WholeDatabase {
    WholeDatabase() {
        const auto db = synth::generateDatabase({kIndividuals, 1, 2026});
        ok = pafwrite::writeDatabase(db, fake.driveC() / "DATA").ok;
    }
    testing::FakePlatform fake;
    bool ok = false;
};

inline WholeDatabase& wholeDatabase() {
    static WholeDatabase db;
    return db;
}

inline std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Times `run` over the database, the file it writes removed before each
// time, and counts the bytes of that file under `counter`.
template <typename Run>
void measureRuns(benchmark::State& state, const std::filesystem::path& output, const char* counter, Run run) {
    WholeDatabase& db = wholeDatabase();
    if (!db.ok) {
        state.SkipWithError("the synthetic database could not be written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(output);
        state.ResumeTiming();
        run(db);
    }
    state.counters[counter] = static_cast<double>(std::filesystem::file_size(output));
}

// Times the floor for a report of reportBytes.
inline void measureFloor(benchmark::State& state, WholeDatabase& db, std::size_t reportBytes) {
    const std::filesystem::path data = db.fake.driveC() / "DATA";
    const std::string report(reportBytes, 'x');
    for (auto _ : state) {
        std::size_t read = 0;
        for (const char* name : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"}) read += readWhole(data / name).size();
        benchmark::DoNotOptimize(read);
        std::ofstream out(db.fake.driveC() / "FLOOR.TXT", std::ios::binary | std::ios::trunc);
        out.write(report.data(), static_cast<std::streamsize>(report.size()));
    }
    state.counters["report_bytes"] = static_cast<double>(reportBytes);
}

}  // namespace talverine::bench
