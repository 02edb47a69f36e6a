/*
 * Shows the menus that set what a run lists, where it prints and how, writing each choice straight
 * into the RunContext. The menus for events, printing and identifiers end after a choice, except
 * that a refused output file can bring the print menu back, while the modifiers menu stays until
 * the user returns. Its labels are rebuilt from the context before each showing, so the context is
 * the one place where a setting is kept. Numbers are typed in a small box at the cursor, which the
 * calling menu places first.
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

// " No" carries a leading blank so that both answers are three characters and a label keeps its
// length when its setting changes.
std::string_view YesNoText(run::Boolean value) { return value ? "Yes" : " No"; }

// One choice sets two fields: LivingMarriages, for example, gives kMarriages with LivingOnly true.
// Returning to the main menu leaves the context as it was.
void eventSelectionMenu(platform::Platform& platform, run::RunContext& context, const ui::MenuTables& menus) {
    using ui::EventChoice;
    ui::clearMenuArea(platform.screen);
    const EventChoice choice = ui::showMenu<EventChoice>(platform, menus.eventSelection);
    if (choice == EventChoice::ReturnToMainMenu) return;
    const bool birthdays = choice == EventChoice::AllBirthdays || choice == EventChoice::LivingBirthdays;
    context.EventKind = birthdays ? run::kBirthdays : run::kMarriages;
    // Written for both kinds of choice, so picking a list of all events also lifts an earlier
    // limit to the living.
    context.LivingOnly =
        run::asBoolean(choice == EventChoice::LivingBirthdays || choice == EventChoice::LivingMarriages);
    // ID numbers identify individuals only.
    if (context.EventKind == run::kMarriages && context.Identifier == run::kShowIdNumber) context.Identifier = run::kShowRin;
}

// Only the file choices write outputDeclined; the others leave it as the caller passed it.
// ReturnToMainMenu changes nothing in the context by itself, but a file choice made earlier in the
// loop stays in PrintOption.
void printOptionsMenu(platform::Platform& platform, run::RunContext& context, const ui::MenuTables& menus,
                      std::string& outputFile, bool& outputDeclined, MenuCaller caller) {
    using ui::PrintOptionChoice;
    for (;;) {
        ui::clearMenuArea(platform.screen);
        const PrintOptionChoice choice = ui::showMenu<PrintOptionChoice>(platform, menus.printOptions);
        switch (choice) {
            case PrintOptionChoice::Screen:
                context.PrintOption = run::kToScreen;
                return;
            case PrintOptionChoice::Printer:
            case PrintOptionChoice::PrinterCompressed:
                context.PrintOption = run::kToPrinter;
                // Set for both printer choices, so choosing the plain printer switches compressed
                // print off again.
                context.Compressed = run::asBoolean(choice == PrintOptionChoice::PrinterCompressed);
                return;
            case PrintOptionChoice::AsciiFile:
            case PrintOptionChoice::CommaQuoteFile:
            case PrintOptionChoice::CalendarFile: {
                context.PrintOption = choice == PrintOptionChoice::AsciiFile        ? run::kToAsciiFile
                                      : choice == PrintOptionChoice::CommaQuoteFile ? run::kToCommaQuoteFile
                                                                                    : run::kToCalendarFile;
                const bool askAgain = askOutputFile(platform, context, outputFile);
                outputDeclined = askAgain;
                // After a refusal only the main menu's caller sees the print menu again; another
                // caller gets control back at once and learns of the refusal from outputDeclined.
                if (askAgain && caller == MenuCaller::MainMenu) continue;
                return;
            }
            case PrintOptionChoice::ReturnToMainMenu:
                return;
        }
    }
}

// True means the user refused to overwrite an existing file, so the name is not to be used, though
// outputFile still holds it. False means the name is free or overwriting was agreed to.
bool askOutputFile(platform::Platform& platform, run::RunContext& context, std::string& outputFile) {
    platform::Screen& screen = platform.screen;
    const std::string blankRow(platform::kScreenCols, ' ');
    ui::setColors(screen, context.NormalColors);
    screen.writeAt(18, 15, "Location and name of file: ");
    outputFile = platform::readLine(screen, platform.keyboard);
    screen.writeAt(18, 1, blankRow);
    if (!ui::FileExists(platform.disk, outputFile)) return false;

    const std::string question = outputFile + " already exists.  Overwrite it? (Y/N) ";
    screen.writeAt(18, 15, question);
    // A long name carries the question on over the rows below.
    const auto rowsBelow = static_cast<int>((14 + question.size() - 1) / platform::kScreenCols);
    // The question starts in column 15, so 14 columns come before it. On a screen 80 columns wide,
    // 66 characters end exactly in column 80 and (14 + 66 - 1) / 80 gives 0 further rows; 67
    // characters give 1, so row 19 is blanked too. The limit keeps the loop on the screen.
    const int lastRow = std::min(platform::kScreenRows, 18 + rowsBelow);
    const platform::KeyCode key = ui::getKey(platform);
    ui::setColors(screen, context.NormalColors);
    for (int row = 18; row <= lastRow; ++row) screen.writeAt(row, 1, blankRow);
    // Any key other than Y or y counts as a refusal, so a stray key does not lead to an overwrite.
    return !(key == 'Y' || key == 'y');
}

// The order of the ten texts must stay that of the modifiers menu, since modifiersMenu copies them
// into it by position.
std::array<std::string, 10> modifierLabels(const run::RunContext& context, const ui::MenuTables& menus) {
    const auto& identifiers = menus.identifier.items;
    // The identifier setting also serves as an index into the identifier menu's items. A value
    // outside kShowRin to kShowNothing shows the RIN text instead of indexing with it.
    const std::size_t identifier =
        context.Identifier >= run::kShowRin && context.Identifier <= run::kShowNothing
            ? static_cast<std::size_t>(context.Identifier)
            : static_cast<std::size_t>(run::kShowRin);
    // Both "only" labels read the single field Scope, so at most one of them can say Yes.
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

// Takes the menu tables unprotected by const because it rewrites the modifier labels on every
// pass, which is how a changed setting becomes visible.
void modifiersMenu(platform::Platform& platform, run::RunContext& context, ui::MenuTables& menus) {
    for (;;) {
        const auto labels = modifierLabels(context, menus);
        // Label 0 goes to item 1, label 9 to item 10; item 0 keeps its own text.
        for (std::size_t i = 0; i < labels.size(); ++i) menus.modifiers.items[i + 1] = labels[i];
        ui::clearMenuArea(platform.screen);
        switch (ui::showMenu<ui::ModifierChoice>(platform, menus.modifiers)) {
            case ui::ModifierChoice::ReturnToMainMenu:
                return;
            case ui::ModifierChoice::OnlyBefore:
                // readNumber draws its box wherever the cursor stands, so the cursor must be
                // placed before the call.
                platform.screen.locate(22, 35);
                // Enter with nothing typed gives 0, which replaces the earlier value.
                context.OnlyBefore = numberValue(readNumber(platform, 4));
                break;
            case ui::ModifierChoice::OnlyAfter:
                platform.screen.locate(22, 35);
                context.OnlyAfter = numberValue(readNumber(platform, 4));
                break;
            case ui::ModifierChoice::MarriedNames:
                // Married names apply to birthday lists only.
                context.MarriedNames = run::toggled(context.MarriedNames);
                // For marriages the toggle is overruled, so the label keeps saying No.
                if (context.EventKind == run::kMarriages) context.MarriedNames = run::kFalse;
                break;
            case ui::ModifierChoice::DivorceMarks:
                context.ShowDivorced = run::toggled(context.ShowDivorced);
                break;
            case ui::ModifierChoice::CreateIndex:
                context.CreateIndex = run::toggled(context.CreateIndex);
                break;
            case ui::ModifierChoice::Identifier:
                identifierMenu(platform, context, menus);
                break;
            case ui::ModifierChoice::AncestorsOnly:
                // Choosing the scope in force goes back to the whole database; choosing it while
                // descendants are selected switches directly to ancestors.
                context.Scope = context.Scope == run::kAncestorsOnly ? run::kWholeDatabase : run::kAncestorsOnly;
                break;
            case ui::ModifierChoice::DescendantsOnly:
                context.Scope = context.Scope == run::kDescendantsOnly ? run::kWholeDatabase : run::kDescendantsOnly;
                break;
            case ui::ModifierChoice::SpousesIncluded:
                context.SpousesIncluded = run::toggled(context.SpousesIncluded);
                break;
            case ui::ModifierChoice::LeftMargin:
                platform.screen.locate(22, 35);
                context.LeftMargin = numberValue(readNumber(platform, 2));
                break;
        }
    }
}

void identifierMenu(platform::Platform& platform, run::RunContext& context, const ui::MenuTables& menus) {
    ui::clearMenuArea(platform.screen);
    switch (ui::showMenu<ui::IdentifierChoice>(platform, menus.identifier)) {
        case ui::IdentifierChoice::Rin:
            context.Identifier = run::kShowRin;
            break;
        case ui::IdentifierChoice::IdNumber:
            // The same rule as in eventSelectionMenu: ID numbers go with birthdays only. For
            // marriages the choice just beeps, the setting stays and the menu closes.
            if (context.EventKind == run::kBirthdays)
                context.Identifier = run::kShowIdNumber;
            else
                platform.speaker.beep();
            break;
        case ui::IdentifierChoice::Nothing:
            context.Identifier = run::kShowNothing;
            break;
        case ui::IdentifierChoice::ReturnToModifiers:
            break;
    }
}

// Reads up to `width` digits and returns them right-aligned, or an empty string when Enter comes
// first. With width 4, "19" and Enter give "  19", while "1990" ends the entry at its fourth digit
// without Enter, so that last digit cannot be taken back.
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
            // The whole box is blanked first, because the shortened number would not cover the
            // digit just removed.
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

    // An empty entry is not padded, so a caller can still tell it from a number.
    if (!digits.empty() && static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    screen.setColors(7, 1);
    // The box is wiped before returning; the modifiers menu then shows the number in its label.
    screen.writeAt(row, col, box);
    return digits;
}

// Characters other than digits are skipped, which drops the padding of readNumber: "  19" goes 0,
// 1, 19. An empty text gives 0.
std::int16_t numberValue(std::string_view digits) {
    int value = 0;
    for (char c : digits)
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    // The widths used here, 4 and 2, keep the value to at most 9999, which fits 16 bits. A field
    // of five digits could pass 32767 and would no longer fit.
    return static_cast<std::int16_t>(value);
}

}  // namespace talverine::shell
