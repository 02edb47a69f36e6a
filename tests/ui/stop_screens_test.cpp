/*
 * Checks that the one-line form of a stop and its full screen say the same thing, and how stops
 * that are not errors behave. A table of stops is run through stopInOneLine and then through
 * tellStop on a fake screen, whose rows are joined again for comparison.
 */
#include "ui/stop_screens.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.hpp"
#include "ui/furniture.hpp"

namespace talverine::ui {
namespace {

using run::StopKind;
using run::StoreFailure;

// The one line of a batch run holds the words of the screen the menus
// show for the same stop, row after row.
TEST(StopInOneLine, JoinsTheRowsOfTheStopsScreen) {
    // The run of 80 X's is longer than a row of 72 columns, so it is cut into 72 and 8, and the
    // joined line shows a blank at the cut.
    const std::string longLine = "The work file TEMP.FIL cannot be created in the data directory " + std::string(80, 'X');
    const struct {
        const char* what;
        run::RunStop stop;
        std::string line;
    } cases[] = {
        {"a problem broken over rows", run::dataProblem({longLine, "C:\\PAF\\DATA\\", "  Check it.  "}),
         "The work file TEMP.FIL cannot be created in the data directory " + std::string(72, 'X') + " " +
             std::string(8, 'X') + " C:\\PAF\\DATA\\ Check it."},
        {"too little memory", {StopKind::TooLittleMemory}, "there is not enough memory available"},
        {"no store", run::storeFailed(StoreFailure::Operation::Create, -1, {14, 4}),
         "An error occurred while creating the array for names. Error was-1"},
        {"a failed sort", run::storeFailed(StoreFailure::Operation::Sort, -4, {7, 1}), "Array bounds error."},
        {"cancelled", {StopKind::Cancelled}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stopInOneLine(c.stop), c.line) << c.what;

        // The same words, read off the screen that tells the stop.
        testing::FakePlatform fake;
        auto platform = fake.services();
        const run::RunContext context;
        // A cancelled stop shows no screen and waits for no key, so tellStop would not throw; its
        // empty line has been checked above.
        if (c.stop.kind == StopKind::Cancelled) continue;
        // No key is scripted, so the wait throws and leaves the words on the screen to be read.
        EXPECT_THROW(tellStop(platform, context, "C:\\PAF\\DATA\\", c.stop), testing::ScriptExhausted) << c.what;
        std::string shown;
        for (int row = 1; row <= platform::kScreenRows; ++row) {
            // Row 1 also carries the clock, so it is read with messageRow instead of trimmedRow.
            std::string text = row == 1 ? testing::messageRow(fake.screen) : testing::trimmedRow(fake.screen, row);
            text.erase(0, text.find_first_not_of(' '));
            // The key hint belongs to the screen alone and is left out of the one-line form.
            if (text.starts_with("Hit any key")) continue;
            if (!text.empty()) shown += (shown.empty() ? "" : " ") + text;
        }
        EXPECT_EQ(shown, c.line) << c.what;
    }
}

TEST(TellStop, NoEventsWaitsBelowTheGatheringScreenAndCancelledShowsNothing) {
    testing::FakePlatform fake;
    auto platform = fake.services();
    const run::RunContext context;
    fake.screen.writeAt(15, 10, "Finding individuals......");
    fake.keyboard.press('x');
    tellStop(platform, context, "C:\\PAF\\", {StopKind::NoEvents});
    EXPECT_EQ(testing::textAt(fake.screen, 18, 20, 42), "No events found.  Hit any key to continue.");
    // The gathering text written at column 10 is still there, behind its nine blanks: this stop
    // adds a row and clears nothing above it.
    EXPECT_EQ(testing::trimmedRow(fake.screen, 15), "         Finding individuals......");
    EXPECT_EQ(fake.keyboard.pending(), 0u);

    tellStop(platform, context, "C:\\PAF\\", {StopKind::Cancelled});
    // The single poll is the one from the stop before.
    EXPECT_EQ(fake.keyboard.polls(), 1u) << "no key was awaited";
}

}  // namespace
}  // namespace talverine::ui
