#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/system_printer.hpp"
#include "scenarios/session.hpp"
#include "support/hang_guard.hpp"
#include "support/paf_fixture.hpp"

namespace talverine::testing {
namespace {

using platform::key::Enter;
using platform::key::Esc;

constexpr std::string_view kCrLf = "\r\n";

// Lines ended by CR LF, as every file and printed output of the program.
std::string lines(std::initializer_list<std::string_view> texts) {
    std::string out;
    for (std::string_view text : texts) (out += text) += kCrLf;
    return out;
}

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// Whole runs over a small family in C:\PAF\DATA, started from the main menu.
// Today is 5 March 2026.
struct WholeRuns : ::testing::Test {
    FakePlatform fake;
    std::filesystem::path data = fake.driveC() / "PAF" / "DATA";

    void SetUp() override { writeSmallFamily(data); }

    SessionEnd run() { return runSession(fake, "C:\\PAF\\DATA"); }
    std::string file(std::string_view name) const { return readFile(fake.driveC() / name); }
    bool workFilesGone() const {
        return !std::filesystem::exists(data / "TEMP.FIL") && !std::filesystem::exists(data / "TEMP.DAT");
    }
    // Print Options, a file form (D, E or F) and the name of the file.
    void chooseFile(platform::KeyCode form, std::string_view name) {
        fake.keyboard.press({'C', form}).type(name).press(Enter);
    }
};

const std::string kBirthdayLines[] = {
    "12 Jan 1952     2 Mary Ann JONES",
    " 5 Mar 1951     5 Ruth BROWN",
    " 5 Mar 1980     3 Tom SMITH",
    "29 Sep 1950     1 John SMITH",
};

TEST_F(WholeRuns, BirthdaysToThePlainFileWithTheirIndex) {
    fake.keyboard.press({'D', 'E', '0'});
    chooseFile('D', "C:\\REPORT.TXT");
    fake.keyboard.press({'E', '0'});
    EXPECT_EQ(run(), SessionEnd::ReturnedToSystem);

    EXPECT_EQ(file("REPORT.TXT"),
              lines({spaces(34) + "All birthdays", spaces(35) + "05 Mar 2026", "", "   Date       RIN Name",
                     kBirthdayLines[0], kBirthdayLines[1], kBirthdayLines[2], kBirthdayLines[3],
                     "BROWN, Ruth (5) -  5 Mar 1951", "JONES, Mary Ann (2) - 12 Jan 1952",
                     "SMITH, John (1) - 29 Sep 1950", "SMITH, Tom (3) -  5 Mar 1980"}));
    EXPECT_TRUE(workFilesGone());
    // The index stays beside the database, as the last output wrote it.
    EXPECT_TRUE(std::filesystem::exists(data / "TV.IDX"));
}

TEST_F(WholeRuns, LivingMarriagesToTheCommaQuoteAndCalendarFiles) {
    // Ruth has died, so only the first marriage is of a living couple.
    fake.keyboard.press({'B', 'D'});
    chooseFile('E', "C:\\WED.CSV");
    fake.keyboard.press({'E', 'A', 'F'}).type("C:\\WED.CAL").press(Enter).press({'C', '0'});
    EXPECT_EQ(run(), SessionEnd::ReturnedToSystem);

    EXPECT_EQ(file("WED.CSV"), lines({"14,6,1975,1,\"John SMITH and Mary Ann JONES\""}));
    EXPECT_EQ(file("WED.CAL"), lines({"14/6/2026,\"John SMITH and Mary Ann JONES (1975)\""}));
    EXPECT_TRUE(workFilesGone());
}

TEST_F(WholeRuns, BirthdaysOnTheScreen) {
    fake.keyboard.press('E');
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(messageRow(fake.screen), "   Date       RIN Name");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(trimmedRow(fake.screen, 2 + i), kBirthdayLines[i]);
    EXPECT_EQ(trimmedRow(fake.screen, 6), "");
    EXPECT_EQ(trimmedRow(fake.screen, 25), "Select:  <Home>   <PageUp>   <PageDown>   <End>  or  <Esc> to exit");
    // A session that ends while the report is shown leaves no work file.
    EXPECT_TRUE(workFilesGone());
}

TEST_F(WholeRuns, RunOutputAgainPrintsWhatTheScreenShowed) {
    // After the screen output: normal print, and the Run Again menu again
    // with the status row still showing the last destination.
    fake.keyboard.press({'E', Esc, 'A', 'B'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 8).substr(19), "Run Again Options");
    EXPECT_EQ(textAt(fake.screen, 25, 65, 10), "to Screen ");

    fake.keyboard.press({'E', Esc, 'A', 'B', 'C', '0'});
    EXPECT_EQ(run(), SessionEnd::ReturnedToSystem);
    ASSERT_EQ(fake.printer.outputs.size(), 1u);
    const std::string margin = spaces(10);
    EXPECT_EQ(fake.printer.outputs[0],
              lines({"", "", spaces(33) + "All birthdays", spaces(34) + "05 Mar 2026", "",
                     margin + "   Date       RIN Name", margin + kBirthdayLines[0], margin + kBirthdayLines[1],
                     margin + kBirthdayLines[2], margin + kBirthdayLines[3]}) +
                  "\f\x12");
    EXPECT_TRUE(workFilesGone());
}

TEST_F(WholeRuns, ASecondRunInTheSameSessionStartsClean) {
    fake.keyboard.press({'E', Esc, 'D'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 8).substr(19), "Main Menu");
    // Nothing of the run is left on the screen but the menu and its bars.
    EXPECT_EQ(trimmedRow(fake.screen, 22), "");
    EXPECT_EQ(trimmedRow(fake.screen, 24), "");

    fake.keyboard.press({'E', Esc, 'D', 'B', 'C', 'E'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(messageRow(fake.screen), "   Date      MRIN Names");
    EXPECT_EQ(trimmedRow(fake.screen, 2), "14 Jun 1975     1 John SMITH and Mary Ann JONES");
    EXPECT_EQ(trimmedRow(fake.screen, 3), "14 Jun 1999     2 Tom SMITH and Ruth BROWN");
}

TEST_F(WholeRuns, NoEventsLeadsBackToTheMainMenu) {
    fake.keyboard.press({'D', 'B'}).type("2100").press({'0', 'E'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 18), spaces(19) + "No events found.  Hit any key to continue.");
    EXPECT_TRUE(workFilesGone());

    fake.keyboard.press({'D', 'B'}).type("2100").press({'0', 'E', ' '});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 8).substr(19), "Main Menu");
    EXPECT_EQ(trimmedRow(fake.screen, 18), "");
    EXPECT_EQ(trimmedRow(fake.screen, 15), spaces(19) + "E. Execution");
}

TEST_F(WholeRuns, ReturnToSystemFromTheRunAgainMenuClearsTheScreen) {
    fake.keyboard.press({'E', Esc, '0'});
    EXPECT_EQ(run(), SessionEnd::ReturnedToSystem);
    EXPECT_TRUE(workFilesGone());
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(trimmedRow(fake.screen, row), "") << row;
}

TEST_F(WholeRuns, AReportThatCannotBeWrittenLosesNothing) {
    // C:\\FULL is the full disk of /dev/full.
    std::filesystem::create_symlink("/dev/full", fake.driveC() / "FULL");
    chooseFile('D', "C:\\FULL");
    fake.keyboard.press({'Y', 'E'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(messageRow(fake.screen), "Report not written: C:\\FULL is a device, not a file.");

    // The sorted events are still there for another destination.
    chooseFile('D', "C:\\FULL");
    fake.keyboard.press({'Y', 'E', ' ', 'A', 'D'}).type("C:\\REPORT.TXT").press(Enter).press({'C', '0'});
    EXPECT_EQ(run(), SessionEnd::ReturnedToSystem);
    EXPECT_NE(file("REPORT.TXT").find(kBirthdayLines[3]), std::string::npos);
    EXPECT_TRUE(workFilesGone());
}

TEST_F(WholeRuns, APrinterThatCannotBeReachedIsToldAndTheScreenStillServes) {
    fake.printer.refuseBegin = true;
    fake.keyboard.press({'C', 'B', 'E'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(messageRow(fake.screen), "The printer could not be reached: the printer is not ready.");

    fake.keyboard.press({'C', 'B', 'E', ' ', 'A', 'A', 'C'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 2), kBirthdayLines[0]);
}

TEST_F(WholeRuns, EscGivesUpAPrintCommandThatNeverReadsAndTheEventsStay) {
    const HangGuard guard;
    // The keys of the first session, then those of a second one that goes
    // on past the message to the screen.
    for (const std::vector<platform::KeyCode>& afterEsc : {std::vector<platform::KeyCode>{},
                                                          std::vector<platform::KeyCode>{' ', 'A', 'A', 'C'}}) {
        platform::SystemPrinter printer("|sleep 1000", "", fake.driveC());
        std::string shownWhileWaiting;
        printer.cancelWhen([&] {
            shownWhileWaiting = trimmedRow(fake.screen, 22);
            return fake.keyboard.poll(std::chrono::milliseconds(0)) == Esc;
        });
        fake.keyboard.press({'C', 'B', 'E', Esc});
        for (platform::KeyCode key : afterEsc) fake.keyboard.press(key);
        auto services = fake.services();
        platform::Platform withPrinter{services.screen, services.keyboard, services.display, services.clock,
                                       services.disk,   services.speaker,  printer,          services.memory};
        EXPECT_THROW(shell::runProgram(withPrinter, "C:\\PAF\\DATA"), ScriptExhausted);
        EXPECT_EQ(shownWhileWaiting, spaces(35) + "Printing");
        if (afterEsc.empty()) {
            EXPECT_EQ(messageRow(fake.screen), "Printing was cancelled.");
        } else {
            EXPECT_EQ(trimmedRow(fake.screen, 2), kBirthdayLines[0]) << "the sorted events are still there";
        }
    }
}

TEST_F(WholeRuns, AStoreThatCannotBeHadEndsTheProgramWithoutWorkFiles) {
    fake.memory.failRequest(1);
    fake.keyboard.press({'E', ' '});
    EXPECT_THROW(run(), platform::ProgramEnd);
    EXPECT_TRUE(workFilesGone());
}

TEST_F(WholeRuns, ADatabaseInUseByAnotherRunIsToldAndLosesNothing) {
    // Another program holds the data directory for its run.
    std::optional<platform::LockResult> other = fake.disk.lockFolder("C:\\PAF\\DATA");
    ASSERT_EQ(other->status, platform::LockStatus::Taken);
    fake.keyboard.press('E');
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(messageRow(fake.screen), "The database in C:\\PAF\\DATA\\ is in use by another run of talverine.");

    fake.keyboard.press({'E', ' '});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 8).substr(19), "Main Menu");

    // Once it has ended, the run goes ahead.
    other.reset();
    fake.keyboard.press('E');
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 2), kBirthdayLines[0]);
}

// A database copied from a failing floppy: the deleted chain loops and
// links point past the end of the files.
TEST(DamagedRuns, ALoopingDeletedChainAndWildLinksStillGiveTheReport) {
    FakePlatform fake;
    const auto data = fake.driveC() / "PAF";
    PafFixture db;
    auto ann = db.person("Ann", "Lee").female().born(1950, 9, 29);
    auto bob = db.person("Bob", "Lee").male().born(1948, 2, 1);
    db.deletedPerson();
    db.deletedPerson();
    db.marriage(bob, ann).on(1970, 5, 5);
    // The second deleted record links back to the first; Ann's first
    // marriage and Bob's siblings point nowhere.
    db.patchNumber(PafFile::Individuals, 4, 1, 3);
    db.patchNumber(PafFile::Individuals, 1, 77, 999);
    db.patchNumber(PafFile::Individuals, 2, 75, -1);
    db.write(data);

    fake.keyboard.press({'D', 'C', '0'});
    fake.keyboard.press({'C', 'D'}).type("C:\\OUT.TXT").press(Enter).press({'E', '0'});
    EXPECT_EQ(runSession(fake, "C:\\PAF"), SessionEnd::ReturnedToSystem);
    const std::string report = readFile(fake.driveC() / "OUT.TXT");
    EXPECT_NE(report.find(" 1 Feb 1948     2 Bob LEE\r\n29 Sep 1950     1 Ann LEE\r\n"), std::string::npos)
        << report;
}

}  // namespace
}  // namespace talverine::testing
