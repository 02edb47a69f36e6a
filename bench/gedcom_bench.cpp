// Time to convert a generated GEDCOM file: in memory, and through to the
// three PAF files on disk.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gedcom/converter.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace talverine;

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Couples of neighbours, each with the two people after them as children;
// names and places with letters outside ASCII, dates of several forms.
std::string gedcomText(std::size_t people) {
    std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
    for (std::size_t i = 0; i < people; ++i) {
        const std::string n = std::to_string(i);
        text += "0 @I" + n + "@ INDI\n1 NAME Given" + std::to_string(i % 800) + " Mårten /Sürname" +
                std::to_string(i % 3000) + "/\n1 SEX " + (i % 2 ? "F" : "M") + "\n1 REFN " + n + "\n";
        text += "1 BIRT\n2 DATE " + std::string(i % 5 == 0 ? "ABT " : "") + std::to_string(1 + i % 28) + " " +
                kMonths[i % 12] + " " + std::to_string(1700 + i % 300) + "\n2 PLAC Töwn" + std::to_string(i % 500) +
                ", County" + std::to_string(i % 50) + ", Łódź, Poland\n";
        if (i % 3 == 0) text += "1 DEAT\n2 DATE BET 1900 AND 1910\n2 PLAC Rønne, Bornholm, Denmark\n";
        if (i % 4 < 2 && i + 3 < people) text += "1 FAMS @F" + std::to_string(i / 4) + "@\n";
    }
    for (std::size_t i = 0; i + 3 < people; i += 4) {
        text += "0 @F" + std::to_string(i / 4) + "@ FAM\n1 HUSB @I" + std::to_string(i) + "@\n1 WIFE @I" +
                std::to_string(i + 1) + "@\n1 CHIL @I" + std::to_string(i + 2) + "@\n1 CHIL @I" +
                std::to_string(i + 3) + "@\n1 MARR\n2 DATE 12 JUN 1850\n2 PLAC Lund, Sweden\n";
    }
    return text + "0 TRLR\n";
}

void convertInMemory(benchmark::State& state) {
    const std::string text = gedcomText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        gedcom::ConversionResult result = gedcom::convertGedcom(text);
        if (!result.ok) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.database);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["individuals"] = static_cast<double>(state.range(0));
}
BENCHMARK(convertInMemory)->Arg(5000)->Arg(30000)->Unit(benchmark::kMillisecond);

void convertToFiles(benchmark::State& state) {
    const testing::TempFolder temp;
    const std::filesystem::path& folder = temp.path();
    const std::filesystem::path input = folder / "in.ged";
    std::ofstream(input, std::ios::binary) << gedcomText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const gedcom::FileConversionResult result = gedcom::convertFile(input, folder / "out");
        if (!result.ok) state.SkipWithError(result.error.c_str());
    }
}
BENCHMARK(convertToFiles)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
