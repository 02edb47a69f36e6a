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
    EXPECT_THROW(testing::told(run, [&] { printIndex(run, events, composed.lines); }), testing::ScriptExhausted);
    EXPECT_EQ(textAt(fake.screen, 1, 1, 30), "Index (LAST NAME, Given names)");
    std::vector<std::string> shown;
    for (int row = 2; row <= 7; ++row) shown.push_back(screenRow(row));
    EXPECT_EQ(shown, (std::vector<std::string>{"Alpha, Cy and Unknown", "beta, D and E", "MACK, F and G",
                                               "UNKNOWN and A", "unknown and X", "ZETA, Ann and Bo"}));
    EXPECT_EQ(screenRow(8), "");
    // The report's lines made room for the index, and the index store went
    // as the viewer was left.
    EXPECT_EQ(store.slotsInUse(), 0);
    EXPECT_EQ(composed.lines.count(), 0);
}

TEST_F(NameIndex, NothingHappensWithoutAnIndex) {
    storeLines({"a"});
    context.CreateIndex = run::kFalse;
    EXPECT_TRUE(printIndex(run, events, composed.lines));
    EXPECT_EQ(composed.lines.line(1), "a") << "the report's lines stay";
    EXPECT_EQ(fake.screen.cursorRow(), 23);
    EXPECT_EQ(fake.screen.cursorCol(), 1);
}

TEST_F(NameIndex, AMissingOrShortIndexFileIsNotSent) {
    storeLines({"a", "b"});
    EXPECT_FALSE(printIndex(run, events, composed.lines));
    writeIndexFile({"only one"});
    EXPECT_FALSE(printIndex(run, events, composed.lines));
    testing::writeFile(dataFolder() / "TV.IDX", "one\r\ntwo");  // the last line may lack its end
    platform::File sink = platform::File::inMemory();
    platform::BufferedWriter file(sink);
    EXPECT_TRUE(printIndex(run, events, composed.lines, file));
    ASSERT_TRUE(file.flush());
    const auto written = sink.heldBytes();
    ASSERT_TRUE(written);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written->data()), written->size()), "one\r\ntwo\r\n");
}

TEST_F(NameIndex, AnIndexStoreThatCannotBeCreatedEndsTheProgram) {
    storeLines({"a"});
    writeIndexFile({"A"});
    fake.memory.failRequest(1);
    // The message waits for a key before the program ends.
    EXPECT_THROW(testing::told(run, [&] { printIndex(run, events, composed.lines); }), testing::ScriptExhausted);
    EXPECT_EQ(shownMessage(), "An error occurred while creating the array for names.");
    EXPECT_EQ(textAt(fake.screen, 2, 1, 12), "Error was-1 ");
    EXPECT_EQ(fake.screen.attrAt(2, 1), platform::makeAttribute(14, 4));
    EXPECT_EQ(store.slotsInUse(), 0);
    fake.memory.failRequest(1);
    fake.keyboard.press('x');
    EXPECT_THROW(testing::told(run, [&] { printIndex(run, events, composed.lines); }), platform::ProgramEnd);
}

}  // namespace
}  // namespace talverine::report
