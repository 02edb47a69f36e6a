#pragma once
// One run over a fixture database in C:\PAF\ of a test platform, set up as
// the shell sets one up, for the tests of the run's stages.


#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "run/event_record.hpp"
#include "run/run.hpp"
#include "store/record_store.hpp"
#include "support/fake_platform.hpp"
#include "support/file_size_limit.hpp"
#include "support/paf_fixture.hpp"
#include "support/stage_stops.hpp"

namespace talverine::testing {

// Services that stand in for those of the fake platform.
struct Instead {
    platform::Memory* memory = nullptr;
    platform::Display* display = nullptr;
};

class RunHarness {
public:
    explicit RunHarness(Instead instead = {})
        : services{fake.screen,
                   fake.keyboard,
                   instead.display != nullptr ? *instead.display : fake.display,
                   fake.clock,
                   fake.disk,
                   fake.speaker,
                   fake.printer,
                   instead.memory != nullptr ? *instead.memory : fake.memory},
          store(services.memory) {}

    std::filesystem::path folder() const { return fake.driveC() / "PAF"; }
    void write(const PafFixture& db) const { db.write(folder()); }
    bool exists(std::string_view name) const { return std::filesystem::exists(folder() / name); }

    // The 42-byte records of a work file.
    std::vector<run::EventRecord> records(std::string_view name) const {
        const std::string bytes = readFile(folder() / name);
        std::vector<run::EventRecord> result;
        for (std::size_t at = 0; at + run::kEventRecordSize <= bytes.size(); at += run::kEventRecordSize) {
            const auto* first = reinterpret_cast<const std::byte*>(bytes.data() + at);
            result.push_back(run::decodeEvent(std::span<const std::byte, run::kEventRecordSize>(
                first, run::kEventRecordSize)));
        }
        return result;
    }

    std::string row(int r) const { return trimmedRow(fake.screen, r); }

    FakePlatform fake;
    platform::Platform services;
    // The start values of the options, with the year of the fixed clock.
    run::RunContext context = [this] {
        run::RunContext start;
        start.CurrentYear = static_cast<std::int16_t>(fake.clock.now().year);
        start.OnlyBefore = start.CurrentYear;
        return start;
    }();
    std::string dataDirectory = "C:\\PAF\\";
    store::RecordStore store;
    std::string outputFile = "TOLM.DAT";
    bool outputDeclined = false;
    bool pendingClear = false;
    run::Run run{services, context, dataDirectory, store, outputFile, outputDeclined, pendingClear};
};

}  // namespace talverine::testing
