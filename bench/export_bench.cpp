// The largest database the program handles written out as GEDCOM 5.5.1 and
// 7.0, beside the plain report of the same database in the same run: the
// export's CPU time is held to three times the report's.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.hpp"
#include "gedcom/export.hpp"
#include "support/built_print_module.hpp"
#include "whole_database.hpp"

namespace {

using namespace talverine;
namespace fs = std::filesystem;

using bench::WholeDatabase;

template <typename Run>
void measure(benchmark::State& state, const fs::path& output, Run run) {
    bench::measureRuns(state, output, "output_bytes", run);
}

void BM_PlainReport(benchmark::State& state) {
    // The report is written to a host path, while the data folder below is given to the batch run
    // as the DOS path C:\DATA.
    const fs::path output = bench::wholeDatabase().fake.driveC() / "OUT.TXT";
    measure(state, output, [&](WholeDatabase& db) {
        // The argument list holds views, not copies, so the path needs a named string that lives
        // until the run is over; a view of a temporary would dangle.
        const std::string target = output.string();
        const std::vector<std::string_view> arguments{"--format", "plain", "--output", target, "C:\\DATA"};
        const auto parsed = batch::parseBatchOptions(arguments);
        const batch::BatchServices services{db.fake.clock, db.fake.disk, db.fake.memory, db.fake.printer,
                                            -1,            false,        false,          "20260305T130709Z",
                                            {},            &testing::builtPrintModule()};
        // A report that does not finish ends the whole program, so its time can never stand beside
        // the exports as a yardstick.
        if (batch::runBatch(*parsed.options, services).status != batch::exit_status::Done) std::abort();
    });
}

// Both exports share this body and differ only in the version, down to the same output name. The
// data folder goes in as a host path, without the DOS path and option parsing of the plain report.
void exportAs(benchmark::State& state, gedcom::GedcomVersion version) {
    const fs::path output = bench::wholeDatabase().fake.driveC() / "OUT.GED";
    measure(state, output, [&](WholeDatabase& db) {
        if (!gedcom::exportFile(db.fake.driveC() / "DATA", output, {version}).ok) std::abort();
    });
}

void BM_ExportGedcom551(benchmark::State& state) { exportAs(state, gedcom::GedcomVersion::V551); }
void BM_ExportGedcom70(benchmark::State& state) { exportAs(state, gedcom::GedcomVersion::V70); }

BENCHMARK(BM_PlainReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportGedcom551)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportGedcom70)->Unit(benchmark::kMillisecond);

}  // namespace
