/*
 * Types scripted keys into readLine() and checks both the text it returns and what the fake-driven
 * screen shows. The keyboard must be loaded before the call, because readLine() takes keys until
 * Enter, and the screen's cursor must be placed first, because the line is drawn from there.
 */
#include "platform/line_entry.hpp"

#include <gtest/gtest.h>

#include "support/fake_platform.hpp"

namespace talverine::platform {
namespace {

using testing::ScriptedKeyboard;

TEST(ReadLine, EchoesTypedCharactersUntilEnter) {
    struct Case {
        std::vector<KeyCode> keys;
        std::string line;
        std::string shown;
    };
    using namespace key;
    // Backspace on an empty line does nothing, Esc clears the line but keeps it open, and keys
    // without a printable character are ignored, including code 1. Code 130 is kept as the single
    // byte 82 hex, both in the result and on the screen.
    const Case cases[] = {
        {{'c', ':', '\\', 'x', Enter}, "c:\\x", "c:\\x"},
        {{'a', 'b', Backspace, 'c', Enter}, "ac", "ac"},
        {{Backspace, 'a', Enter}, "a", "a"},
        {{'a', 'b', Esc, 'z', Enter}, "z", "z"},
        {{Up, F1, 'q', Home, 1, Enter}, "q", "q"},
        {{130, 'x', Enter}, "\x82x", "\x82x"},
        {{Enter}, "", ""},
    };
    for (const Case& c : cases) {
        Screen screen;
        ScriptedKeyboard keyboard;
        for (KeyCode k : c.keys) keyboard.press(k);
        screen.locate(18, 51);
        screen.showCursor(false);
        EXPECT_EQ(readLine(screen, keyboard), c.line);
        EXPECT_FALSE(screen.cursorVisible());
        // Columns count from 1, so column 51 is index 50 of the row.
        std::string row = screen.rowText(18).substr(50);
        // On a blank row nothing is found and npos + 1 wraps to 0, so the whole row is erased and
        // the empty line compares equal.
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, c.shown);
    }
}

TEST(ReadLine, ShowsTheCursorWhileTheLineIsTyped) {
    Screen screen;
    ScriptedKeyboard keyboard;
    screen.showCursor(false);
    screen.locate(18, 51);
    keyboard.type("ab");
    // No Enter is scripted, so running out of keys throws in the middle of the entry and leaves
    // the screen as it looks while typing. The cursor then stands at 51 + 2 = 53.
    EXPECT_THROW(readLine(screen, keyboard), testing::ScriptExhausted);
    EXPECT_TRUE(screen.cursorVisible());
    EXPECT_EQ(screen.cursorCol(), 53);
}

TEST(ReadLine, ScrollsALongLineWithinItsRowAndStopsAtTheLimit) {
    Screen screen;
    ScriptedKeyboard keyboard;
    const std::string path = "/home/somebody/genealogy/family/paf/data";
    keyboard.type(path).press(key::Enter);
    screen.locate(18, 51);
    EXPECT_EQ(readLine(screen, keyboard), path);
    // Columns 51 to 80 are 30 wide; the first 29 show the end of the 40-character path.
    EXPECT_EQ(screen.rowText(18).substr(50, 29), path.substr(path.size() - 29));
    EXPECT_EQ(screen.rowText(19), std::string(80, ' '));

    // The first 10 characters are kept and the other 190 dropped, while Enter still ends the line.
    keyboard.type(std::string(200, 'x')).press(key::Enter);
    EXPECT_EQ(readLine(screen, keyboard, 10), std::string(10, 'x'));
}

}  // namespace
}  // namespace talverine::platform
