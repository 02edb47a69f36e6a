/*
 * Checks that a database can be used when its directory takes no work files. One test names
 * another work directory by hand and runs the gathering alone. The other compares the report of a
 * whole session over a write-protected directory with that of a writable copy of the same family.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gather/execution.hpp"
#include "scenarios/session.hpp"
#include "support/paf_fixture.hpp"
#include "support/run_harness.hpp"
#include "support/unprivileged.hpp"

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;
using platform::key::Enter;

void writeFamily(const fs::path& folder) {
    PafFixture db;
    auto john = db.person("John", "Smith").male().born(1950, 9, 29);
    auto mary = db.person("Mary", "Jones").female().born(1952, 1, 12);
    auto tom = db.person("Tom", "Smith").male().born(1980, 3, 5);
    db.marriage(john, mary).on(1975, 6, 14).child(tom);
    db.write(folder);
}

TEST(WorkFolder, GatheringWritesWhereTheRunKeepsItsFilesAndSaysSo) {
    RunHarness h;
    writeFamily(h.folder());
    fs::create_directories(h.fake.driveC() / "WORK");
    // The data directory itself stays writable here, so the missing TEMP.FIL there shows that this
    // setting was followed, not that a write failed.
    h.run.workDirectory = "C:\\WORK\\";
    gather::runExecution(h.run);
    h.context.EventFile.reset();
    EXPECT_TRUE(fs::exists(h.fake.driveC() / "WORK" / "TEMP.FIL"));
    EXPECT_FALSE(h.exists("TEMP.FIL"));
    EXPECT_EQ(h.row(3), "The data directory cannot be written to: work files go to C:\\WORK\\");
}

// Birthdays with their index to C:\OUT.TXT, then back to the system.
std::string reportOf(FakePlatform& fake) {
    fake.keyboard.press({'D', 'E', '0', 'C', 'D'}).type("C:\\OUT.TXT").press({Enter, 'E', '0'});
    if (runSession(fake, "C:\\PAF\\DATA") != SessionEnd::ReturnedToSystem) return "the session did not end";
    return readFile(fake.driveC() / "OUT.TXT");
}

TEST(WorkFolder, AReadOnlyDataDirectoryGivesTheSameReport) {
    FakePlatform writable;
    writeFamily(writable.driveC() / "PAF" / "DATA");
    const std::string expected = reportOf(writable);
    // Without this check, two sessions that both failed to end would return the same fallback text
    // and pass as equal reports.
    ASSERT_NE(expected.find("Tom SMITH"), std::string::npos);

    FakePlatform readOnly;
    const fs::path data = readOnly.driveC() / "PAF" / "DATA";
    writeFamily(data);
    // Everyone may write at the top of drive C: (the report, the private
    // folder); nobody in the data directory.
    fs::permissions(readOnly.driveC(), fs::perms::all);
    // With the folder above it open to all, only the mode of the data directory can stop a write.
    fs::permissions(readOnly.driveC() / "PAF", fs::perms::all);
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The block runs in a child process, so giving up privileges does not touch the other tests.
    // Exit code 2 means they could not be given up, 1 a different report or a leftover work file,
    // 0 success.
    EXPECT_EXIT(
        {
            if (!becomeUnprivileged()) std::_Exit(2);
            const bool same = reportOf(readOnly) == expected;
            bool clean = true;
            for (const auto& entry : fs::directory_iterator(readOnly.driveC()))
                clean = clean && !entry.path().filename().string().starts_with("talverine-");
            for (const char* work : {"TEMP.FIL", "TEMP.DAT", "TV.IDX"}) clean = clean && !fs::exists(data / work);
            std::_Exit(same && clean ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace talverine::testing
