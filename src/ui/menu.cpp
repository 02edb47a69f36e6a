/*
 * Draws a table of items at a fixed place on the screen, turns key presses into a choice, and
 * supplies the text of the menus. The order of the strings in fillMenuTables is what counts:
 * showMenu derives row, letter and returned number from it, so moving an item changes the key that
 * chooses it. showMenu does not call clearMenuArea, so rows of a longer menu drawn before stay
 * until the caller clears them.
 */
#include "ui/menu.hpp"

#include "ui/furniture.hpp"

namespace talverine::ui {

void clearMenuArea(platform::Screen& screen) {
    const std::string blanks(45, ' ');
    screen.writeAt(8, 20, blanks);
    for (int row = 11; row <= 21; ++row) screen.writeAt(row, 20, blanks);
}

std::int16_t showMenu(platform::Platform& platform, const MenuTable& table) {
    platform::Screen& screen = platform.screen;
    const int n = table.upperBound();
    screen.writeAt(8, 20, table.items[0]);
    // The index gives row and letter: item 1 is A on row 11, item 5 is E on row 15.
    for (int i = 1; i <= n - 1; ++i) {
        screen.writeAt(10 + i, 20, std::string(30, ' '));
        screen.writeAt(10 + i, 20, std::string(1, static_cast<char>(64 + i)) + ". " +
                                       table.items[static_cast<std::size_t>(i)]);
    }
    screen.writeAt(10 + n, 20, "0. " + table.items[static_cast<std::size_t>(n)]);

    for (;;) {
        platform::KeyCode key = getKey(platform);
        if (key >= 256) continue;
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        if (key == '0') return 0;
        // The main menu has seven strings, so n is 6 and A to E pass: E is 69 and returns 5, while
        // F is ignored.
        if (key >= 'A' && key < 'A' + (n - 1)) return static_cast<std::int16_t>(key - 64);
    }
}

MenuTables fillMenuTables() {
    MenuTables tables;
    tables.mainMenu.items = {"Main Menu", "Data directory", "Events", "Print options",
                             "Modifiers", "Execution", "Return to System"};
    tables.dataDirectory.items = {"Data Directory Selection", "A:", "B:", "C:\\PAF\\DATA", "Other",
                                  "Return to Main Menu"};
    tables.eventSelection.items = {"Event Selection", "All birthdays", "Living birthdays",
                                   "All marriages", "Living marriages", "Return to Main Menu"};
    tables.printOptions.items = {"Print Options",
                                 "to Screen",
                                 "to Printer (Normal print)",
                                 "to Printer (Compressed print)",
                                 "to Plain ASCII file",
                                 "to Comma-quote delimited file",
                                 "to Calendar Creator Plus (V5.0) file",
                                 "Return to Main Menu"};
    // Twelve strings make the upper bound 11: the title, ten labels still blank for A to J, and
    // the item for 0.
    tables.modifiers.items.assign(12, std::string());
    tables.modifiers.items.front() = "Modifiers Menu";
    tables.modifiers.items.back() = "Return to Main Menu";
    tables.identifier.items = {"Identifier Selection", "RIN ", "ID #", "None",
                               "Return to Modifiers Menu"};
    tables.runAgain.items = {"Run Again Options",   "Change Print Option", "Change Identifier Option",
                             "Run Output Again",    "Return to Main Menu", "Return to System"};
    return tables;
}

}  // namespace talverine::ui
