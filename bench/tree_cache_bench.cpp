// A batch run on a GEDCOM file whose conversion is in the tree cache,
// beside the same run on the converted PAF database itself (the floor it
// is held to: at most twice its time) and the run that converts first.
//
// Trees: 30 000 synthetic people, and Gramps's example tree of 2157 when
// TALVERINE_BENCH_GRAMPS_GEDCOM names its GEDCOM form (made from
// example.gramps by bench/gramps_to_gedcom.py).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.hpp"
#include "gedcom/converter.hpp"
#include "support/fake_platform.hpp"
#include "synth/gedcom_export.hpp"
#include "synth/generator.hpp"

namespace {

using namespace talverine;
namespace fs = std::filesystem;

enum class Source { Synthetic, Gramps };

// The tree as a GEDCOM file on drive C: and as the PAF database it becomes.
struct Tree {
    explicit Tree(Source source) {
        const fs::path file = fake.driveC() / "tree.ged";
        if (source == Source::Synthetic) {
            std::ofstream out(file, std::ios::binary);
            synth::writeGedcom(synth::generateDatabase({30000, 1, 2026}), out);
        } else {
            const char* given = std::getenv("TALVERINE_BENCH_GRAMPS_GEDCOM");
            std::error_code error;
            if (given == nullptr || !fs::copy_file(given, file, error)) return;
        }
        ok = gedcom::convertFile(file, fake.driveC() / "paf").ok;
        // A warm run finds a file saved a while ago: the cache trusts the
        // status of a file only once the file system's clock has moved on
        // from its last change.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
    testing::FakePlatform fake;
    fs::path cache = fake.driveC() / "cache";
    bool ok = false;
};

// The first call builds both trees, whichever is asked for; later calls reuse them. measure calls
// this before its loop, so the building is not timed.
Tree& tree(Source source) {
    static Tree synthetic(Source::Synthetic), gramps(Source::Gramps);
    return source == Source::Synthetic ? synthetic : gramps;
}

void batchRun(Tree& t, std::string_view dataDirectory, std::vector<std::string_view> arguments) {
    const std::string target = (t.fake.driveC() / "OUT.TXT").string();
    arguments.insert(arguments.end(), {"--output", target, dataDirectory});
    const auto parsed = batch::parseBatchOptions(arguments);
    const batch::BatchServices services{t.fake.clock, t.fake.disk, t.fake.memory, t.fake.printer, -1, false, false,
                                        "20260305T130709Z", treecache::TreeCache(t.cache)};
    if (batch::runBatch(*parsed.options, services).status != batch::exit_status::Done) std::abort();
}

// The last two ways read the same GEDCOM file and differ only in whether the cache is emptied
// before each pass.
enum class Way { PafFolder, GedcomCached, GedcomConverted };

void measure(benchmark::State& state, Source source, Way way, std::vector<std::string_view> arguments) {
    Tree& t = tree(source);
    if (!t.ok) {
        state.SkipWithError("the tree is not there (TALVERINE_BENCH_GRAMPS_GEDCOM) or could not be converted");
        return;
    }
    const std::string_view directory = way == Way::PafFolder ? "C:\\paf" : "C:\\tree.ged";
    // One run before the timing fills the cache, so that the first timed pass of GedcomCached
    // finds the conversion as the later ones do.
    batchRun(t, directory, arguments);
    for (auto _ : state) {
        if (way == Way::GedcomConverted) {
            state.PauseTiming();
            // Forces the next run to convert again. The timer is paused so that deleting the
            // folder is not counted.
            fs::remove_all(t.cache);
            state.ResumeTiming();
        }
        batchRun(t, directory, arguments);
    }
}

// No options of its own: the run gets just the output file and the data directory that batchRun
// adds.
const std::vector<std::string_view> kReport = {};
const std::vector<std::string_view> kReminder = {"--within", "14"};

BENCHMARK_CAPTURE(measure, synthetic_report_paf, Source::Synthetic, Way::PafFolder, kReport)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, synthetic_report_cached, Source::Synthetic, Way::GedcomCached, kReport)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, synthetic_reminder_paf, Source::Synthetic, Way::PafFolder, kReminder)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, synthetic_reminder_cached, Source::Synthetic, Way::GedcomCached, kReminder)
    ->Unit(benchmark::kMillisecond);
// Set beside synthetic_reminder_cached, which has the same options, this shows what the conversion
// adds.
BENCHMARK_CAPTURE(measure, synthetic_converted, Source::Synthetic, Way::GedcomConverted, kReminder)
    ->Unit(benchmark::kMillisecond);
// The Gramps cases are skipped with an error when the tree could not be copied or converted.
BENCHMARK_CAPTURE(measure, gramps_report_paf, Source::Gramps, Way::PafFolder, kReport)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, gramps_report_cached, Source::Gramps, Way::GedcomCached, kReport)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, gramps_reminder_paf, Source::Gramps, Way::PafFolder, kReminder)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, gramps_reminder_cached, Source::Gramps, Way::GedcomCached, kReminder)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, gramps_converted, Source::Gramps, Way::GedcomConverted, kReminder)
    ->Unit(benchmark::kMillisecond);

}  // namespace
