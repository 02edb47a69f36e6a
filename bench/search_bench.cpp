// The Individual Search over the largest database the program handles, with
// a form that matches nobody so that every RIN is read and tested, beside
// the floor it is measured against: INDIV2.DAT and NAME2.DAT read once.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pafwrite/writer.hpp"
#include "run/run_context.hpp"
#include "search/individual_search.hpp"
#include "support/fake_platform.hpp"
#include "synth/generator.hpp"

namespace {

using namespace talverine;
namespace fs = std::filesystem;

constexpr int kIndividuals = 32767;

// One synthetic database on drive C: of a test platform.
struct Database {
    Database() {
        const auto db = synth::generateDatabase({kIndividuals, 1, 2026});
        ok = pafwrite::writeDatabase(db, fake.driveC() / "DATA").ok;
        if (!ok) return;
        context.IndivHeader = paf::readFileHeader(fake.disk, directory + "INDIV2.DAT").header;
        ok = context.IndivHeader.highestNumber == kIndividuals;
    }
    testing::FakePlatform fake;
    run::RunContext context;
    std::string directory = "C:\\DATA\\";
    bool ok = false;
};

Database& database() {
    static Database db;
    return db;
}

void BM_SearchMatchingNobody(benchmark::State& state) {
    Database& db = database();
    if (!db.ok) {
        state.SkipWithError("the synthetic database could not be written");
        return;
    }
    auto platform = db.fake.services();
    paf::IndividualRecord record;
    search::EditorState editor;
    using namespace platform::key;
    for (auto _ : state) {
        // INDIV2.DAT opened and read into memory as the run does before it
        // asks for the starting individual.
        db.context.IndivFile = db.fake.disk.openRead(db.directory + "INDIV2.DAT");
        db.context.IndivFile->preload((kIndividuals + 1ULL) * paf::kIndividualSize);
        // A birth date no individual has, typed in the Birth date field.
        db.fake.keyboard.press({Down, Down}).type("31 DEC 4095").press(F1);
        const paf::RecordNumber rin = search::searchIndividual(platform, db.context, db.directory, record, editor);
        if (rin != search::kNoMatch) state.SkipWithError("the search matched someone");
    }
    state.counters["individuals"] = kIndividuals;
}
BENCHMARK(BM_SearchMatchingNobody)->Unit(benchmark::kMillisecond);

std::string readWhole(const fs::path& path) {
    std::string bytes(static_cast<std::size_t>(fs::file_size(path)), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The floor: the two files the search reads, each read once.
void BM_FloorReadIndividualsAndNames(benchmark::State& state) {
    Database& db = database();
    if (!db.ok) {
        state.SkipWithError("the synthetic database could not be written");
        return;
    }
    const fs::path data = db.fake.driveC() / "DATA";
    for (auto _ : state) {
        std::size_t read = 0;
        for (const char* name : {"INDIV2.DAT", "NAME2.DAT"}) read += readWhole(data / name).size();
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_FloorReadIndividualsAndNames)->Unit(benchmark::kMillisecond);

}  // namespace
