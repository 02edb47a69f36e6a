// Gathering limited to the family of one person in the largest database the
// program handles: the descendants of the founder with the most of them and
// the ancestors of the last-born child, each through the execution driver with the starting
// individual chosen by RIN, beside the floor of reading the three PAF files
// once.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "gather/execution.hpp"
#include "paf/date.hpp"
#include "pafwrite/writer.hpp"
#include "platform/keys.hpp"
#include "run/run_stop.hpp"
#include "support/run_harness.hpp"
#include "synth/generator.hpp"

namespace {

using namespace talverine;
namespace fs = std::filesystem;

constexpr int kIndividuals = 32767;

// The result is indexed by position in db.people, not by RIN. Deleted children are marked too, so
// callers test `deleted` themselves.
std::vector<bool> children(const pafwrite::Database& db) {
    std::vector<bool> isChild(db.people.size());
    for (const pafwrite::Family& family : db.families)
        for (std::size_t child : family.children) isChild[child] = true;
    return isChild;
}

// The founder (someone without parents) with the most descendants.
paf::RecordNumber largestFounder(const pafwrite::Database& db) {
    const std::vector<bool> isChild = children(db);
    paf::RecordNumber chosen = 0;
    std::size_t most = 0;
    // Holds the last founder whose walk reached each person. The starting value, people.size(), is
    // no valid index, so it matches no founder, and nothing has to be cleared between walks: a
    // child of founders 0 and 1 is marked 0, then 1, and counts for both.
    std::vector<std::size_t> seenBy(db.people.size(), db.people.size());
    for (std::size_t founder = 0; founder < db.people.size(); ++founder) {
        if (db.people[founder].deleted || isChild[founder]) continue;
        std::size_t count = 0;
        std::vector<std::size_t> pending{founder};
        seenBy[founder] = founder;
        while (!pending.empty()) {
            const std::size_t person = pending.back();
            pending.pop_back();
            // The founder counts too, so a live founder scores at least 1 and beats the initial 0;
            // 0 is returned only when there is no live founder.
            ++count;
            for (std::size_t family : db.people[person].spouseIn)
                for (std::size_t child : db.families[family].children)
                    if (seenBy[child] != founder && !db.people[child].deleted) {
                        // Marked when pushed, not when popped, so a person reached through two
                        // lines, as when cousins marry, is queued and counted once.
                        seenBy[child] = founder;
                        pending.push_back(child);
                    }
        }
        if (count > most) {
            most = count;
            // Positions start at 0 and RINs at 1, so position 0 becomes RIN 1. The strict
            // comparison above leaves a tie with the lower RIN.
            chosen = static_cast<paf::RecordNumber>(founder + 1);
        }
    }
    return chosen;
}

// The live child born last: the bottom of the deepest pedigrees.
paf::RecordNumber lastBornChild(const pafwrite::Database& db) {
    const std::vector<bool> isChild = children(db);
    paf::RecordNumber chosen = 0;
    // Below any date with parts of zero or more, so even a birth decoded as 0, 0, 0 can be chosen.
    std::tuple<int, int, int> latest{-1, -1, -1};
    for (std::size_t i = 0; i < db.people.size(); ++i) {
        if (db.people[i].deleted || !isChild[i]) continue;
        const paf::DateParts born = paf::decodeDate(db.people[i].birth.date);
        const std::tuple<int, int, int> when{born.year, born.month, born.day};
        // Tuples compare year first, then month, then day: 1990-02-01 is later than 1990-01-31. On
        // equal dates the higher RIN wins.
        if (when >= latest) {
            latest = when;
            chosen = static_cast<paf::RecordNumber>(i + 1);
        }
    }
    return chosen;
}

// Writes the synthetic database once and picks both starting people from the copy in memory, so
// their RINs are set even when writing fails; `ok` has to be checked before the files are used.
struct Database {
    Database() {
        const auto db = synth::generateDatabase({kIndividuals, 1, 2026});
        ok = pafwrite::writeDatabase(db, harness.folder()).ok;
        founder = largestFounder(db);
        lastBorn = lastBornChild(db);
    }
    testing::RunHarness harness;
    bool ok = false;
    paf::RecordNumber founder = 0;
    paf::RecordNumber lastBorn = 0;
};

Database& database() {
    // Built on the first call and shared by all the benchmarks here, so whatever a run leaves in
    // the harness is still there for the next one.
    static Database db;
    return db;
}

// One gathering to the end of the walk; the files of the run are closed
// as the shell closes them.
void gatherFamily(benchmark::State& state, std::int16_t scope, std::int16_t eventKind, paf::RecordNumber start) {
    Database& db = database();
    if (!db.ok || start < 1) {
        state.SkipWithError("the synthetic database could not be written");
        return;
    }
    testing::RunHarness& h = db.harness;
    // The context outlives each benchmark, so both fields are set anew here or the previous
    // benchmark's choice would remain.
    h.context.Scope = scope;
    h.context.EventKind = eventKind;
    std::int32_t events = 0;
    int taken = 0;
    for (auto _ : state) {
        // The answers are queued before the run that reads them, and again for each iteration,
        // since a run uses them up.
        h.fake.keyboard.press('A').type(std::to_string(start)).press({platform::key::Enter, 'Y'});
        run::GatheredEvents gathered;
        try {
            gathered = gather::runExecution(h.run);
        } catch (const run::RunStop&) {
            state.SkipWithError("the walk found no events");
            break;
        }
        // Reading the counter and clearing up are kept out of the measured time.
        state.PauseTiming();
        events = gathered.count;
        // std::stoi skips leading blanks, so a counter padded on the left reads correctly.
        taken = std::stoi(testing::textAt(h.fake.screen, 15, 33, 5));  // the walk's own counter
        // The file handles are dropped before TEMP.FIL is removed, so that the next iteration
        // starts without either.
        h.context.IndivFile.reset();
        h.context.MarrFile.reset();
        h.context.EventFile.reset();
        fs::remove(h.folder() / "TEMP.FIL");
        state.ResumeTiming();
    }
    // These describe one gathering, the last, and are not summed over the iterations.
    state.counters["start_rin"] = start;
    state.counters["records_taken"] = taken;
    state.counters["events"] = events;
}

void BM_DescendantBirthdaysOfFounder(benchmark::State& state) {
    gatherFamily(state, run::kDescendantsOnly, run::kBirthdays, database().founder);
}
void BM_DescendantMarriagesOfFounder(benchmark::State& state) {
    gatherFamily(state, run::kDescendantsOnly, run::kMarriages, database().founder);
}
void BM_AncestorBirthdaysOfLastBorn(benchmark::State& state) {
    gatherFamily(state, run::kAncestorsOnly, run::kBirthdays, database().lastBorn);
}
void BM_AncestorMarriagesOfLastBorn(benchmark::State& state) {
    gatherFamily(state, run::kAncestorsOnly, run::kMarriages, database().lastBorn);
}
BENCHMARK(BM_DescendantBirthdaysOfFounder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescendantMarriagesOfFounder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AncestorBirthdaysOfLastBorn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AncestorMarriagesOfLastBorn)->Unit(benchmark::kMillisecond);

std::string readWhole(const fs::path& path) {
    std::string bytes(static_cast<std::size_t>(fs::file_size(path)), '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The floor: the three PAF files read once.
void BM_FloorReadPafFiles(benchmark::State& state) {
    Database& db = database();
    if (!db.ok) {
        state.SkipWithError("the synthetic database could not be written");
        return;
    }
    for (auto _ : state) {
        std::size_t read = 0;
        for (const char* name : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"})
            read += readWhole(db.harness.folder() / name).size();
        // Using the total keeps the compiler from treating the reads' result as unused.
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_FloorReadPafFiles)->Unit(benchmark::kMillisecond);

}  // namespace
