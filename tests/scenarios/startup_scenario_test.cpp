/*
 * Plays start-up sessions of the whole program against a scripted keyboard, from the command tail
 * or the directory menu to the main menu and Execution, and checks the screen left behind. A test
 * prepares files on a fake drive C:, queues keys and calls runSession, which ends when the program
 * returns or when it asks for a key after the last queued one. Another runSession on the same
 * platform starts the program anew, while the drive and the screen keep what the run before left.
 * Keys used up by one run must therefore be queued again for the next.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "scenarios/session.hpp"
#include "support/paf_fixture.hpp"

namespace talverine::testing {
namespace {

using platform::key::Enter;

constexpr platform::Attribute kWhiteOnBlue = platform::makeAttribute(7, 1);

// A data directory C:\PAF\DATA whose only file is NAME2.DAT, as the start-up
// checks need nothing more.
struct Startup : ::testing::Test {
    FakePlatform fake;
    void SetUp() override { writeFile(fake.driveC() / "PAF" / "DATA" / "NAME2.DAT", std::string(21, '\0')); }

    // The menu text starts in column 20, so 19 leading blanks are cut off. On a row shorter than
    // 19 characters substr throws std::out_of_range, so a blank row 8 ends the test with an
    // exception instead of giving false.
    bool showsMainMenu() const {
        return trimmedRow(fake.screen, 8).substr(19) == "Main Menu" &&
               trimmedRow(fake.screen, 16).substr(19) == "0. Return to System";
    }
    bool showsDirectorySelection() const {
        return trimmedRow(fake.screen, 8).substr(19) == "Data Directory Selection" &&
               trimmedRow(fake.screen, 13).substr(19) == "C. C:\\PAF\\DATA";
    }
    // Keeps the padding: the field is 30 columns wide, so an expected path must be filled up with
    // blanks to 30 characters.
    std::string statusDirectory() const { return textAt(fake.screen, 25, 1, 30); }
};

TEST_F(Startup, CommandTailGoesStraightToTheMainMenu) {
    // The blanks before the path and its lower case are deliberate: the status line must show
    // neither.
    EXPECT_EQ(runSession(fake, "   c:\\paf\\data"), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMainMenu());
    EXPECT_EQ(statusDirectory(), "C:\\PAF\\DATA\\                  ");
    EXPECT_EQ(trimmedRow(fake.screen, 11), std::string(19, ' ') + "A. Data directory");
    // Column 20 holds the letter A of the item, right after the 19 blanks checked above.
    EXPECT_EQ(fake.screen.attrAt(11, 20), kWhiteOnBlue);
    EXPECT_EQ(textAt(fake.screen, 25, 35, 16), "All birthdays   ");
}

TEST_F(Startup, WithoutACommandTailTheDirectoryIsChosenFromTheMenu) {
    EXPECT_EQ(runSession(fake), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsDirectorySelection());
    EXPECT_EQ(statusDirectory(), std::string(30, ' '));

    // The run above ended in the directory menu, but the next one starts from the beginning and
    // reaches that menu again. There c takes the listed C:\PAF\DATA, although typed in lower case,
    // and 0 leaves the main menu.
    fake.keyboard.press({'c', '0'});
    EXPECT_EQ(runSession(fake), SessionEnd::ReturnedToSystem);
    // "Return to System" leaves a cleared screen behind.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(fake.screen.rowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(fake.screen.attrAt(1, 1), kWhiteOnBlue);
}

TEST_F(Startup, TypedDirectoriesAreUpperCasedAndEndedByABackslash) {
    fake.keyboard.press('D').type("c:/paf/data").press(Enter);
    EXPECT_EQ(runSession(fake), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMainMenu());
    // Forward slashes stay as typed; only the case changes and the closing backslash is added.
    EXPECT_EQ(statusDirectory(), "C:/PAF/DATA\\                  ");
    // Row 18 held the prompt for the path, which must be gone once the main menu is up.
    EXPECT_EQ(fake.screen.rowText(18), std::string(80, ' '));
}

TEST_F(Startup, TheOtherPromptEchoesWhatIsTyped) {
    // There is no Enter, so the run stops inside the prompt: x is taken back and f typed in its
    // place. The echo is still in lower case, as upper-casing shows only after the line is
    // entered.
    fake.keyboard.press('D').type("c:\\pax").press(platform::key::Backspace).type("f");
    EXPECT_EQ(runSession(fake), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 18), std::string(24, ' ') + "Location of PAF database: c:\\paf");
}

TEST_F(Startup, LowerCaseHostNamesAreFoundThroughUpperCasePaths) {
    // The path is shown in upper case, yet the folder and file exist only in lower case, so on a
    // case-sensitive file system the lookup has to ignore case.
    writeFile(fake.driveC() / "home" / "me" / "paf" / "name2.dat", std::string(21, '\0'));
    EXPECT_EQ(runSession(fake, "/home/me/paf"), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMainMenu());
    EXPECT_EQ(statusDirectory(), "/HOME/ME/PAF\\                 ");
}

TEST_F(Startup, AHostPathEndingInASlashNamesTheFolder) {
    writeFile(fake.driveC() / "home" / "me" / "paf" / "NAME2.DAT", std::string(21, '\0'));
    EXPECT_EQ(runSession(fake, "/home/me/paf/"), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMainMenu());
    // Same result as without the final slash: one backslash ends the path, not a slash followed by
    // a backslash.
    EXPECT_EQ(statusDirectory(), "/HOME/ME/PAF\\                 ");
}

TEST_F(Startup, ExecutionOpensADatabaseWhoseFilesAreLowerCase) {
    PafFixture db;
    db.person("Ann", "Lee").female().born(1950, 9, 29);
    const auto folder = fake.driveC() / "home" / "me" / "paf";
    db.write(folder);
    for (const char* name : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"}) {
        std::string lower = name;
        // The cast matters because std::tolower is undefined for negative values other than EOF,
        // which a plain char may hold.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::filesystem::rename(folder / name, folder / lower);
    }
    fake.keyboard.press('E');
    EXPECT_EQ(runSession(fake, "/home/me/paf"), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 2), "29 Sep 1950     1 Ann LEE");
}

TEST_F(Startup, BadDirectoriesGiveTheErrorScreenAndForgetThePath) {
    writeFile(fake.driveC() / "PAF" / "FILE", "not a directory");
    writeFile(fake.driveC() / "EMPTY" / "README", "");
    struct Case {
        std::string tail;
        std::string message;
    };
    // Covers a missing folder, a plain file, drives that are not there, and folders that exist
    // without NAME2.DAT. The last case is the root of the current drive, which holds only folders
    // here.
    const Case cases[] = {
        {"C:\\NOWHERE", "The directory you have selected does not exist."},
        {"C:\\PAF\\FILE", "The file you have selected is not a GEDCOM file."},
        {"Q:\\", "The directory you have selected does not exist."},
        {"A:", "The directory you have selected does not exist."},
        {"C:\\EMPTY", "The directory you have selected does not contain a PAF database."},
        {"\\", "The directory you have selected does not contain a PAF database."},
    };
    for (const Case& c : cases) {
        // A new platform for each case keeps the screen and keys of one case out of the next.
        FakePlatform local;
        writeFile(local.driveC() / "PAF" / "FILE", "not a directory");
        writeFile(local.driveC() / "EMPTY" / "README", "");
        EXPECT_EQ(runSession(local, c.tail), SessionEnd::WaitingForKey);
        // Compares only as many characters as the message has, so text further right on row 1 does
        // not matter.
        EXPECT_EQ(trimmedRow(local.screen, 1).substr(0, c.message.size()), c.message) << c.tail;
        EXPECT_EQ(trimmedRow(local.screen, 2), "");
        EXPECT_EQ(trimmedRow(local.screen, 3), "Hit any key to try again.");

        // Any key leads to the Data Directory Selection, with the path gone.
        local.keyboard.press(platform::key::F10);
        // This run gets the same bad path, meets the same error screen and spends F10 on it, then
        // waits in the menu.
        EXPECT_EQ(runSession(local, c.tail), SessionEnd::WaitingForKey);
        EXPECT_EQ(trimmedRow(local.screen, 8).substr(19), "Data Directory Selection");
        EXPECT_EQ(textAt(local.screen, 25, 1, 30), std::string(30, ' '));
    }
}

TEST_F(Startup, ReturnItemAndEmptyLineBothValidateTheRootOfTheCurrentDrive) {
    // Two ways to give no path: item 0 of the directory menu, or an empty line at the prompt of
    // item D.
    for (auto script : {std::vector<platform::KeyCode>{'0'}, std::vector<platform::KeyCode>{'D', Enter}}) {
        FakePlatform local;
        for (auto key : script) local.keyboard.press(key);
        EXPECT_EQ(runSession(local), SessionEnd::WaitingForKey);
        EXPECT_EQ(trimmedRow(local.screen, 1).substr(0, 64),
                  "The directory you have selected does not contain a PAF database.");
        // An empty NAME2.DAT is enough to turn the refused root into an accepted one, as its
        // presence is what counts here.
        writeFile(local.driveC() / "NAME2.DAT", "");
        for (auto key : script) local.keyboard.press(key);
        EXPECT_EQ(runSession(local), SessionEnd::WaitingForKey);
        EXPECT_EQ(trimmedRow(local.screen, 8).substr(19), "Main Menu");
        EXPECT_EQ(textAt(local.screen, 25, 1, 2), "\\ ");
    }
}

TEST_F(Startup, DataDirectoryItemOfTheMainMenuChoosesAgain) {
    writeFile(fake.driveC() / "OTHER" / "NAME2.DAT", "");
    fake.keyboard.press('A').press('D').type("c:\\other").press(Enter);
    EXPECT_EQ(runSession(fake, "C:\\PAF\\DATA"), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMainMenu());
    EXPECT_EQ(statusDirectory(), "C:\\OTHER\\" + std::string(21, ' '));
}

TEST_F(Startup, ExecutionReportsAMissingOrDamagedDatabaseFile) {
    const auto data = fake.driveC() / "PAF" / "DATA";
    fake.keyboard.press('E');
    EXPECT_EQ(runSession(fake, "C:\\PAF\\DATA"), SessionEnd::WaitingForKey);
    EXPECT_EQ(messageRow(fake.screen), "The data directory does not contain INDIV2.DAT.");
    EXPECT_EQ(trimmedRow(fake.screen, 2), "C:\\PAF\\DATA\\");
    EXPECT_EQ(trimmedRow(fake.screen, 4), "Hit any key to continue.");

    // With INDIV2.DAT in place the run gets past the first complaint and on to MARR2.DAT, whose
    // three bytes cannot hold its header.
    writeFile(data / "INDIV2.DAT", std::string(92, ' '));
    writeFile(data / "MARR2.DAT", " 12");
    fake.keyboard.press({'E'});
    EXPECT_EQ(runSession(fake, "C:\\PAF\\DATA"), SessionEnd::WaitingForKey);
    EXPECT_EQ(messageRow(fake.screen), "MARR2.DAT in the data directory is damaged: its header is too short.");

    // A key brings the main menu back, and the run left no work file.
    fake.keyboard.press({'E', ' '});
    EXPECT_EQ(runSession(fake, "C:\\PAF\\DATA"), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMainMenu());
    EXPECT_FALSE(std::filesystem::exists(data / "TEMP.FIL"));
}

}  // namespace
}  // namespace talverine::testing
