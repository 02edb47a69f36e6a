// The name index: TV.IDX read back, sorted without regard to case, and
// the ends of the program when its store fails.

#include "report/name_index.hpp"

#include <gtest/gtest.h>

#include "report_fixture.hpp"

namespace talverine::report {
namespace {

using testing::textAt;

struct NameIndex : ReportFixture {
    NameIndex() { context.CreateIndex = run::kTrue; }
};

TEST_F(NameIndex, OnTheScreenTheIndexIsSortedWithoutRegardToCase) {
    storeLines({"a", "b", "c"});
    context.EventKind = run::kMarriages;  // two index lines per marriage
    writeIndexFile({"ZETA, Ann and Bo", "unknown and X", "Alpha, Cy and Unknown", "UNKNOWN and A", "beta, D and E",
                    "MACK, F and G"});
    EXPECT_THROW(testing::told(run, [&] { printIndex(run); }), testing::ScriptExhausted);
    EXPECT_EQ(textAt(fake.screen, 1, 1, 30), "Index (LAST NAME, Given names)");
    std::vector<std::string> shown;
    for (int row = 2; row <= 7; ++row) shown.push_back(screenRow(row));
    EXPECT_EQ(shown, (std::vector<std::string>{"Alpha, Cy and Unknown", "beta, D and E", "MACK, F and G",
                                               "UNKNOWN and A", "unknown and X", "ZETA, Ann and Bo"}));
    EXPECT_EQ(screenRow(8), "");
    // The index store has taken the place of the line store.
    EXPECT_EQ(store.slotsInUse(), 1);
    EXPECT_EQ(lineAt(run, 1), "Alpha, Cy and Unknown");
}

TEST_F(NameIndex, NothingHappensWithoutAnIndex) {
    storeLines({"a"});
    context.CreateIndex = run::kFalse;
    const std::int16_t lineStore = run.handle;
    EXPECT_TRUE(printIndex(run));
    EXPECT_EQ(run.handle, lineStore);
    EXPECT_EQ(fake.screen.cursorRow(), 23);
    EXPECT_EQ(fake.screen.cursorCol(), 1);
}

TEST_F(NameIndex, AMissingOrShortIndexFileIsNotSent) {
    storeLines({"a", "b"});
    EXPECT_FALSE(printIndex(run));
    writeIndexFile({"only one"});
    EXPECT_FALSE(printIndex(run));
    testing::writeFile(dataFolder() / "TV.IDX", "one\r\ntwo");  // the last line may lack its end
    platform::File sink;
    platform::BufferedWriter file(sink);
    EXPECT_TRUE(printIndex(run, file));
    EXPECT_EQ(lineAt(run, 2), "two");
}

TEST_F(NameIndex, AnIndexStoreThatCannotBeCreatedEndsTheProgram) {
    storeLines({"a"});
    writeIndexFile({"A"});
    fake.memory.failRequest(1);
    // The message waits for a key before the program ends.
    EXPECT_THROW(testing::told(run, [&] { printIndex(run); }), testing::ScriptExhausted);
    EXPECT_EQ(shownMessage(), "An error occurred while creating the array for names.");
    EXPECT_EQ(textAt(fake.screen, 2, 1, 12), "Error was-1 ");
    EXPECT_EQ(fake.screen.attrAt(2, 1), platform::makeAttribute(14, 4));
    EXPECT_EQ(store.slotsInUse(), 0);
    fake.memory.failRequest(1);
    fake.keyboard.press('x');
    EXPECT_THROW(testing::told(run, [&] { printIndex(run); }), platform::ProgramEnd);
}

}  // namespace
}  // namespace talverine::report
