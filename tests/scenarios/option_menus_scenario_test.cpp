/*
 * Walks the option menus by scripted keys and checks the titles, items and status row they leave
 * on the screen. A session ends when its keys run out, with the menu it reached still showing. The
 * next call of run starts again at the main menu with default options, which is why later scripts
 * repeat the keys that lead to a menu.
 */
#include <gtest/gtest.h>

#include "scenarios/session.hpp"

namespace talverine::testing {
namespace {

using platform::key::Enter;

// Sessions that start on a valid directory and walk the option menus.
struct OptionMenuSessions : ::testing::Test {
    FakePlatform fake;
    // An empty NAME2.DAT is enough for the menus to open, but not for a run to start; the last
    // test depends on that.
    void SetUp() override { writeFile(fake.driveC() / "PAF" / "DATA" / "NAME2.DAT", ""); }
    SessionEnd run() { return runSession(fake, "C:\\PAF\\DATA"); }
    std::string menuTitle() const { return trimmedRow(fake.screen, 8).substr(19); }
};

TEST_F(OptionMenuSessions, EventSelectionShowsItsItemsAndTheStatusRowFollows) {
    fake.keyboard.press('B');
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(menuTitle(), "Event Selection");
    // Items start at row 11, so D, the fourth, stands at 11 + 3 = 14 and the return item follows
    // at 15.
    EXPECT_EQ(trimmedRow(fake.screen, 14).substr(19), "D. Living marriages");
    EXPECT_EQ(trimmedRow(fake.screen, 15).substr(19), "0. Return to Main Menu");
    // The shorter menu leaves no trace of the main menu's sixth row.
    EXPECT_EQ(trimmedRow(fake.screen, 16), "");

    // The small d is taken like the capital, and choosing an item leads straight back to the main
    // menu.
    fake.keyboard.press({'B', 'd'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(menuTitle(), "Main Menu");
    EXPECT_EQ(textAt(fake.screen, 25, 35, 16), "Living marriages");
}

TEST_F(OptionMenuSessions, PrintOptionsToAFileAskBeforeOverwriting) {
    writeFile(fake.driveC() / "PAF" / "DATA" / "TOLM.DAT", "an earlier report");
    // The file already exists, so a question follows its name. Answering n stays in Print Options
    // and leaves the destination at the screen.
    fake.keyboard.press({'C', 'D'}).type("c:\\paf\\data\\tolm.dat").press({Enter, 'n'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(menuTitle(), "Print Options");
    EXPECT_EQ(trimmedRow(fake.screen, 16).substr(19), "F. to Calendar Creator Plus (V5.0) file");
    EXPECT_EQ(trimmedRow(fake.screen, 17).substr(19), "0. Return to Main Menu");
    // Ten columns are compared, blanks included, so that a shorter destination has to wipe out
    // what is left of a longer one.
    EXPECT_EQ(textAt(fake.screen, 25, 65, 10), "to Screen ");

    fake.keyboard.press({'C', 'D'}).type("c:\\paf\\data\\tolm.dat").press({Enter, 'y'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(menuTitle(), "Main Menu");
    EXPECT_EQ(textAt(fake.screen, 25, 65, 10), "to File   ");

    // The printer needs no file name, so the choice takes effect at once.
    fake.keyboard.press({'C', 'b'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(textAt(fake.screen, 25, 65, 10), "to Printer");
}

TEST_F(OptionMenuSessions, ModifiersMenuShowsItsTenLabels) {
    fake.keyboard.press('D');
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(menuTitle(), "Modifiers Menu");
    EXPECT_EQ(trimmedRow(fake.screen, 11).substr(19), "A. Only before: 2026");
    EXPECT_EQ(trimmedRow(fake.screen, 20).substr(19), "J. Left margin (in characters): 10");
    EXPECT_EQ(trimmedRow(fake.screen, 21).substr(19), "0. Return to Main Menu");

    // F leads to the Identifier Selection, whose 0 item returns here.
    fake.keyboard.press({'D', 'F'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(menuTitle(), "Identifier Selection");
    EXPECT_EQ(trimmedRow(fake.screen, 14).substr(19), "0. Return to Modifiers Menu");

    fake.keyboard.press({'D', 'F', 'C', 'I', 'A'}).type("1990").press({'B'}).type("12").press(Enter);
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(menuTitle(), "Modifiers Menu");
    EXPECT_EQ(trimmedRow(fake.screen, 11).substr(19), "A. Only before: 1990");
    EXPECT_EQ(trimmedRow(fake.screen, 12).substr(19), "B. Only after:  12");
    EXPECT_EQ(trimmedRow(fake.screen, 16).substr(19), "F. Display RIN/MRINs, ID #s, or None: None");
    EXPECT_EQ(trimmedRow(fake.screen, 19).substr(19), "I. Spouses included with descendants:  No");
}

TEST_F(OptionMenuSessions, OptionsSurviveTheWayBackToTheMainMenuAndExecution) {
    // C picks an event and returns to the main menu, so the first D opens the modifiers and the
    // second switches the divorce item there; 0 goes back and E tries the run.
    fake.keyboard.press({'B', 'C', 'D', 'D', '0', 'E'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    // Without INDIV2.DAT the run cannot start; the options are kept.
    EXPECT_EQ(trimmedRow(fake.screen, 4), "Hit any key to continue.");
    // Enter passes the message of the failed run and the last D opens the modifiers again, where
    // the switched item can be read back.
    fake.keyboard.press({'B', 'C', 'D', 'D', '0', 'E', Enter, 'D'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 14).substr(19), "D. Display marriages w/divorce: Yes");
}

}  // namespace
}  // namespace talverine::testing
