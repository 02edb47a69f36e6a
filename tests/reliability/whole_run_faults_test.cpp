#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault_plan.hpp"
#include "reliability/whole_session.hpp"
#include "scenarios/session.hpp"

// Every disk operation and memory request of a whole run made to fail in
// turn: first a clean run counts the operations of each kind, then each
// one of them fails, once or from then on, in a session of its own. Each
// such session must tell the user, come back to a menu or end cleanly,
// and leave nothing behind but the database, the report and the index as
// a clean run leaves them; a clean run on the same disk afterwards must
// give exactly what a clean run gives.

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;
using platform::Fault;
using platform::KeyCode;

// One kind of operation made to fail: a kind of disk operation, or (with
// none) a request for a memory block.
struct Failing {
    std::string_view name;
    std::optional<Fault> disk;
};

const Failing kFailings[] = {
    {"Create", Fault::Create}, {"Write", Fault::Write}, {"Read", Fault::Read},     {"Rename", Fault::Rename},
    {"Remove", Fault::Remove}, {"Open", Fault::Open},   {"Memory", std::nullopt},
};

struct Destination {
    std::string_view name;
    std::vector<KeyCode> keys;  // in the main menu, after the event kind
    std::string report;         // the report file below C:, empty for none
    bool earlierReport;         // a report of an earlier session has its name
};

constexpr std::string_view kEarlierReport = "an earlier report\r\n";

// The index is wanted everywhere but in the comma-quote file, which runs
// without one; D E 0 turns it on in the Modifiers menu.
const std::vector<Destination>& destinations() {
    static const std::vector<Destination> all = {
        {"Screen", {'D', 'E', '0', 'C', 'A'}, "", false},
        {"Printer", {'D', 'E', '0', 'C', 'B'}, "", false},
        {"PlainFile", withLineTyped({'D', 'E', '0', 'C', 'D'}, "C:\\OUT\\REPORT.TXT"), "OUT/REPORT.TXT", true},
        {"CommaQuoteFile", withLineTyped({'C', 'E'}, "C:\\OUT\\REPORT.CSV"), "OUT/REPORT.CSV", false},
    };
    return all;
}

struct Case {
    std::size_t destination;
    bool marriages;
    Failing failing;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << destinations()[c.destination].name << (c.marriages ? " marriages, " : " birthdays, ") << c.failing.name;
}

class WholeRunFaults : public ::testing::TestWithParam<Case> {
protected:
    const Destination& destination() const { return destinations()[GetParam().destination]; }

    std::unique_ptr<FakePlatform> freshPlatform() const {
        auto fake = std::make_unique<FakePlatform>();
        writeFamily(*fake);
        fs::create_directories(fake->driveC() / "OUT");
        if (destination().earlierReport) writeFile(fake->driveC() / destination().report, kEarlierReport);
        return fake;
    }

    Outcome run(FakePlatform& fake) const {
        std::vector<KeyCode> keys;
        if (GetParam().marriages) keys = {'B', 'C'};
        keys.insert(keys.end(), destination().keys.begin(), destination().keys.end());
        return runWholeSession(fake, keys, fake.printer);
    }

    // Fails the nth operation of the kind, alone or with all after it, on
    // the disk of `fake`; gives the plan that counts the disk operations.
    static std::shared_ptr<platform::FaultPlan> plan(FakePlatform& fake, const Failing& kind, int nth,
                                                     bool onwards) {
        auto faults = std::make_shared<platform::FaultPlan>();
        if (kind.disk)
            faults->fail(*kind.disk, nth, onwards);
        else
            fake.memory.failRequest(nth);
        fake.disk.setFaultPlan(faults);
        return faults;
    }

    static int counted(const platform::FaultPlan& faults, const FakePlatform& fake, const Failing& kind) {
        return kind.disk ? faults.count(*kind.disk) : fake.memory.requests();
    }

    // A failed session leaves the database as it was, the report as it was
    // before or as a clean run writes it, the index only as a clean run
    // leaves it, and nothing else; a failed delete may leave work files.
    void expectNothingElseLeft(const Outcome& failed, const Outcome& clean, bool workFilesMayStay) const {
        EXPECT_TRUE(failed.database == clean.database) << "the database changed";
        for (const auto& [path, bytes] : failed.files) {
            const std::string name = fs::path(path).filename().string();
            if (path == destination().report) {
                const bool earlier = destination().earlierReport && bytes == kEarlierReport;
                EXPECT_TRUE(earlier || bytes == clean.files.at(path)) << "a partial report:\n" << bytes;
            } else if (name == "TV.IDX" && clean.files.count(path) != 0) {
                EXPECT_EQ(bytes, clean.files.at(path)) << "a partial index";
            } else if (!(workFilesMayStay && (name == "TEMP.FIL" || name == "TEMP.DAT"))) {
                ADD_FAILURE() << path << " is left behind";
            }
        }
        if (destination().earlierReport) {
            EXPECT_EQ(failed.files.count(destination().report), 1u) << "the earlier report is lost";
        }
        for (const auto& folder : failed.folders)
            EXPECT_EQ(clean.folders.count(folder), 1u) << "the folder " << folder << " is left behind";
        EXPECT_EQ(failed.blocksHeld, 0);
    }

    static void expectToldAndBackAtAMenu(const Outcome& failed) {
        EXPECT_EQ(failed.lost, "");
        if (failed.programEnded) {
            EXPECT_GT(failed.messages, 0) << "the program ended without a word";
        }
        // After a message the user is at a menu or sees another message,
        // unless the program has ended.
        const auto& seen = failed.transcript;
        for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
            if (!seen[i].starts_with("message")) continue;
            const std::string& next = seen[i + 1];
            EXPECT_TRUE(next == "Main Menu" || next == "Run Again Options" || next.starts_with("message"))
                << "after\n" << seen[i] << "\ncame\n" << next;
        }
    }

    static void expectAsClean(const Outcome& outcome, const Outcome& clean) {
        EXPECT_EQ(outcome.lost, "");
        EXPECT_FALSE(outcome.programEnded);
        EXPECT_EQ(outcome.transcript, clean.transcript);
        EXPECT_EQ(outcome.printed, clean.printed);
    }
};

TEST_P(WholeRunFaults, EveryFailureIsToldAndLeavesNothingBehind) {
    const Failing& kind = GetParam().failing;
    Outcome clean;
    int operations = 0;
    {
        auto fake = freshPlatform();
        const auto faults = plan(*fake, kind, 0, false);
        clean = run(*fake);
        operations = counted(*faults, *fake, kind);
    }
    ASSERT_EQ(clean.lost, "");
    ASSERT_EQ(clean.messages, 0) << clean.messageLines();
    ASSERT_FALSE(clean.programEnded);
    // Two runs, each with its output twice.
    if (destination().report.empty()) {
        ASSERT_EQ(clean.printed.size(), destination().name == "Printer" ? 4u : 0u);
    } else {
        ASSERT_EQ(clean.files.count(destination().report), 1u);
    }
    ASSERT_GT(operations, 0);

    for (const bool onwards : {false, true}) {
        // A failed memory request ends the program: nothing comes after it.
        if (onwards && !kind.disk) continue;
        for (int nth = 1; nth <= operations; ++nth) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(nth) + " of " + std::to_string(operations) +
                         (onwards ? " and all after it" : " alone"));
            auto fake = freshPlatform();
            plan(*fake, kind, nth, onwards);
            const Outcome failed = run(*fake);
            // A work file that could not be deleted is left without a word;
            // the next run reuses or replaces it.
            const bool silentMayBeRight = kind.disk == Fault::Remove;
            expectToldAndBackAtAMenu(failed);
            expectNothingElseLeft(failed, clean, silentMayBeRight);
            if (failed.messages == 0) {
                SCOPED_TRACE("nothing was told");
                expectAsClean(failed, clean);
                if (!silentMayBeRight) {
                    EXPECT_EQ(failed.files, clean.files);
                }
            }

            fake->disk.setFaultPlan(nullptr);
            fake->memory.failRequest(0);
            SCOPED_TRACE("the clean run after it");
            const Outcome after = run(*fake);
            expectAsClean(after, clean);
            EXPECT_EQ(after.messages, 0) << after.messageLines();
            EXPECT_EQ(after.files, clean.files);
            EXPECT_EQ(after.folders, clean.folders);
        }
    }
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (std::size_t d = 0; d < destinations().size(); ++d)
        for (const bool marriages : {false, true})
            for (const Failing& kind : kFailings) {
                // Only a report file is renamed.
                if (kind.disk == Fault::Rename && destinations()[d].report.empty()) continue;
                cases.push_back({d, marriages, kind});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, WholeRunFaults, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const Case& c = info.param;
                             return std::string(destinations()[c.destination].name) +
                                    (c.marriages ? "Marriages" : "Birthdays") + std::string(c.failing.name);
                         });

// Faults the sweep found, each kept as the session that showed it. Reads
// are counted from the start of the run: the headers of INDIV2.DAT and
// MARR2.DAT are reads 1 and 2, the preload of INDIV2.DAT read 3.
struct ReadFailures : ::testing::Test {
    FakePlatform fake;
    std::shared_ptr<platform::FaultPlan> faults = std::make_shared<platform::FaultPlan>();

    void SetUp() override {
        writeFamily(fake);
        fake.disk.setFaultPlan(faults);
    }
    SessionEnd execute() {
        fake.keyboard.press('E');
        return runSession(fake, "C:\\PAF\\DATA");
    }
};

// It was "No events found.": every record had read as zeros.
TEST_F(ReadFailures, ADatabaseThatCannotBeReadIsToldNotTakenForOneWithoutEvents) {
    faults->fail(Fault::Read, 3, true);
    EXPECT_EQ(execute(), SessionEnd::WaitingForKey);
    EXPECT_EQ(messageRow(fake.screen), "INDIV2.DAT in the data directory cannot be read.");
    EXPECT_EQ(trimmedRow(fake.screen, 2), "C:\\PAF\\DATA\\");

    fake.keyboard.press({'E', ' '});
    EXPECT_EQ(runSession(fake, "C:\\PAF\\DATA"), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 8).substr(19), "Main Menu");
    EXPECT_FALSE(fs::exists(fake.driveC() / kDataFolder / "TEMP.FIL"));
}

// It was "damaged: its header is too short" for a header of full length.
TEST_F(ReadFailures, AHeaderThatCannotBeReadIsNotCalledTooShort) {
    faults->fail(Fault::Read, 1);
    EXPECT_EQ(execute(), SessionEnd::WaitingForKey);
    EXPECT_EQ(messageRow(fake.screen), "INDIV2.DAT in the data directory cannot be read.");
}

// A preload that fails alone costs nothing: the records are read one by
// one instead, and the report is whole.
TEST_F(ReadFailures, AFailedPreloadFallsBackToReadingRecordByRecord) {
    faults->fail(Fault::Read, 3);
    EXPECT_EQ(execute(), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 2), "12 Jan 1952     2 Mary Ann JONES");
    EXPECT_EQ(trimmedRow(fake.screen, 5), "29 Sep 1950     1 John SMITH");
}

}  // namespace
}  // namespace talverine::testing
