// Time to make, write and export the largest synthetic database.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "pafwrite/writer.hpp"
#include "support/temp_folder.hpp"
#include "synth/gedcom_export.hpp"
#include "synth/generator.hpp"

namespace {

using talverine::synth::generateDatabase;

// Making the database and freeing it again both fall inside the timed loop.
void BM_Generate(benchmark::State& state) {
    for (auto _ : state) {
        auto db = generateDatabase({static_cast<int>(state.range(0)), 1, 2026});
        benchmark::DoNotOptimize(db.people.data());
    }
    // Gives a rate in individuals per second, so that the sizes 1000 and 32767 can be compared.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Generate)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

// The database is made anew in each pass, so the time covers generation as well as writing. All
// passes write to the same folder.
void BM_GenerateAndWrite(benchmark::State& state) {
    const talverine::testing::TempFolder folder;
    for (auto _ : state) {
        const auto db = generateDatabase({static_cast<int>(state.range(0)), 1, 2026});
        const auto result = talverine::pafwrite::writeDatabase(db, folder.path());
        if (!result.ok) state.SkipWithError(result.error.c_str());
    }
}
BENCHMARK(BM_GenerateAndWrite)->Arg(32767)->Unit(benchmark::kMillisecond);

// The database is made once before the loop, so only the export is timed. It goes to memory, and
// the copy made by str() is counted too.
void BM_GedcomExport(benchmark::State& state) {
    const auto db = generateDatabase({static_cast<int>(state.range(0)), 1, 2026});
    for (auto _ : state) {
        std::ostringstream out;
        talverine::synth::writeGedcom(db, out);
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_GedcomExport)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace
