// Cost of one record read and one name look-up, each a fresh positioned
// read (and for names a fresh open of NAME2.DAT), on synthetic files.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "paf/records.hpp"
#include "support/fake_platform.hpp"

namespace {

using namespace talverine;

constexpr int kIndividuals = 30000;
constexpr int kNames = 8191;  // a full tree of 13 levels

std::string le16(int value) { return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)}; }

std::string nameAt(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "NAME%05d", index);
    return text;
}

// Fills records[number] with a balanced tree over the sorted texts
// first..last, numbering the nodes in preorder from `next`.
int buildTree(std::vector<std::string>& records, int first, int last, int& next) {
    if (first > last) return 0;
    const int middle = (first + last) / 2;
    const int number = next++;
    const int left = buildTree(records, first, middle - 1, next);
    const int right = buildTree(records, middle + 1, last, next);
    std::string record = le16(left) + nameAt(middle);
    record.resize(2 + paf::kNameTextSize, '\0');
    records[static_cast<std::size_t>(number)] = record + le16(right);
    return number;
}

struct Database {
    Database() {
        std::string indiv(paf::kIndividualSize, ' ');
        for (int rin = 1; rin <= kIndividuals; ++rin) {
            std::string record = le16(rin % kNames + 1) + le16(rin % 97 + 1) + std::string(6, '\0') + (rin % 2 ? "M" : "F");
            record.resize(paf::kIndividualSize, '\0');
            indiv += record;
        }
        testing::writeFile(folder.path() / "DATA" / "INDIV2.DAT", indiv);

        std::vector<std::string> records(kNames + 1, std::string(paf::kNameSize, '\0'));
        int next = 1;
        buildTree(records, 0, kNames - 1, next);
        std::string names;
        for (const auto& r : records) names += r;
        testing::writeFile(folder.path() / "DATA" / "NAME2.DAT", names);
    }

    platform::HostDisk disk() const {
        platform::DriveMap drives;
        drives.map('C', folder.path());
        return platform::HostDisk(drives, folder.path());
    }

    testing::TempFolder folder;
};

const Database& database() {
    static const Database db;
    return db;
}

constexpr std::string_view kDirectory = "C:\\DATA\\";

void BM_ReadIndividual(benchmark::State& state) {
    const platform::HostDisk disk = database().disk();
    const auto file = disk.openRead("C:\\DATA\\INDIV2.DAT");
    if (!file) {
        state.SkipWithError("no INDIV2.DAT");
        return;
    }
    paf::RecordNumber rin = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(paf::readIndividual(*file, rin));
        rin = rin * 7 % kIndividuals + 1;  // scattered over the file
    }
}
BENCHMARK(BM_ReadIndividual);

void BM_NameText(benchmark::State& state) {
    const platform::HostDisk disk = database().disk();
    paf::RecordNumber number = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(paf::nameText(disk, kDirectory, number));
        number = number * 7 % kNames + 1;
    }
}
BENCHMARK(BM_NameText);

// A walk to a leaf of the 13-level tree: 13 reads behind one open.
void BM_FindName(benchmark::State& state) {
    const platform::HostDisk disk = database().disk();
    if (paf::findName(disk, kDirectory, nameAt(0)) == 0) {
        state.SkipWithError("the synthetic tree does not hold its names");
        return;
    }
    int index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(paf::findName(disk, kDirectory, nameAt(index)));
        index = (index + 2) % kNames;  // even indexes are leaves
    }
}
BENCHMARK(BM_FindName);

}  // namespace

