/*
 * Tests showMenu and clearMenuArea against a fake platform. Each menu test queues its keys on the
 * fake keyboard first, lets showMenu run to its return, then compares the returned choice, the
 * screen or the keys left over. Rows and columns passed to the screen count from 1.
 */
#include "ui/menu.hpp"

#include <gtest/gtest.h>

#include "support/fake_platform.hpp"

namespace talverine::ui {
namespace {

using platform::KeyCode;
using testing::FakePlatform;
using testing::textAt;

TEST(ShowMenu, DrawsTitleItemsAndTheZeroItem) {
    FakePlatform fake;
    auto platform = fake.services();
    fake.keyboard.press('0');
    const MenuTables menus = fillMenuTables();
    EXPECT_EQ(showMenu(platform, menus.mainMenu), 0);
    EXPECT_EQ(textAt(fake.screen, 8, 20, 10), "Main Menu ");
    // Reading starts at column 19, one before the items, so the leading blank shows that nothing
    // is drawn left of column 20.
    EXPECT_EQ(textAt(fake.screen, 11, 19, 18), " A. Data directory");
    EXPECT_EQ(textAt(fake.screen, 15, 20, 12), "E. Execution");
    EXPECT_EQ(textAt(fake.screen, 16, 20, 19), "0. Return to System");
    EXPECT_EQ(fake.screen.rowText(9), std::string(80, ' '));
    EXPECT_EQ(fake.screen.rowText(10), std::string(80, ' '));
}

TEST(ShowMenu, PutsTheZeroItemBelowTheLastLetter) {
    const MenuTables menus = fillMenuTables();
    // The expected row is 11 plus the number of lettered items: five in the main menu give 16,
    // three in the identifier menu give 14.
    const std::pair<const MenuTable*, int> cases[] = {
        {&menus.mainMenu, 16},       {&menus.dataDirectory, 15}, {&menus.eventSelection, 15},
        {&menus.runAgain, 15},       {&menus.identifier, 14},    {&menus.printOptions, 17},
        {&menus.modifiers, 21},
    };
    for (const auto& [table, row] : cases) {
        FakePlatform fake;
        auto platform = fake.services();
        fake.keyboard.press('0');
        showMenu(platform, *table);
        EXPECT_EQ(textAt(fake.screen, row, 20, 3), "0. ") << table->items[0];
    }
    EXPECT_EQ(menus.runAgain.items[4], "Return to Main Menu");
    EXPECT_EQ(menus.runAgain.items[5], "Return to System");
    EXPECT_EQ(menus.identifier.items[1], "RIN ");
}

TEST(ShowMenu, TakesLettersOfItsItemsInEitherCaseAndIgnoresEverythingElse) {
    using namespace platform::key;
    struct Case {
        std::vector<KeyCode> keys;
        std::int16_t choice;
        // Keys still queued after the menu returns. In the case of '0' then 'A', the menu ends at
        // '0' and leaves one key.
        std::size_t unread;
    };
    // The Identifier Selection has items A to C.
    const Case cases[] = {
        {{'b'}, 2, 0},
        {{'B'}, 2, 0},
        {{'D', 'z', Esc, Enter, '1', '9', '.', Up, F1, Home, PgDn, 'c'}, 3, 0},
        {{'0', 'A'}, 0, 1},
        {{'a'}, 1, 0},
    };
    const MenuTables menus = fillMenuTables();
    for (const Case& c : cases) {
        FakePlatform fake;
        auto platform = fake.services();
        for (KeyCode k : c.keys) fake.keyboard.press(k);
        EXPECT_EQ(showMenu(platform, menus.identifier), c.choice);
        EXPECT_EQ(fake.keyboard.pending(), c.unread);
        EXPECT_EQ(fake.speaker.beeps, 0);
    }
}

TEST(ClearMenuArea, BlanksOnlyTheMenuRowsAndColumns) {
    FakePlatform fake;
    fake.screen.setColors(7, 4);
    for (int row = 1; row <= 25; ++row) fake.screen.writeAt(row, 1, std::string(80, '#'));
    // The colours change between filling and clearing, so the attribute check below can tell a
    // repainted cell from one that kept its old colours.
    fake.screen.setColors(7, 1);
    clearMenuArea(fake.screen);
    for (int row = 1; row <= 25; ++row) {
        const bool cleared = row == 8 || (row >= 11 && row <= 21);
        const std::string text = fake.screen.rowText(row);
        EXPECT_EQ(text.substr(0, 19), std::string(19, '#')) << row;
        // Offset 19 with length 45 covers columns 20 to 64; the columns on both sides must keep
        // their '#'.
        EXPECT_EQ(text.substr(19, 45), std::string(45, cleared ? ' ' : '#')) << row;
        EXPECT_EQ(text.substr(64), std::string(16, '#')) << row;
    }
    EXPECT_EQ(fake.screen.attrAt(8, 20), platform::makeAttribute(7, 1));
}

}  // namespace
}  // namespace talverine::ui
