// The GEDCOM conversion: its time beside the floor it is measured against
// (reading the file, splitting its lines and writing the PAF files' bytes),
// and its peak memory on a large file made mostly of notes.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "gedcom/converter.hpp"
#include "pafwrite/writer.hpp"
#include "support/temp_folder.hpp"
#include "synth/gedcom_export.hpp"
#include "synth/generator.hpp"

namespace {

using namespace talverine;
namespace fs = std::filesystem;

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Couples of neighbours, each with the two people after them as children;
// names and places with letters outside ASCII, dates of several forms.
// With `noteBytes`, each person has a note of about that many bytes.
void writeGedcomText(std::ostream& out, std::size_t people, std::size_t noteBytes = 0) {
    out << "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
    const std::string noteLine(200, 'n');
    for (std::size_t i = 0; i < people; ++i) {
        const std::string n = std::to_string(i);
        out << "0 @I" << n << "@ INDI\n1 NAME Given" << i % 800 << " Mårten /Sürname" << i % 3000 << "/\n1 SEX "
            << (i % 2 ? "F" : "M") << "\n1 REFN " << n << "\n";
        out << "1 BIRT\n2 DATE " << (i % 5 == 0 ? "ABT " : "") << 1 + i % 28 << " " << kMonths[i % 12] << " "
            << 1700 + i % 300 << "\n2 PLAC Töwn" << i % 500 << ", County" << i % 50 << ", Łódź, Poland\n";
        if (i % 3 == 0) out << "1 DEAT\n2 DATE BET 1900 AND 1910\n2 PLAC Rønne, Bornholm, Denmark\n";
        if (i % 4 < 2 && i + 3 < people) out << "1 FAMS @F" << i / 4 << "@\n";
        if (noteBytes > 0) {
            out << "1 NOTE A note on person " << n << "\n";
            for (std::size_t written = 0; written < noteBytes; written += noteLine.size() + 7) {
                out << "2 CONC " << noteLine << "\n";
            }
        }
    }
    for (std::size_t i = 0; i + 3 < people; i += 4) {
        out << "0 @F" << i / 4 << "@ FAM\n1 HUSB @I" << i << "@\n1 WIFE @I" << i + 1 << "@\n1 CHIL @I" << i + 2
            << "@\n1 CHIL @I" << i + 3 << "@\n1 MARR\n2 DATE 12 JUN 1850\n2 PLAC Lund, Sweden\n";
    }
    out << "0 TRLR\n";
}

std::string gedcomText(std::size_t people) {
    std::ostringstream out;
    writeGedcomText(out, people);
    return out.str();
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

// Trees to convert beside their floor: real files of the shared corpus and
// a synthetic tree of the size of Gramps's example tree, its names mixed
// with Cyrillic, Greek, Chinese and Japanese ones as that tree's are.
struct Tree {
    fs::path file;
    bool ok = false;
};

const Tree& corpusTree(std::string_view name) {
    static std::vector<std::pair<std::string, Tree>> trees;
    for (const auto& [known, tree] : trees) {
        if (known == name) return tree;
    }
    Tree tree{fs::path(TALVERINE_SHARED_DIR) / "gedcom" / "corpus" / name};
    tree.ok = fs::exists(tree.file);
    trees.emplace_back(std::string(name), tree);
    return trees.back().second;
}

const Tree& syntheticTree() {
    static const testing::TempFolder folder;
    static const Tree tree = [] {
        Tree made{folder.path() / "synthetic.ged"};
        std::ostringstream exported;
        synth::writeGedcom(synth::generateDatabase({2157, 1, 2026}), exported);
        // One name in 25 in another script.
        const std::string_view others[] = {"Юрий /Жуков/", "Наталья /Щукина/", "Γεώργιος /Παπαδόπουλος/",
                                           "Ελένη /Κωνσταντίνου/", "慕 /林/", "さくら /山田/"};
        std::istringstream in(exported.str());
        std::ofstream out(made.file, std::ios::binary);
        std::size_t names = 0;
        bool replaced = false;  // the GIVN and SURN of a replaced name go with it
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("1 ")) replaced = false;
            if (line.starts_with("1 NAME ") && names++ % 25 == 0) {
                line = "1 NAME " + std::string(others[names % 6]);
                replaced = true;
            } else if (replaced && line.starts_with("2 ")) {
                continue;
            }
            out << line << "\n";
        }
        made.ok = out.good();
        return made;
    }();
    return tree;
}

// Gramps's own example tree, in the GEDCOM form that
// bench/gramps_to_gedcom.py writes, where TALVERINE_BENCH_GRAMPS_GEDCOM
// names it.
const Tree& grampsTree() {
    static const Tree tree = [] {
        const char* given = std::getenv("TALVERINE_BENCH_GRAMPS_GEDCOM");
        Tree named{given ? fs::path(given) : fs::path()};
        named.ok = given && fs::exists(named.file);
        return named;
    }();
    return tree;
}

const Tree& treeOf(std::string_view name) {
    if (name == "synthetic") return syntheticTree();
    if (name == "gramps") return grampsTree();
    return corpusTree(name);
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_Convert(benchmark::State& state, std::string_view name) {
    const Tree& tree = treeOf(name);
    if (!tree.ok) {
        state.SkipWithError("the tree is not there");
        return;
    }
    const testing::TempFolder out;
    for (auto _ : state) {
        const gedcom::FileConversionResult result = gedcom::convertFile(tree.file, out.path());
        if (!result.ok) state.SkipWithError(result.error.c_str());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(tree.file));
}

// The least any conversion does: read the file, find its lines and write
// the database it becomes.
void BM_Floor(benchmark::State& state, std::string_view name) {
    const Tree& tree = treeOf(name);
    if (!tree.ok) {
        state.SkipWithError("the tree is not there");
        return;
    }
    const gedcom::ConversionResult converted = gedcom::convertGedcom(fileBytes(tree.file));
    const testing::TempFolder out;
    for (auto _ : state) {
        const std::string bytes = fileBytes(tree.file);
        std::size_t lines = 0;
        for (std::size_t at = 0; (at = bytes.find_first_of("\r\n", at)) != std::string::npos; ++at) ++lines;
        benchmark::DoNotOptimize(lines);
        if (!pafwrite::writeDatabase(converted.database, out.path()).ok) state.SkipWithError("cannot write");
    }
}

BENCHMARK_CAPTURE(BM_Convert, synthetic, "synthetic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, synthetic, "synthetic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, gramps, "gramps")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, gramps, "gramps")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, royal92, "royal92.ged")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, royal92, "royal92.ged")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, unicode, "unicode-littleendian-crlf.ged")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, unicode, "unicode-littleendian-crlf.ged")->Unit(benchmark::kMillisecond);

// The peak memory of converting a file of 30 000 people whose bulk is
// notes (about 200 MB), above what the process held before: the peak is
// reset first through /proc/self/clear_refs.
std::size_t statusKilobytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) return std::stoul(line.substr(field.size() + 1));
    }
    return 0;
}

void BM_PeakMemoryOfANotesFile(benchmark::State& state) {
    const testing::TempFolder folder;
    const fs::path file = folder.path() / "notes.ged";
    {
        std::ofstream out(file, std::ios::binary);
        writeGedcomText(out, 30000, 6600);
    }
    double peakMb = 0;
    for (auto _ : state) {
        // Heap the earlier benchmarks freed goes back to the system first,
        // or the conversion would grow into it unseen.
        ::malloc_trim(0);
        if (!(std::ofstream("/proc/self/clear_refs") << "5")) state.SkipWithError("cannot reset the peak");
        const std::size_t before = statusKilobytes("VmRSS:");
        const gedcom::FileConversionResult result = gedcom::convertFile(file, folder.path() / "out");
        if (!result.ok) state.SkipWithError(result.error.c_str());
        peakMb = static_cast<double>(statusKilobytes("VmHWM:") - before) / 1024;
    }
    const double fileMb = static_cast<double>(fs::file_size(file)) / (1024 * 1024);
    state.counters["file_MB"] = fileMb;
    state.counters["peak_MB"] = peakMb;
    state.counters["peak_per_file"] = peakMb / fileMb;
}
BENCHMARK(BM_PeakMemoryOfANotesFile)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
