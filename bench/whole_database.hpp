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
