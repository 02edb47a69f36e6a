/*
 * Runs whole program sessions that open a GEDCOM file, named on the command line or typed at a
 * prompt, and judges them by the text left on the fake screen. A test queues its keys first and
 * then starts the run, which goes on until it returns or asks for a key that is not queued; the
 * screen then shows where it was waiting. Drive C: outlives the runs of one test, so a later run
 * meets the conversion cache of an earlier one, while keys already typed are gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scenarios/session.hpp"
#include "support/gedcom_tree.hpp"

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;
using platform::key::Enter;

struct GedcomSession : ::testing::Test {
    FakePlatform fake;
    fs::path file = fake.driveC() / "family" / "tree.ged";
    void SetUp() override { writeGedcomTree(file, fake.clock.now()); }

    // The title has to start in column 20. A row shorter than 19 characters makes substr throw, so
    // a wrong screen may end the test with an exception instead of giving false.
    bool showsMainMenu() const { return trimmedRow(fake.screen, 8).substr(19) == "Main Menu"; }
};

TEST_F(GedcomSession, TheTreeOpensFromTheCommandLineAndARunListsIt) {
    EXPECT_EQ(runSession(fake, "c:\\family\\tree.ged"), SessionEnd::WaitingForKey);
    // What the conversion could not keep stays on the screen until a key.
    EXPECT_EQ(trimmedRow(fake.screen, 1).substr(0, 62),
              "Some of the GEDCOM file could not be kept in the PAF database:");
    EXPECT_EQ(trimmedRow(fake.screen, 2), "   1 date not understood");
    EXPECT_EQ(trimmedRow(fake.screen, 4), "Read 4 people and 1 marriage.");
    EXPECT_EQ(trimmedRow(fake.screen, 6), "Hit any key to continue.");

    fake.keyboard.press(' ');
    EXPECT_EQ(runSession(fake, "c:\\family\\tree.ged"), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMainMenu());
    // The path takes 18 of the 30 columns; the 12 blanks after it show that no longer text is left
    // in the status row.
    EXPECT_EQ(textAt(fake.screen, 25, 1, 30), "C:\\FAMILY\\TREE.GED            ");

    // The cache is used again without a word; the run reads it like a CD.
    fake.keyboard.press('E');
    // Only one key is queued, so a message about losses would take the 'E' and the birthdays would
    // not appear.
    EXPECT_EQ(runSession(fake, "c:\\family\\tree.ged"), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 2), " 5 Mar 1946     1 Arthur BAKER");
    EXPECT_EQ(trimmedRow(fake.screen, 3), " 6 Mar 1948     2 Betty COLE");

    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"tree.ged"});
    // The walk covers each depth of the cache. It throws if the folder does not exist, so a
    // conversion must have been made before this point.
    for (const auto& entry : fs::recursive_directory_iterator(treeCacheOf(fake).folder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("TEMP.")) << entry.path();
}

// The scripted keys; when they run out, the change is made once and the
// keys that follow it are typed.
class KeysAroundAChange final : public platform::Keyboard {
public:
    KeysAroundAChange(ScriptedKeyboard& keys, std::function<void()> change, std::vector<platform::KeyCode> then)
        : keys_(keys), change_(std::move(change)), then_(std::move(then)) {}

    // The queue is looked at before the wait, so the change falls exactly when the program asks
    // for a key and none is left. The same call then returns the first of the added keys.
    std::optional<platform::KeyCode> poll(std::chrono::milliseconds wait) override {
        if (keys_.pending() == 0 && change_) {
            // The exchange empties change_ before the call, so the condition above fails from then
            // on and later polls go straight to the scripted keyboard.
            std::exchange(change_, nullptr)();
            for (const platform::KeyCode key : then_) keys_.press(key);
        }
        return keys_.poll(wait);
    }

private:
    ScriptedKeyboard& keys_;
    std::function<void()> change_;
    std::vector<platform::KeyCode> then_;
};

TEST_F(GedcomSession, EachRunReadsTheFileAsItIsThen) {
    std::string text = readFile(file);
    // Edith goes in before the trailer record. Her birthday, 1 January, comes before those of 5
    // and 6 March, which puts her in row 2.
    text.insert(text.find("0 TRLR"), "0 @I9@ INDI\n1 NAME Edith /Baker/\n1 BIRT\n2 DATE 1 JAN 1990\n");
    // The first key passes the losses of the first conversion.
    fake.keyboard.press(' ');
    // The space already queued is used up first, so the file changes only after the program has
    // opened it. 'E' then starts the run and the last space passes the new losses.
    KeysAroundAChange keyboard(fake.keyboard, [&] { writeFile(file, text); }, {'E', ' '});
    // Built by hand, since runSession would take the fake's own keyboard and not the wrapper.
    platform::Platform services{fake.screen, keyboard, fake.display, fake.clock, fake.disk,
                                fake.speaker, fake.printer, fake.memory};
    EXPECT_THROW(shell::runProgram(services, "c:\\family\\tree.ged", treeCacheOf(fake)), ScriptExhausted);
    // Converted again, its losses passed, the run lists Edith first, under
    // the number her cross-reference @I9@ gives her.
    EXPECT_EQ(trimmedRow(fake.screen, 2), " 1 Jan 1990     9 Edith BAKER");
}

TEST_F(GedcomSession, AReportIsNotWrittenOverTheGedcomFile) {
    const std::string before = readFile(file);
    fake.keyboard.press({' ', 'C', 'D'}).type("c:\\family\\tree.ged").press({Enter, 'Y', 'E'});
    EXPECT_EQ(runSession(fake, "c:\\family\\tree.ged"), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 1).substr(0, 38), "Report not written: c:\\family\\tree.ged");
    // Equal bytes show that the file was not even emptied before the report was refused.
    EXPECT_EQ(readFile(file), before);
}

TEST_F(GedcomSession, TheOtherPromptTakesAGedcomFile) {
    fake.keyboard.press('D').type("c:/family/tree.ged").press({Enter, ' '});
    EXPECT_EQ(runSession(fake), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMainMenu());
    EXPECT_EQ(textAt(fake.screen, 25, 1, 18), "C:/FAMILY/TREE.GED");
}

TEST_F(GedcomSession, BadPathsGiveTheErrorScreenAndTheDirectorySelection) {
    const struct {
        std::string name;
        std::function<void(const fs::path&)> make;
        std::string message;
        std::string detail = {};  // why, from row 3
    } cases[] = {
        {"a folder holding a GEDCOM file",
         [&](const fs::path& at) { fs::create_directories(at), fs::copy_file(file, at / "tree.ged"); },
         "The directory you have selected does not contain a PAF database."},
        {"a binary file", [](const fs::path& at) { writeFile(at, std::string("\x7F" "ELF\x02\x01\0\0", 8)); },
         "The file you have selected is not a GEDCOM file."},
        {"an empty file", [](const fs::path& at) { writeFile(at, ""); },
         "The file you have selected is not a GEDCOM file."},
        {"more families than a PAF database holds",
         [](const fs::path& at) {
             // The numbers run from 0 to 32767, which makes 32768 families, one more than the
             // limit named in the message.
             std::string text = "0 HEAD\n";
             for (int i = 0; i < 32768; ++i) text += "0 @F" + std::to_string(i) + "@ FAM\n";
             writeFile(at, text);
         },
         "The GEDCOM file you have selected could not be opened.", "a PAF 2 database holds at most 32767"},
    };
    for (const auto& c : cases) {
        // A platform of its own gives each case an empty drive, with no C:\bad or cache from the
        // case before.
        FakePlatform local;
        c.make(local.driveC() / "bad");
        local.keyboard.press('D').type("c:\\bad").press(Enter);
        EXPECT_EQ(runSession(local), SessionEnd::WaitingForKey) << c.name;
        EXPECT_EQ(trimmedRow(local.screen, 1).substr(0, c.message.size()), c.message) << c.name;
        std::string below;
        // The rows are joined with a blank between them, so a detail that wraps from one row to
        // the next is still found.
        for (int row = 3; row <= 6; ++row) below += trimmedRow(local.screen, row) + " ";
        EXPECT_NE(below.find(c.detail), std::string::npos) << c.name << ": " << below;
        local.keyboard.press(' ');
        EXPECT_EQ(runSession(local), SessionEnd::WaitingForKey) << c.name;
        EXPECT_EQ(trimmedRow(local.screen, 8).substr(19), "Data Directory Selection") << c.name;
        EXPECT_EQ(textAt(local.screen, 25, 1, 30), std::string(30, ' ')) << c.name;
    }
}

}  // namespace
}  // namespace talverine::testing
