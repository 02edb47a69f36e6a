/*
 * Disk failures are staged by a plan that counts operations by kind and answers, for each one,
 * whether it must fail. The first test asks the plan directly; the others hand it to a HostDisk on
 * a temporary folder and check what the disk reports and what is left in the files. Fixture and
 * disk share the plan, so a test can set a new fault between two calls.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "host/host_disk.hpp"
#include "platform/fault_plan.hpp"
#include "support/fake_platform.hpp"

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;
using platform::Fault;

std::span<const std::byte> bytesOf(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

// Asking is what counts, whether or not a fault is set: four questions about Create give a count
// of 4. The third argument makes the Read fault last from the second read on, while the Write
// fault strikes once.
TEST(FaultPlan, FailsTheNthOperationOfItsKindAloneOrWithAllAfterIt) {
    platform::FaultPlan plan;
    plan.fail(Fault::Write, 2);
    plan.fail(Fault::Read, 2, true);
    std::string writes, reads;
    for (int i = 0; i < 4; ++i) {
        writes += plan.fails(Fault::Write) ? 'x' : '.';
        reads += plan.fails(Fault::Read) ? 'x' : '.';
        EXPECT_FALSE(plan.fails(Fault::Create));
    }
    EXPECT_EQ(writes, ".x..");
    EXPECT_EQ(reads, ".xxx");
    EXPECT_EQ(plan.count(Fault::Write), 4);
    EXPECT_EQ(plan.count(Fault::Create), 4);
    EXPECT_EQ(plan.count(Fault::Remove), 0);

    // Counted from now, and 0 clears.
    plan.fail(Fault::Write, 1);
    EXPECT_TRUE(plan.fails(Fault::Write));
    plan.fail(Fault::Read, 0);
    EXPECT_FALSE(plan.fails(Fault::Read));
}

// A disk on a temporary folder whose plan fails the first operation of
// one kind.
struct FailingDisk : ::testing::Test {
    // fake comes first because members are initialised in the order they are declared, and disk
    // and c are taken from it.
    FakePlatform fake;
    platform::HostDisk& disk = fake.disk;
    std::shared_ptr<platform::FaultPlan> plan = std::make_shared<platform::FaultPlan>();
    fs::path c = fake.driveC();

    void SetUp() override {
        writeFile(c / "OLD.TXT", "old");
        disk.setFaultPlan(plan);
    }
};

TEST_F(FailingDisk, AFailedCreateRemoveOrRenameLeavesTheDiskAsItWas) {
    plan->fail(Fault::Create, 1);
    EXPECT_FALSE(disk.openWorkFile("C:\\NEW.TXT", true).file);
    EXPECT_FALSE(fs::exists(c / "NEW.TXT"));
    // Opening an existing work file counts as a Create too. The fault is spent on OLD.TXT, so the
    // next open can make NEW.TXT.
    plan->fail(Fault::Create, 1);
    EXPECT_FALSE(disk.openWorkFile("C:\\OLD.TXT", false).file);
    EXPECT_TRUE(disk.openWorkFile("C:\\NEW.TXT", true).file);

    plan->fail(Fault::Remove, 1);
    EXPECT_FALSE(disk.removeIfSame("C:\\OLD.TXT", *disk.identityOf("C:\\OLD.TXT")));
    EXPECT_EQ(readFile(c / "OLD.TXT"), "old");

    plan->fail(Fault::Rename, 1);
    EXPECT_FALSE(disk.rename("C:\\NEW.TXT", "C:\\OLD.TXT"));
    EXPECT_EQ(readFile(c / "OLD.TXT"), "old");
    EXPECT_TRUE(fs::exists(c / "NEW.TXT"));
    EXPECT_TRUE(disk.rename("C:\\NEW.TXT", "C:\\OLD.TXT"));
    EXPECT_EQ(readFile(c / "OLD.TXT"), "");

    // Only what reaches the system is counted: removing a missing file is not.
    EXPECT_FALSE(disk.removeIfSame("C:\\NONE.TXT", {}));
    EXPECT_EQ(plan->count(Fault::Remove), 1);
}

TEST_F(FailingDisk, AnOpenFailsOnlyForAFileThatExists) {
    // A missing file does not use up the fault, and neither does resolving a name, so it still
    // waits for the first open of OLD.TXT.
    plan->fail(Fault::Open, 1);
    EXPECT_FALSE(disk.openRead("C:\\NONE.TXT"));
    EXPECT_EQ(plan->count(Fault::Open), 0);
    EXPECT_TRUE(disk.resolveExisting("C:\\OLD.TXT"));
    EXPECT_FALSE(disk.openRead("C:\\OLD.TXT"));
    EXPECT_TRUE(disk.openRead("C:\\OLD.TXT"));
}

TEST_F(FailingDisk, FilesOpenedUnderThePlanFailTheirWritesAndTheirClose) {
    auto file = disk.openWorkFile("C:\\NEW.TXT", true).file;
    ASSERT_TRUE(file);
    plan->fail(Fault::Write, 1);
    EXPECT_FALSE(file->writeAt(0, bytesOf("lost")));
    EXPECT_TRUE(file->append(bytesOf("kept")));
    // Closing can meet a Write fault as well. The file is closed even then, and the bytes appended
    // before are kept.
    plan->fail(Fault::Write, 1);
    EXPECT_FALSE(file->close());
    EXPECT_FALSE(file->isOpen());
    EXPECT_EQ(readFile(c / "NEW.TXT"), "kept");

    std::array<std::byte, 4> out{};
    auto again = disk.openWorkFile("C:\\NEW.TXT", false).file;
    plan->fail(Fault::Read, 1);
    EXPECT_FALSE(again->readAt(0, out));
    EXPECT_TRUE(again->readAt(0, out));
}

TEST_F(FailingDisk, AFileOpenedWithoutAPlanKeepsWorking) {
    // A file keeps to the plan in force when it was opened, so one set later neither fails nor
    // counts its writes.
    disk.setFaultPlan(nullptr);
    auto file = disk.openWorkFile("C:\\NEW.TXT", true).file;
    disk.setFaultPlan(plan);
    plan->fail(Fault::Write, 1, true);
    EXPECT_TRUE(file->append(bytesOf("kept")));
    EXPECT_EQ(plan->count(Fault::Write), 0);
}

TEST_F(FailingDisk, AFailedReadGivesZerosAndIsRememberedAFailedPreloadIsNot) {
    auto file = disk.openRead("C:\\OLD.TXT");
    ASSERT_TRUE(file);
    std::array<std::byte, 3> out{};
    plan->fail(Fault::Read, 1);
    // The failed preload uses up the one fault, so the read after it goes through.
    file->preload(3);
    EXPECT_FALSE(file->failed());
    EXPECT_EQ(file->readAt(0, out), 3u);

    plan->fail(Fault::Read, 1);
    // The buffer still holds the three bytes of the read before, so the zeros show that a failed
    // read clears it.
    EXPECT_EQ(file->readAt(0, out), 0u);
    EXPECT_EQ(out, (std::array<std::byte, 3>{}));
    EXPECT_TRUE(file->failed());

    // Reads served from a preload reach no disk, and cannot fail.
    auto cached = disk.openRead("C:\\OLD.TXT");
    cached->preload(3);
    plan->fail(Fault::Read, 1, true);
    EXPECT_EQ(cached->readAt(0, out), 3u);
    EXPECT_FALSE(cached->failed());
}

}  // namespace
}  // namespace talverine::testing
