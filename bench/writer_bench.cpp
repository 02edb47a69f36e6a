// Time to write a PAF 2 database of 30000 individuals, fsync included.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "pafwrite/writer.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace talverine;

// Builds the database in memory from the index alone, so it is the same each time. Names repeat by
// remainder: with 30000 people, each of the 3000 surnames is used ten times.
pafwrite::Database database(std::size_t people) {
    pafwrite::Database db;
    db.people.resize(people);
    for (std::size_t i = 0; i < people; ++i) {
        pafwrite::Person& p = db.people[i];
        p.surname = "Surname" + std::to_string(i % 3000);
        p.given1 = "Given" + std::to_string(i % 800);
        p.given2 = "Middle" + std::to_string(i % 200);
        // Even indexes are men and odd ones women, which fits the couples below: i is a multiple
        // of 4 there.
        p.sex = i % 2 ? 'F' : 'M';
        p.birth.date = paf::PafDate{{0x79, 0xE4, 0xF6, 0}};
        p.birth.place = {"Town" + std::to_string(i % 500), "County" + std::to_string(i % 50), "State", "Country"};
        p.idNumber = std::to_string(i);
    }
    // Couples of neighbours, each with the two people after them as children.
    for (std::size_t i = 0; i + 3 < people; i += 4) {
        // People 0 and 1 are the parents of 2 and 3, the next family starts at 4, and a last group
        // of fewer than four is left out. 30000 people give 7500 families.
        pafwrite::Family f;
        f.husband = i;
        f.wife = i + 1;
        f.children = {i + 2, i + 3};
        f.marriage.place = {"Town" + std::to_string(i % 500), "", "", ""};
        // The size is the index this family is about to get, so both links must be added before
        // the family itself.
        db.people[i].spouseIn.push_back(db.families.size());
        db.people[i + 1].spouseIn.push_back(db.families.size());
        db.families.push_back(f);
    }
    return db;
}

// The database is built once, outside the timing, and each pass writes it to the same folder.
void BM_WriteDatabase(benchmark::State& state) {
    const pafwrite::Database db = database(static_cast<std::size_t>(state.range(0)));
    const testing::TempFolder folder;
    for (auto _ : state) {
        const pafwrite::WriteResult result = pafwrite::writeDatabase(db, folder.path());
        if (!result.ok) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.summary.names);
    }
}
BENCHMARK(BM_WriteDatabase)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
