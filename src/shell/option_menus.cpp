#include "shell/option_menus.hpp"

#include <algorithm>

#include "platform/line_entry.hpp"
#include "shell/existence.hpp"
#include "shell/furniture.hpp"

namespace talverine::shell {

namespace {

// A number inside a label: one blank, then its digits.
std::string spaced(int value) {
    std::string text(1, ' ');
    text += std::to_string(value);
    return text;
}

}  // namespace

std::string_view YesNoText(Boolean value) { return value ? "Yes" : " No"; }

void eventSelectionMenu(platform::Platform& platform, RunContext& context, const MenuTables& menus) {
    clearMenuArea(platform.screen);
    const std::int16_t choice = showMenu(platform, menus.eventSelection);
    if (choice == 0) return;
    context.EventKind = choice <= 2 ? kBirthdays : kMarriages;
    context.LivingOnly = asBoolean(choice == 2 || choice == 4);
    // ID numbers identify individuals only.
    if (context.EventKind == kMarriages && context.Identifier == kShowIdNumber) context.Identifier = kShowRin;
}

void printOptionsMenu(platform::Platform& platform, RunContext& context, const MenuTables& menus,
                      std::string& outputFile, bool& outputDeclined, MenuCaller caller) {
    for (;;) {
        clearMenuArea(platform.screen);
        const std::int16_t choice = showMenu(platform, menus.printOptions);
        switch (choice) {
            case 1:
                context.PrintOption = kToScreen;
                return;
            case 2:
            case 3:
                context.PrintOption = kToPrinter;
                context.Compressed = asBoolean(choice == 3);
                return;
            case 4:
            case 5:
            case 6: {
                context.PrintOption = static_cast<std::int16_t>(choice - 1);
                const bool askAgain = askOutputFile(platform, context, outputFile);
                outputDeclined = askAgain;
                if (askAgain && caller == MenuCaller::MainMenu) continue;
                return;
            }
            default:
                return;
        }
    }
}

bool askOutputFile(platform::Platform& platform, RunContext& context, std::string& outputFile) {
    platform::Screen& screen = platform.screen;
    const std::string blankRow(platform::kScreenCols, ' ');
    setColors(screen, context.NormalColors);
    screen.writeAt(18, 15, "Location and name of file: ");
    outputFile = platform::readLine(screen, platform.keyboard);
    screen.writeAt(18, 1, blankRow);
    if (!FileExists(platform.disk, outputFile)) return false;

    const std::string question = outputFile + " already exists.  Overwrite it? (Y/N) ";
    screen.writeAt(18, 15, question);
    // A long name carries the question on over the rows below.
    const auto rowsBelow = static_cast<int>((14 + question.size() - 1) / platform::kScreenCols);
    const int lastRow = std::min(platform::kScreenRows, 18 + rowsBelow);
    const platform::KeyCode key = getKey(platform);
    setColors(screen, context.NormalColors);
    for (int row = 18; row <= lastRow; ++row) screen.writeAt(row, 1, blankRow);
    return !(key == 'Y' || key == 'y');
}

std::array<std::string, 10> modifierLabels(const RunContext& context, const MenuTables& menus) {
    const auto& identifiers = menus.identifier.items;
    const std::size_t identifier =
        context.Identifier >= kShowRin && context.Identifier <= kShowNothing
            ? static_cast<std::size_t>(context.Identifier)
            : static_cast<std::size_t>(kShowRin);
    return {
        "Only before:" + spaced(context.OnlyBefore),
        "Only after: " + spaced(context.OnlyAfter),
        "Females displayed w/married name: " + std::string(YesNoText(context.MarriedNames)),
        "Display marriages w/divorce: " + std::string(YesNoText(context.ShowDivorced)),
        "Create index: " + std::string(YesNoText(context.CreateIndex)),
        "Display RIN/MRINs, ID #s, or None: " + identifiers[identifier],
        context.Scope == kAncestorsOnly ? "Ancestors only: Yes" : "Ancestors only:  No",
        context.Scope == kDescendantsOnly ? "Descendants only: Yes" : "Descendants only:  No",
        "Spouses included with descendants: " + std::string(YesNoText(context.SpousesIncluded)),
        "Left margin (in characters):" + spaced(context.LeftMargin),
    };
}

void modifiersMenu(platform::Platform& platform, RunContext& context, MenuTables& menus) {
    for (;;) {
        const auto labels = modifierLabels(context, menus);
        for (std::size_t i = 0; i < labels.size(); ++i) menus.modifiers.items[i + 1] = labels[i];
        clearMenuArea(platform.screen);
        switch (showMenu(platform, menus.modifiers)) {
            case 0:
                return;
            case 1:
                platform.screen.locate(22, 35);
                context.OnlyBefore = numberValue(readNumber(platform, 4));
                break;
            case 2:
                platform.screen.locate(22, 35);
                context.OnlyAfter = numberValue(readNumber(platform, 4));
                break;
            case 3:
                // Married names apply to birthday lists only.
                context.MarriedNames = toggled(context.MarriedNames);
                if (context.EventKind == kMarriages) context.MarriedNames = kFalse;
                break;
            case 4:
                context.ShowDivorced = toggled(context.ShowDivorced);
                break;
            case 5:
                context.CreateIndex = toggled(context.CreateIndex);
                break;
            case 6:
                identifierMenu(platform, context, menus);
                break;
            case 7:
                context.Scope = context.Scope == kAncestorsOnly ? kWholeDatabase : kAncestorsOnly;
                break;
            case 8:
                context.Scope = context.Scope == kDescendantsOnly ? kWholeDatabase : kDescendantsOnly;
                break;
            case 9:
                context.SpousesIncluded = toggled(context.SpousesIncluded);
                break;
            case 10:
                platform.screen.locate(22, 35);
                context.LeftMargin = numberValue(readNumber(platform, 2));
                break;
        }
    }
}

void identifierMenu(platform::Platform& platform, RunContext& context, const MenuTables& menus) {
    clearMenuArea(platform.screen);
    switch (showMenu(platform, menus.identifier)) {
        case 1:
            context.Identifier = kShowRin;
            break;
        case 2:
            if (context.EventKind == kBirthdays)
                context.Identifier = kShowIdNumber;
            else
                platform.speaker.beep();
            break;
        case 3:
            context.Identifier = kShowNothing;
            break;
    }
}

std::string readNumber(platform::Platform& platform, int width) {
    platform::Screen& screen = platform.screen;
    const int row = screen.cursorRow();
    const int col = screen.cursorCol();
    const std::string box(static_cast<std::size_t>(width), ' ');
    setColors(screen, kBarColors);
    screen.writeAt(row, col, box);
    std::string digits;

    while (static_cast<int>(digits.size()) < width) {
        const platform::KeyCode key = getKey(platform);
        setColors(screen, kBarColors);
        if (key == platform::key::Backspace) {
            if (digits.empty()) {
                platform.speaker.beep();
                continue;
            }
            digits.pop_back();
            screen.writeAt(row, col, box);
            screen.writeAt(row, col, digits);
        } else if (key >= '0' && key <= '9') {
            digits.push_back(static_cast<char>(key));
            screen.writeAt(row, col, digits);
        } else if (key == platform::key::Enter) {
            break;
        } else {
            platform.speaker.beep();
        }
    }

    if (!digits.empty() && static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    screen.setColors(7, 1);
    screen.writeAt(row, col, box);
    return digits;
}

std::int16_t numberValue(std::string_view digits) {
    int value = 0;
    for (char c : digits)
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    return static_cast<std::int16_t>(value);
}

}  // namespace talverine::shell
