/*
 * Turns menu choices and typed answers into run options, written straight into the caller's
 * RunContext. The Modifiers Menu loops, rebuilding its labels from the context on each pass, and
 * hands over to identifierMenu or to readNumber and numberValue for single options. The Print
 * Options menu passes file destinations on to askOutputFile and may come round again after a
 * refusal. Marriage lists and ID numbers exclude each other, a rule kept in both
 * eventSelectionMenu and identifierMenu, so a change to one needs the other.
 */
#include "shell/option_menus.hpp"

#include <algorithm>

#include "platform/line_entry.hpp"
#include "ui/existence.hpp"
#include "ui/furniture.hpp"

namespace talverine::shell {

namespace {

// A number inside a label: one blank, then its digits.
std::string spaced(int value) {
    std::string text(1, ' ');
    text += std::to_string(value);
    return text;
}

}  // namespace

std::string_view YesNoText(run::Boolean value) { return value ? "Yes" : " No"; }

void eventSelectionMenu(platform::Platform& platform, run::RunContext& context, const ui::MenuTables& menus) {
    ui::clearMenuArea(platform.screen);
    const std::int16_t choice = ui::showMenu(platform, menus.eventSelection);
    if (choice == 0) return;
    // Choices 1 and 2 are birthdays, 3 and 4 marriages, and the even ones take living people only:
    // 3 gives marriages with LivingOnly false. The order of the menu items must keep to this.
    context.EventKind = choice <= 2 ? run::kBirthdays : run::kMarriages;
    context.LivingOnly = run::asBoolean(choice == 2 || choice == 4);
    // ID numbers identify individuals only.
    if (context.EventKind == run::kMarriages && context.Identifier == run::kShowIdNumber) context.Identifier = run::kShowRin;
}

// Only a refused overwrite under MenuCaller::MainMenu shows the menu again. Under RunAgain the
// function returns at once, and the caller has to look at outputDeclined. Choices that name no
// file leave outputFile and outputDeclined as they were.
void printOptionsMenu(platform::Platform& platform, run::RunContext& context, const ui::MenuTables& menus,
                      std::string& outputFile, bool& outputDeclined, MenuCaller caller) {
    for (;;) {
        ui::clearMenuArea(platform.screen);
        const std::int16_t choice = ui::showMenu(platform, menus.printOptions);
        switch (choice) {
            case 1:
                context.PrintOption = run::kToScreen;
                return;
            case 2:
            case 3:
                context.PrintOption = run::kToPrinter;
                context.Compressed = run::asBoolean(choice == 3);
                return;
            case 4:
            case 5:
            case 6: {
                // Choices 4, 5 and 6 are stored as 3, 4 and 5, so the menu order and the numbering
                // of the file destinations must change together. The option is set before the
                // prompt and stays set when overwriting is refused.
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

bool askOutputFile(platform::Platform& platform, run::RunContext& context, std::string& outputFile) {
    platform::Screen& screen = platform.screen;
    const std::string blankRow(platform::kScreenCols, ' ');
    ui::setColors(screen, context.NormalColors);
    screen.writeAt(18, 15, "Location and name of file: ");
    // The new name replaces the old one before the check, so it remains in outputFile even when
    // the user then declines.
    outputFile = platform::readLine(screen, platform.keyboard);
    screen.writeAt(18, 1, blankRow);
    if (!ui::FileExists(platform.disk, outputFile)) return false;

    const std::string question = outputFile + " already exists.  Overwrite it? (Y/N) ";
    screen.writeAt(18, 15, question);
    // A long name carries the question on over the rows below.
    const auto rowsBelow = static_cast<int>((14 + question.size() - 1) / platform::kScreenCols);
    // On 80 columns, a question of 66 characters starting at column 15 just fills its row and
    // gives 0 rows below; 67 characters give 1. The minimum keeps the blanking on the screen.
    const int lastRow = std::min(platform::kScreenRows, 18 + rowsBelow);
    const platform::KeyCode key = ui::getKey(platform);
    ui::setColors(screen, context.NormalColors);
    for (int row = 18; row <= lastRow; ++row) screen.writeAt(row, 1, blankRow);
    // A single key decides, and anything but Y counts as No, so a slip of the finger does not
    // overwrite the file.
    return !(key == 'Y' || key == 'y');
}

std::array<std::string, 10> modifierLabels(const run::RunContext& context, const ui::MenuTables& menus) {
    const auto& identifiers = menus.identifier.items;
    // The identifier value serves directly as an index into the menu items, so the items must
    // stand at the positions their constants give. A value out of range falls back to kShowRin and
    // keeps the index within the list.
    const std::size_t identifier =
        context.Identifier >= run::kShowRin && context.Identifier <= run::kShowNothing
            ? static_cast<std::size_t>(context.Identifier)
            : static_cast<std::size_t>(run::kShowRin);
    // The order here is that of the case numbers in modifiersMenu: the first label belongs to case
    // 1, the tenth to case 10. Both scope labels read the one Scope field, so at most one of them
    // says Yes.
    return {
        "Only before:" + spaced(context.OnlyBefore),
        "Only after: " + spaced(context.OnlyAfter),
        "Females displayed w/married name: " + std::string(YesNoText(context.MarriedNames)),
        "Display marriages w/divorce: " + std::string(YesNoText(context.ShowDivorced)),
        "Create index: " + std::string(YesNoText(context.CreateIndex)),
        "Display RIN/MRINs, ID #s, or None: " + identifiers[identifier],
        context.Scope == run::kAncestorsOnly ? "Ancestors only: Yes" : "Ancestors only:  No",
        context.Scope == run::kDescendantsOnly ? "Descendants only: Yes" : "Descendants only:  No",
        "Spouses included with descendants: " + std::string(YesNoText(context.SpousesIncluded)),
        "Left margin (in characters):" + spaced(context.LeftMargin),
    };
}

void modifiersMenu(platform::Platform& platform, run::RunContext& context, ui::MenuTables& menus) {
    for (;;) {
        const auto labels = modifierLabels(context, menus);
        // Menu items count from 1 like the choices, so labels[9] goes to items[10] and item 0 is
        // left alone.
        for (std::size_t i = 0; i < labels.size(); ++i) menus.modifiers.items[i + 1] = labels[i];
        ui::clearMenuArea(platform.screen);
        switch (ui::showMenu(platform, menus.modifiers)) {
            case 0:
                return;
            case 1:
                // readNumber takes its place from the cursor, so the cursor must be set first.
                // Four digits give at most 9999, which fits the 16-bit option; Enter alone sets 0.
                platform.screen.locate(22, 35);
                context.OnlyBefore = numberValue(readNumber(platform, 4));
                break;
            case 2:
                platform.screen.locate(22, 35);
                context.OnlyAfter = numberValue(readNumber(platform, 4));
                break;
            case 3:
                // Married names apply to birthday lists only.
                context.MarriedNames = run::toggled(context.MarriedNames);
                // For marriages the toggle is overruled, so this choice always ends in No there.
                if (context.EventKind == run::kMarriages) context.MarriedNames = run::kFalse;
                break;
            case 4:
                context.ShowDivorced = run::toggled(context.ShowDivorced);
                break;
            case 5:
                context.CreateIndex = run::toggled(context.CreateIndex);
                break;
            case 6:
                identifierMenu(platform, context, menus);
                break;
            case 7:
                // Choosing the scope in force goes back to the whole database; choosing the other
                // one replaces it, so ancestors and descendants are never both selected.
                context.Scope = context.Scope == run::kAncestorsOnly ? run::kWholeDatabase : run::kAncestorsOnly;
                break;
            case 8:
                context.Scope = context.Scope == run::kDescendantsOnly ? run::kWholeDatabase : run::kDescendantsOnly;
                break;
            case 9:
                context.SpousesIncluded = run::toggled(context.SpousesIncluded);
                break;
            case 10:
                platform.screen.locate(22, 35);
                context.LeftMargin = numberValue(readNumber(platform, 2));
                break;
        }
    }
}

// Asking for ID numbers with marriages beeps and returns with the identifier unchanged. Choices
// without a case change nothing either.
void identifierMenu(platform::Platform& platform, run::RunContext& context, const ui::MenuTables& menus) {
    ui::clearMenuArea(platform.screen);
    switch (ui::showMenu(platform, menus.identifier)) {
        case 1:
            context.Identifier = run::kShowRin;
            break;
        case 2:
            if (context.EventKind == run::kBirthdays)
                context.Identifier = run::kShowIdNumber;
            else
                platform.speaker.beep();
            break;
        case 3:
            context.Identifier = run::kShowNothing;
            break;
    }
}

// Entry ends by itself once `width` digits are typed, so Backspace can correct only while the
// field is not full; a shorter number needs Enter. With width 4, typing 85 and Enter gives two
// blanks and "85".
std::string readNumber(platform::Platform& platform, int width) {
    platform::Screen& screen = platform.screen;
    const int row = screen.cursorRow();
    const int col = screen.cursorCol();
    const std::string box(static_cast<std::size_t>(width), ' ');
    ui::setColors(screen, ui::kBarColors);
    screen.writeAt(row, col, box);
    std::string digits;

    while (static_cast<int>(digits.size()) < width) {
        const platform::KeyCode key = ui::getKey(platform);
        ui::setColors(screen, ui::kBarColors);
        if (key == platform::key::Backspace) {
            if (digits.empty()) {
                platform.speaker.beep();
                continue;
            }
            digits.pop_back();
            // The whole box is painted again first, since writing the shorter text alone would
            // leave the deleted digit on the screen.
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

    // An empty entry is not padded, so a caller can still tell it from a typed number.
    if (!digits.empty() && static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    screen.setColors(7, 1);
    screen.writeAt(row, col, box);
    return digits;
}

// Builds the number digit by digit: "  85" passes over the blanks, then goes from 8 to 85. Every
// other non-digit, a sign included, is passed over too. The result must fit 16 bits, which the
// widths 4 and 2 used here ensure.
std::int16_t numberValue(std::string_view digits) {
    int value = 0;
    for (char c : digits)
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    return static_cast<std::int16_t>(value);
}

}  // namespace talverine::shell
