/*
 * Runs the gathering stage, runExecution, against small databases of people and marriages, then
 * compares TEMP.FIL, the fake screen and the run's context with what is expected. A test first
 * shapes a PafFixture, then writes it into the harness folder, and only after that removes files
 * or changes permissions there. Runs that stop with a message wait for a key, so a key has to be
 * queued beforehand or the run goes through runPastMessage, which reads the message as well. The
 * cases go from plain runs through deleted records and false headers to files that cannot be
 * opened, created or written.
 */
#include "gather/execution.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/run_harness.hpp"
#include "ui/furniture.hpp"

namespace talverine::gather {
namespace {

namespace fs = std::filesystem;
using testing::PafFile;
using testing::PafFixture;
using testing::PersonRef;
using testing::RunHarness;

// Permission bits do not hold root back, so the tests that take permissions away would see no
// failure under root and skip themselves.
bool runningAsRoot() { return ::geteuid() == 0; }

// The RINs (or MRINs) of the records in TEMP.FIL, in order.
std::vector<paf::RecordNumber> numbersIn(const RunHarness& harness) {
    // Reads the whole of TEMP.FIL, so records left behind by an earlier run are counted too, not
    // just those of the last one.
    std::vector<paf::RecordNumber> numbers;
    for (const run::EventRecord& e : harness.records("TEMP.FIL")) numbers.push_back(e.number);
    return numbers;
}

// The two members come from two runs: the rows from the one that ends at the key wait, the stop
// from the one that gets past it.
struct Message {
    std::vector<std::string> rows;  // rows 1 to 5 during the key wait
    std::optional<run::RunStop> stop;
};

// Runs up to the first key wait, where the script ends, to read the message
// shown there; then runs again with a key for the wait.
Message runPastMessage(RunHarness& h) {
    // No key may be pending on entry, or the first run would get past the wait and not throw.
    // Whatever makes the run fail must also still be in place for the second run.
    Message message;
    EXPECT_THROW(testing::told(h.run, [&] { runExecution(h.run); }), testing::ScriptExhausted);
    // The clock of the key wait stands at the end of row 1.
    message.rows.push_back(testing::textAt(h.fake.screen, 1, 1, 72));
    // Cuts the trailing blanks. On a row of blanks only, find_last_not_of gives npos, and npos + 1
    // wraps to 0, so the whole row is erased and an empty string is left.
    message.rows.front().erase(message.rows.front().find_last_not_of(' ') + 1);
    for (int row = 2; row <= 5; ++row) message.rows.push_back(h.row(row));
    h.fake.keyboard.press('x');
    message.stop = testing::told(h.run, [&] { runExecution(h.run); });
    // The key must be used up; one left over would mean that the second run stopped without
    // waiting.
    EXPECT_EQ(h.fake.keyboard.pending(), 0u);
    return message;
}

// `count` people, each born on a day of their own in 1950.
PafFixture people(int count) {
    // Days stop at 28 so that each month has them. For example, i = 27 gives 28 January, i = 28
    // gives 1 February and i = 299 gives 20 November. The dates repeat from i = 336, so a larger
    // count would no longer give each person a separate day.
    PafFixture db;
    for (int i = 0; i < count; ++i) db.person("P", "Q").born(1950, i / 28 % 12 + 1, i % 28 + 1);
    return db;
}

// Sets no event kind, and the title shows that the harness starts with birthdays. The other tests
// here that leave the kind alone rely on this.
TEST(RunExecution, ChecksEveryIndividualOnTheScreensOfTheRun) {
    RunHarness h;
    h.write(people(4));
    const run::GatheredEvents gathered = runExecution(h.run);

    EXPECT_EQ(gathered.count, 4);
    EXPECT_EQ(numbersIn(h), (std::vector<paf::RecordNumber>{1, 2, 3, 4}));
    EXPECT_EQ(gathered.title, "All birthdays");
    EXPECT_TRUE(h.context.IndivFile && h.context.MarrFile && h.context.EventFile) << "open for the later stages";
    EXPECT_EQ(h.context.IndivHeader.highestNumber, 4);

    // The screen is read after the run has ended, so these are the last states: the count at its
    // final value and the bar at its full 50 characters behind the six of "  100 ".
    const platform::Screen& screen = h.fake.screen;
    EXPECT_NE(h.row(1).find(std::string(ui::kTitle.substr(0, 20))), std::string::npos) << "the header";
    EXPECT_EQ(testing::textAt(screen, 15, 10, 30), "Finding individuals......    4");
    EXPECT_EQ(testing::textAt(screen, 22, 30, 20), "Checking Individuals");
    EXPECT_EQ(screen.attrAt(22, 30), platform::makeAttribute(14, 4)) << "steady, in the alert colours";
    EXPECT_EQ(h.row(24), ui::kProgressScale);
    EXPECT_EQ(screen.attrAt(24, 4), platform::makeAttribute(2, 1));
    EXPECT_EQ(testing::textAt(screen, 25, 1, 56), "  100 " + std::string(50, ui::kBarChar));
    EXPECT_EQ(screen.attribute(), platform::makeAttribute(7, 1)) << "the normal colours are left in force";
    // A lower bound only, so that further screen updates do not break the test.
    EXPECT_GE(h.fake.display.soonRequests, 4);
}

// The deleted marriage takes MRIN 2, so the live ones are 1 and 3 and the count ends at 2.
// LivingOnly changes the title but drops neither, as both spouses are without a death and the
// dates are recent.
TEST(RunExecution, ChecksEveryMarriageForAnniversaries) {
    RunHarness h;
    h.context.EventKind = run::kMarriages;
    h.context.LivingOnly = run::kTrue;
    PafFixture db;
    const PersonRef a = db.person("A", "B").male();
    const PersonRef c = db.person("C", "D").female();
    db.marriage(a, c).on(2000, 2, 3);
    db.deletedMarriage();
    db.marriage(a, c).on(2001, 2, 3);
    h.write(db);
    const run::GatheredEvents gathered = runExecution(h.run);

    EXPECT_EQ(numbersIn(h), (std::vector<paf::RecordNumber>{1, 3}));
    EXPECT_EQ(gathered.title, "Living marriages");
    EXPECT_EQ(testing::textAt(h.fake.screen, 15, 10, 30), "Finding marriages........    2");
    EXPECT_EQ(testing::textAt(h.fake.screen, 22, 31, 18), "Checking Marriages");
}

// The three people get RINs 1 to 3; the loop then adds deleted and live records in turn, so 4, 6
// and 8 are deleted and 5, 7 and 9 are live. That leaves six of the nine.
TEST(RunExecution, SkipsTheHeadersChainOfDeletedRecordsWhateverTheyHold) {
    PafFixture db = people(3);
    std::vector<paf::RecordNumber> deleted;
    for (int i = 0; i < 3; ++i) {
        deleted.push_back(db.deletedPerson().rin());
        db.person("P", "Q").born(1960, 1, 1);
    }
    // A deleted record may still look like a live one with a birth date.
    const std::string date("\x7A\x81\x06\x00", 4);
    for (paf::RecordNumber rin : deleted) db.patch(PafFile::Individuals, rin, 12, date);
    // A live record marked "D" that the chain does not name is live.
    db.patch(PafFile::Individuals, 2, 11, "D");
    // The fixture is written only now, when the patches are complete.
    RunHarness h;
    h.write(db);
    runExecution(h.run);

    EXPECT_EQ(numbersIn(h), (std::vector<paf::RecordNumber>{1, 2, 3, 5, 7, 9}));
    EXPECT_EQ(testing::textAt(h.fake.screen, 15, 35, 5), "    6") << "the countdown ends at the live records";
}

// The chain starts at the header's first deleted number and goes on through the link in each
// deleted record. Bad links must end the walk without hanging the run, and the records reached
// before that stay deleted.
TEST(RunExecution, EndsADeletedChainThatLoopsRepeatsOrLeavesTheFile) {
    struct Case {
        const char* what;
        std::int32_t firstDeleted;
        std::vector<std::pair<paf::RecordNumber, std::int32_t>> links;  // record, its next deleted
        std::vector<paf::RecordNumber> qualified;
        const char* countdown;
    };
    // In the chain that runs into itself, the walk goes 1, 5, 3 and then meets 5 again, so 1, 3
    // and 5 are deleted and 2 and 4 remain. With a link to 6 in a file of five, record 4 is still
    // deleted and the walk ends there. A first number outside 1 to 5 deletes nothing.
    const Case cases[] = {
        {"no chain", 0, {}, {1, 2, 3, 4, 5}, "    5"},
        {"a loop back to the first", 2, {{2, 4}, {4, 2}}, {1, 3, 5}, "    3"},
        {"a record that names itself", 3, {{3, 3}}, {1, 2, 4, 5}, "    4"},
        {"a chain that runs into itself", 1, {{1, 5}, {5, 3}, {3, 5}}, {2, 4}, "    2"},
        {"a link past the highest", 4, {{4, 6}}, {1, 2, 3, 5}, "    4"},
        {"a negative link", 4, {{4, -1}}, {1, 2, 3, 5}, "    4"},
        {"a first deleted past the highest", 9, {}, {1, 2, 3, 4, 5}, "    5"},
        {"a negative first deleted", -3, {}, {1, 2, 3, 4, 5}, "    5"},
    };
    // Each case has its own harness, as numbersIn would also pick up records that a longer earlier
    // case had left in TEMP.FIL.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PafFixture db = people(5);
        // The highest number stays at the true 5; only the start of the chain changes.
        db.patchHeader(PafFile::Individuals, 5, c.firstDeleted);
        for (const auto& [record, next] : c.links) db.patchNumber(PafFile::Individuals, record, 1, next);
        RunHarness h;
        h.write(db);
        runExecution(h.run);
        EXPECT_EQ(numbersIn(h), c.qualified);
        // The countdown is five characters wide and starts at column 35, right after the 25
        // characters of "Finding individuals......" from column 10.
        EXPECT_EQ(testing::textAt(h.fake.screen, 15, 35, 5), c.countdown);
    }
}

// Three records are still in the file, but the header's highest number of 0 decides, so none of
// them is looked at.
TEST(RunExecution, AHeaderOfNoRecordsFindsNoEvents) {
    PafFixture db = people(3);
    db.patchHeader(PafFile::Individuals, 0, 0);
    RunHarness h;
    h.write(db);
    // Queued before the run, because the message waits for a key and an empty script would end the
    // run with ScriptExhausted in place of a stop.
    h.fake.keyboard.press('x');
    const auto stop = testing::told(h.run, [&] { runExecution(h.run); });

    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->kind, run::StopKind::NoEvents);
    EXPECT_EQ(testing::textAt(h.fake.screen, 18, 20, 42), "No events found.  Hit any key to continue.");
    EXPECT_EQ(h.fake.keyboard.pending(), 0u) << "a key was awaited";
    EXPECT_EQ(h.fake.display.soonRequests, 1) << "only the countdown was shown, no progress";
    EXPECT_TRUE(h.context.EventFile) << "TEMP.FIL is left for the caller to close and delete";
}

// A highest number above 32767, the largest signed 16-bit value, is cut down to it, while a true
// one such as 2 is kept. Only two records exist, so in the first two cases the run goes on far
// past the end of the file and must find nothing there.
TEST(RunExecution, HoldsALyingHeaderToWhatARecordNumberCanName) {
    struct Case {
        std::int32_t highest;
        std::int32_t held;
        std::vector<paf::RecordNumber> qualified;
    };
    const Case cases[] = {{2147483647, 32767, {1, 2}}, {40000, 32767, {1, 2}}, {2, 2, {1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highest);
        PafFixture db = people(2);
        db.patchHeader(PafFile::Individuals, c.highest, 0);
        RunHarness h;
        h.write(db);
        h.fake.keyboard.press('x');
        runExecution(h.run);
        EXPECT_EQ(h.context.IndivHeader.highestNumber, c.held);
        EXPECT_EQ(numbersIn(h), c.qualified) << "records past the end of the file are empty";
    }
}

// The work file is overwritten from its start and not shortened. Two events replace the first two
// of five old records, and the bytes from the third record on stay the same.
TEST(RunExecution, LeavesTheRestOfAnEarlierTempFilAsItWas) {
    RunHarness h;
    h.write(people(2));
    const std::string earlier(5 * run::kEventRecordSize, 'z');
    testing::writeFile(h.folder() / "TEMP.FIL", earlier);
    runExecution(h.run);
    // Lets go of the run's handle on TEMP.FIL before its bytes are compared.
    h.context.EventFile.reset();

    const std::string bytes = testing::readFile(h.folder() / "TEMP.FIL");
    ASSERT_EQ(bytes.size(), earlier.size());
    EXPECT_EQ(bytes.substr(2 * run::kEventRecordSize), earlier.substr(2 * run::kEventRecordSize));
    // All five records are read back, so the length of the file does not tell how many events the
    // run found.
    EXPECT_EQ(numbersIn(h).size(), 5u);
    EXPECT_EQ(numbersIn(h)[1], 2);
}

TEST(RunExecution, ReportsAMissingOrDamagedDatabaseFileAndCreatesNothing) {
    // A case damages its file in one of three ways: a header given here replaces the numbers, a
    // size cuts the file to that many bytes, and with neither the file is removed.
    struct Case {
        const char* what;
        PafFile file;
        std::optional<std::uint64_t> size;  // nothing: the file is removed, unless...
        const char* message;
        std::string header = {};  // ...its header's 20 bytes of numbers are these
    };
    constexpr const char* kNoNumbers = "MARR2.DAT in the data directory is damaged: its header is not valid.";
    // The last two cases show the layout of the 20 bytes: two numbers, each right-aligned in ten
    // characters. Either one being unusable is enough for the message, as the last case has a good
    // highest number of 2.
    const Case cases[] = {
        {"no INDIV2.DAT", PafFile::Individuals, std::nullopt, "The data directory does not contain INDIV2.DAT."},
        {"no MARR2.DAT", PafFile::Marriages, std::nullopt, "The data directory does not contain MARR2.DAT."},
        {"a short header", PafFile::Individuals, 20,
         "INDIV2.DAT in the data directory is damaged: its header is too short."},
        {"an empty file", PafFile::Marriages, 0,
         "MARR2.DAT in the data directory is damaged: its header is too short."},
        {"bytes 0xFF", PafFile::Marriages, std::nullopt, kNoNumbers, std::string(20, '\xFF')},
        {"NUL bytes", PafFile::Marriages, std::nullopt, kNoNumbers, std::string(20, '\0')},
        {"random bytes", PafFile::Marriages, std::nullopt, kNoNumbers,
         "\x93q\x07Z\xE1\x1C!k\x80\x05 R\xFEw\x12\xC4\x9A\x01x#"},
        {"a negative highest number", PafFile::Marriages, std::nullopt, kNoNumbers, "        -3         0"},
        {"a first deleted that is no number", PafFile::Marriages, std::nullopt, kNoNumbers,
         "         2    \xFF\xFF\xFF\xFF\xFF\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PafFixture db = people(2);
        // The header is tested first because those cases have no size either, which would
        // otherwise mark the file for removal.
        if (!c.header.empty()) {
            db.patch(c.file, 0, 2, c.header);
        } else if (c.size) {
            db.truncate(c.file, *c.size);
        }
        RunHarness h;
        h.write(db);
        const bool removed = !c.size && c.header.empty();
        // Has to follow h.write, which puts the file into the folder.
        if (removed) fs::remove(h.folder() / testing::fileName(c.file));
        const Message shown = runPastMessage(h);
        EXPECT_EQ(shown.stop->kind, run::StopKind::DataProblem);
        EXPECT_EQ(shown.rows, (std::vector<std::string>{c.message, "C:\\PAF\\", "", "Hit any key to continue.", ""}));
        EXPECT_EQ(h.exists(testing::fileName(c.file)), !removed) << "never created";
        // TEMP.FIL must not appear, so both database files have to be checked before the work file
        // is made.
        EXPECT_FALSE(h.exists("TEMP.FIL"));
    }
}

// This is a birthday run, yet an unreadable marriage file stops it: both database files are needed
// whatever the event kind.
TEST(RunExecution, ReportsADatabaseFileThatCannotBeRead) {
    if (runningAsRoot()) GTEST_SKIP() << "root reads every file";
    RunHarness h;
    h.write(people(2));
    fs::permissions(h.folder() / "MARR2.DAT", fs::perms::none);
    const Message shown = runPastMessage(h);
    EXPECT_EQ(shown.stop->kind, run::StopKind::DataProblem);
    EXPECT_EQ(shown.rows[0], "MARR2.DAT in the data directory cannot be read.");
}

// Rows 1 to 5 as runPastMessage gives them, with the blank fourth row as an empty string.
const std::vector<std::string> kTempFilNotCreated = {
    "The work file TEMP.FIL cannot be created in the data directory", "C:\\PAF\\",
    "Check that the directory can be written to.", "", "Hit any key to continue."};

TEST(RunExecution, ReportsATempFilThatCannotBeCreatedInAReadOnlyFolder) {
    if (runningAsRoot()) GTEST_SKIP() << "root writes into read-only folders";
    RunHarness h;
    h.write(people(2));
    // Read and search permission stay, so the database files can still be opened and only the
    // creation of TEMP.FIL fails.
    fs::permissions(h.folder(), fs::perms::owner_read | fs::perms::owner_exec);
    const Message shown = runPastMessage(h);
    // Given back before the checks, since nothing can be removed from the folder while it is
    // read-only.
    fs::permissions(h.folder(), fs::perms::owner_all);

    EXPECT_EQ(shown.stop->kind, run::StopKind::DataProblem);
    EXPECT_EQ(shown.rows, kTempFilNotCreated);
    EXPECT_FALSE(h.exists("TEMP.FIL"));
}

// A folder in the place of TEMP.FIL gets its own message, and it must still be there after both
// runs.
TEST(RunExecution, ReportsATempFilThatIsAFolder) {
    RunHarness h;
    h.write(people(2));
    fs::create_directory(h.folder() / "TEMP.FIL");
    const Message shown = runPastMessage(h);
    EXPECT_EQ(shown.stop->kind, run::StopKind::DataProblem);
    EXPECT_EQ(shown.rows, (std::vector<std::string>{"TEMP.FIL in the data directory is a folder, not a work file.",
                                                    "C:\\PAF\\", "Move it out of the way, then run again.", "",
                                                    "Hit any key to continue."}));
    EXPECT_TRUE(fs::is_directory(h.folder() / "TEMP.FIL"));
}

TEST(RunExecution, ReportsATempFilThatCannotBeWritten) {
    RunHarness h;
    h.write(people(300));
    // Set after h.write, so that the limit does not touch the writing of the database. The 300
    // events need three times the 100 records allowed, so writing must fail along the way, and the
    // limit lasts through both runs of runPastMessage.
    const testing::FileSizeLimit full(100 * run::kEventRecordSize);
    const Message shown = runPastMessage(h);
    EXPECT_EQ(shown.stop->kind, run::StopKind::DataProblem);
    EXPECT_EQ(shown.rows, (std::vector<std::string>{"The work file TEMP.FIL could not be written in the data directory",
                                                    "C:\\PAF\\", "The disk may be full.", "",
                                                    "Hit any key to continue."}));
}

}  // namespace
}  // namespace talverine::gather
