/*
 * Drives the 80 by 25 text screen by writing or clearing, then reads back its characters,
 * attributes and cursor. Rows and columns count from 1 but the strings of `rowText` from 0, so
 * column 78 is at index 77. Each test builds its own screen, so none depends on another.
 */
#include "platform/screen.hpp"

#include <gtest/gtest.h>

namespace talverine::platform {
namespace {

TEST(Attributes, PackBlinkBackgroundAndForeground) {
    EXPECT_EQ(makeAttribute(7, 1), 0x17);
    EXPECT_EQ(makeAttribute(14, 4), 0x4E);
    // Foreground 30 is 16 + 14, and the 16 becomes bit 7: 0x80 + (4 << 4) + 14 = 0xCE.
    EXPECT_EQ(makeAttribute(30, 4), 0xCE);  // foreground 14, blinking
    EXPECT_EQ(makeAttribute(2, 1), 0x12);
}

TEST(Screen, WritesAtTheCursorAndWrapsToTheNextRow) {
    Screen screen;
    screen.setColors(7, 4);
    screen.writeAt(1, 78, "abcde");
    EXPECT_EQ(screen.rowText(1).substr(77), "abc");
    EXPECT_EQ(screen.rowText(2).substr(0, 3), "de ");
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorCol(), 3);
    EXPECT_EQ(screen.attrAt(2, 1), makeAttribute(7, 4));
    EXPECT_EQ(screen.attrAt(2, 3), makeAttribute(7, 0));
}

TEST(Screen, DropsTextPastTheLastCellAndKeepsTheCursorOnScreen) {
    Screen screen;
    // Columns 79 and 80 take x and y; z has no cell left, and the screen neither scrolls nor goes
    // round to row 1.
    screen.writeAt(25, 79, "xyz");
    EXPECT_EQ(screen.rowText(25).substr(78), "xy");
    EXPECT_EQ(screen.rowText(1).substr(0, 1), " ");
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorCol(), 80);
}

TEST(Screen, ClearFillsWithTheCurrentColoursAndHomesTheCursor) {
    Screen screen;
    screen.writeAt(10, 10, "text");
    screen.setColors(7, 1);
    const auto before = screen.generation();
    screen.clear();
    EXPECT_GT(screen.generation(), before);
    EXPECT_EQ(screen.rowText(10), std::string(80, ' '));
    EXPECT_EQ(screen.attrAt(25, 80), makeAttribute(7, 1));
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorCol(), 1);
}

TEST(Screen, KeepsPcCharactersAsBytes) {
    Screen screen;
    screen.writeAt(3, 1, std::string("\xDF\x82", 2));
    // Read as a signed char, 0xDF would be -33.
    EXPECT_EQ(screen.at(3, 1).ch, 223);
    EXPECT_EQ(screen.at(3, 2).ch, 130);
}

}  // namespace
}  // namespace talverine::platform
