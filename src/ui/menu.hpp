#pragma once
// Lettered menus: the items are chosen by their letter, the last by 0.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace talverine::ui {

// Element 0 is the title, elements 1 to n-1 the lettered items (A, B, ...),
// element n the item chosen with 0.
struct MenuTable {
    std::vector<std::string> items;
    int upperBound() const { return static_cast<int>(items.size()) - 1; }
};

// Blanks row 8 and rows 11 to 21 from column 20 over 45 columns.
void clearMenuArea(platform::Screen& screen);

// Draws the table and waits for a valid key: 1 to n-1 for a lettered item,
// 0 for the 0 item. Other keys are ignored.
std::int16_t showMenu(platform::Platform& platform, const MenuTable& table);

// The shell's menus, filled once at start-up.
struct MenuTables {
    MenuTable mainMenu;
    MenuTable dataDirectory;
    MenuTable eventSelection;
    MenuTable printOptions;
    MenuTable modifiers;  // the ten labels are rebuilt before every display
    MenuTable identifier;
    MenuTable runAgain;
};

MenuTables fillMenuTables();

// The choices of each menu as showMenu gives them: the 0 item first, then
// the lettered items from 1 in the order fillMenuTables lists them.
enum class MainMenuChoice : std::int16_t { ReturnToSystem, DataDirectory, Events, PrintOptions, Modifiers, Execution };
enum class DataDirectoryChoice : std::int16_t { ReturnToMainMenu, DriveA, DriveB, PafData, Other };
enum class EventChoice : std::int16_t {
    ReturnToMainMenu,
    AllBirthdays,
    LivingBirthdays,
    AllMarriages,
    LivingMarriages,
};
enum class PrintOptionChoice : std::int16_t {
    ReturnToMainMenu,
    Screen,
    Printer,
    PrinterCompressed,
    AsciiFile,
    CommaQuoteFile,
    CalendarFile,
};
enum class ModifierChoice : std::int16_t {
    ReturnToMainMenu,
    OnlyBefore,
    OnlyAfter,
    MarriedNames,
    DivorceMarks,
    CreateIndex,
    Identifier,
    AncestorsOnly,
    DescendantsOnly,
    SpousesIncluded,
    LeftMargin,
};
enum class IdentifierChoice : std::int16_t { ReturnToModifiers, Rin, IdNumber, Nothing };
enum class RunAgainChoice : std::int16_t {
    ReturnToSystem,
    ChangePrintOption,
    ChangeIdentifier,
    RunOutputAgain,
    ReturnToMainMenu,
};

// showMenu's answer as one of the menu's choices.
template <typename Choice>
Choice showMenu(platform::Platform& platform, const MenuTable& table) {
    return static_cast<Choice>(showMenu(platform, table));
}

}  // namespace talverine::ui
