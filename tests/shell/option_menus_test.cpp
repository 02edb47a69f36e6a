/*
 * Checks the option menus by scripting their keys on a fake platform and then reading the run
 * context, the screen and the beeps. The menus share the run context, so a choice made in one,
 * such as marriages in event selection, changes what another accepts. The number field feeds the
 * year limits and the margin, and the file prompt feeds the print options. Reading past the script
 * throws, which some tests use to look at a prompt while it is still open.
 */
#include "shell/option_menus.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_platform.hpp"

namespace talverine::shell {
namespace {

using platform::KeyCode;
using testing::FakePlatform;
using testing::textAt;

// The fake must be declared before platform and context, since both are built from it in
// declaration order. The colours are set so that tests can tell when a field has put them back.
struct OptionMenus : ::testing::Test {
    FakePlatform fake;
    platform::Platform platform = fake.services();
    run::RunContext context = run::startRunContext(fake.clock);
    ui::MenuTables menus = ui::fillMenuTables();

    OptionMenus() {
        fake.screen.setColors(7, 1);
        fake.screen.clear();
    }
};

TEST_F(OptionMenus, ModifierLabelsShowTheStartValues) {
    // Values are padded to a fixed width: No has an extra blank to match Yes, and 100 has one to
    // match 2026. A shorter value thus covers a longer one already on the screen.
    const std::array<std::string, 10> expected = {
        "Only before: 2026",
        "Only after:  100",
        "Females displayed w/married name:  No",
        "Display marriages w/divorce:  No",
        "Create index:  No",
        "Display RIN/MRINs, ID #s, or None: RIN ",
        "Ancestors only:  No",
        "Descendants only:  No",
        "Spouses included with descendants: Yes",
        "Left margin (in characters): 10",
    };
    EXPECT_EQ(modifierLabels(context, menus), expected);
}

TEST_F(OptionMenus, ModifiersMenuRebuildsItsLabelsBeforeEveryDisplay) {
    // G then H: descendants replace ancestors; E toggles the index.
    fake.keyboard.press({'g', 'h', 'e', '0'});
    modifiersMenu(platform, context, menus);
    EXPECT_EQ(context.Scope, run::kDescendantsOnly);
    EXPECT_EQ(context.CreateIndex, run::kTrue);
    const auto labels = modifierLabels(context, menus);
    EXPECT_EQ(labels[6], "Ancestors only:  No");
    EXPECT_EQ(labels[7], "Descendants only: Yes");
    EXPECT_EQ(textAt(fake.screen, 17, 20, 24), "G. Ancestors only:  No  ");
    EXPECT_EQ(textAt(fake.screen, 18, 20, 24), "H. Descendants only: Yes");
    EXPECT_EQ(textAt(fake.screen, 15, 20, 20), "E. Create index: Yes");

    fake.keyboard.press({'H', '0'});
    modifiersMenu(platform, context, menus);
    // Pressing H a second time switches the choice off, which leaves the whole database in scope.
    EXPECT_EQ(context.Scope, run::kWholeDatabase);
}

TEST_F(OptionMenus, MarriedNamesStayOffWhileMarriagesAreSelected) {
    fake.keyboard.press({'C', '0'});
    modifiersMenu(platform, context, menus);
    EXPECT_EQ(context.MarriedNames, run::kTrue);

    // Choosing marriages leaves the option as it is...
    fake.keyboard.press('C');
    eventSelectionMenu(platform, context, menus);
    EXPECT_EQ(context.MarriedNames, run::kTrue);
    // ...but pressing C with marriages selected always switches it off.
    fake.keyboard.press({'C', 'C', '0'});
    modifiersMenu(platform, context, menus);
    // C was pressed twice because a plain toggle would go from on to off and back to on, while
    // this must end off.
    EXPECT_EQ(context.MarriedNames, run::kFalse);
}

TEST_F(OptionMenus, EventSelectionSetsKindAndLivingAndDropsIdNumbersForMarriages) {
    struct Case {
        KeyCode key;
        std::int16_t kind;
        run::Boolean living;
    };
    const Case cases[] = {{'B', run::kBirthdays, run::kTrue}, {'d', run::kMarriages, run::kTrue},
                          {'C', run::kMarriages, run::kFalse}, {'A', run::kBirthdays, run::kFalse}};
    // The context carries over from case to case, so each key has to set both the kind and the
    // living flag.
    for (const Case& c : cases) {
        fake.keyboard.press(c.key);
        eventSelectionMenu(platform, context, menus);
        EXPECT_EQ(context.EventKind, c.kind);
        EXPECT_EQ(context.LivingOnly, c.living);
    }
    fake.keyboard.press('0');
    eventSelectionMenu(platform, context, menus);
    EXPECT_EQ(context.EventKind, run::kBirthdays);

    context.Identifier = run::kShowIdNumber;
    // Each call takes one key. C selects marriages and drops the ID number for the RIN, and going
    // back to birthdays with A does not restore it.
    fake.keyboard.press({'C', 'A'});
    eventSelectionMenu(platform, context, menus);
    eventSelectionMenu(platform, context, menus);
    EXPECT_EQ(context.Identifier, run::kShowRin);
}

TEST_F(OptionMenus, IdentifierSelectionRefusesIdNumbersForMarriagesWithABeep) {
    fake.keyboard.press('B');
    identifierMenu(platform, context, menus);
    EXPECT_EQ(context.Identifier, run::kShowIdNumber);

    context.EventKind = run::kMarriages;
    context.Identifier = run::kShowNothing;
    fake.keyboard.press('B');
    // The menu returns after refusing the key; if it asked again, the script would run out here.
    identifierMenu(platform, context, menus);
    EXPECT_EQ(context.Identifier, run::kShowNothing);
    EXPECT_EQ(fake.speaker.beeps, 1);

    fake.keyboard.press({'A', '0'});
    identifierMenu(platform, context, menus);
    identifierMenu(platform, context, menus);
    EXPECT_EQ(context.Identifier, run::kShowRin);
}

TEST_F(OptionMenus, ReadNumberTakesDigitsUpToTheWidth) {
    using namespace platform::key;
    struct Case {
        int width;
        std::vector<KeyCode> keys;
        std::string digits;
        int beeps;
        std::size_t unread;
    };
    // The result is right-aligned to the width, so 195 in four columns gets one leading blank, but
    // an empty entry gives an empty string. The last digit that fits ends the entry by itself,
    // which leaves Enter unread. Backspace with nothing to remove beeps, as do Up, x and F1.
    const Case cases[] = {
        {4, {'1', '9', '5', Enter}, " 195", 0, 0},
        {4, {'1', '9', '5', '0', Enter}, "1950", 0, 1},  // the fourth digit ends the entry
        {4, {Enter}, "", 0, 0},
        {4, {'1', '2', Backspace, Enter}, "   1", 0, 0},
        {4, {'1', '2', Backspace, Backspace, Backspace, Enter}, "", 1, 0},
        {4, {Up, 'x', '7', F1, Enter}, "   7", 3, 0},
        {2, {'5', Enter}, " 5", 0, 0},
        {2, {'9', '9', '9'}, "99", 0, 1},
    };
    for (const Case& c : cases) {
        FakePlatform local;
        auto services = local.services();
        for (KeyCode k : c.keys) local.keyboard.press(k);
        local.screen.locate(22, 35);
        EXPECT_EQ(readNumber(services, c.width), c.digits);
        EXPECT_EQ(local.speaker.beeps, c.beeps) << c.digits;
        EXPECT_EQ(local.keyboard.pending(), c.unread);
        EXPECT_EQ(textAt(local.screen, 22, 35, 4), "    ");
        EXPECT_EQ(local.screen.attrAt(22, 35), platform::makeAttribute(7, 1));
    }
    EXPECT_EQ(numberValue(" 195"), 195);
    EXPECT_EQ(numberValue(""), 0);
}

TEST_F(OptionMenus, NumberFieldIsARedBoxWhileTyping) {
    fake.keyboard.press({'A', '1', '9'});
    EXPECT_THROW(modifiersMenu(platform, context, menus), testing::ScriptExhausted);
    // Digits stand at the left while typing and are right-aligned only in the result. The box
    // covers columns 35 to 38, four for a year, and ends before 39.
    EXPECT_EQ(textAt(fake.screen, 22, 35, 5), "19   ");
    EXPECT_EQ(fake.screen.attrAt(22, 38), platform::makeAttribute(7, 4));
    EXPECT_EQ(fake.screen.attrAt(22, 39), platform::makeAttribute(7, 1));
}

TEST_F(OptionMenus, YearLimitsAndMarginComeFromTheNumberField) {
    using platform::key::Enter;
    // Inside a number field 0 is a digit, so the margin's 0 needs Enter, and only the last 0
    // leaves the menu. Enter alone in B gives 0 and does not keep the starting 100.
    fake.keyboard.press({'A', '1', '9', '5', Enter, 'B', Enter, 'J', '0', Enter, '0'});
    modifiersMenu(platform, context, menus);
    EXPECT_EQ(context.OnlyBefore, 195);
    EXPECT_EQ(context.OnlyAfter, 0);
    EXPECT_EQ(context.LeftMargin, 0);
}

struct OutputFilePrompt : OptionMenus {
    void SetUp() override { testing::writeFile(fake.driveC() / "old.txt", "x"); }
};

TEST_F(OutputFilePrompt, SetsTheNameAndAsksBeforeOverwriting) {
    using platform::key::Enter;
    using platform::key::Esc;
    struct Case {
        std::string typed;
        std::vector<KeyCode> answer;
        bool askAgain;
    };
    // The file is found whatever the case of its name, and Y in either case accepts the overwrite,
    // while Esc and F1 count as no. Names with no answer must raise no question, since reading a
    // key would exhaust the script.
    const Case cases[] = {
        {"new.txt", {}, false},
        {"", {}, false},
        {"C:\\OLD.TXT", {'Y'}, false},
        {"old.txt", {'y'}, false},
        {"old.txt", {'n'}, true},
        {"old.txt", {Esc}, true},
        {"old.txt", {platform::key::F1}, true},
    };
    for (const Case& c : cases) {
        fake.keyboard.type(c.typed).press(Enter);
        for (KeyCode k : c.answer) fake.keyboard.press(k);
        std::string outputFile = "TOLM.DAT";
        EXPECT_EQ(askOutputFile(platform, context, outputFile), c.askAgain) << c.typed;
        // The name is taken over even when the overwrite is declined, and an empty entry replaces
        // the old name too.
        EXPECT_EQ(outputFile, c.typed);
        EXPECT_EQ(fake.screen.rowText(18), std::string(80, ' '));
    }
}

TEST_F(OutputFilePrompt, ShowsTheOverwriteQuestion) {
    fake.keyboard.type("old.txt").press(platform::key::Enter);
    std::string outputFile;
    EXPECT_THROW(askOutputFile(platform, context, outputFile), testing::ScriptExhausted);
    EXPECT_EQ(textAt(fake.screen, 18, 15, 46), "old.txt already exists.  Overwrite it? (Y/N)  ");
}

TEST_F(OutputFilePrompt, BlanksEveryRowALongQuestionReached) {
    using platform::key::Enter;
    const std::string folder = "A-RATHER-LONG-FOLDER-NAME";
    // The question starts in column 15, which leaves 66 columns on row 18. At depth 2 the path has
    // 75 characters and the question 114, so 48 run over to row 19. At depth 4 they are 127 and
    // 166, and 20 reach row 20.
    for (int depth : {2, 4}) {
        std::string typed = "C:";
        std::filesystem::path host = fake.driveC();
        for (int i = 0; i < depth; ++i) {
            typed += "\\" + folder;
            host /= folder;
        }
        typed += "\\FAMILY-BIRTHDAYS.TXT";
        testing::writeFile(host / "FAMILY-BIRTHDAYS.TXT", "x");
        const int lastRow = depth == 2 ? 19 : 20;
        // A mark just below the question shows that the blanking stops at the last row it reached.
        fake.screen.writeAt(lastRow + 1, 1, "untouched");

        fake.keyboard.type(typed).press(Enter);
        std::string outputFile;
        EXPECT_THROW(askOutputFile(platform, context, outputFile), testing::ScriptExhausted);
        EXPECT_NE(fake.screen.rowText(lastRow), std::string(80, ' ')) << "the question reaches row " << lastRow;

        fake.keyboard.type(typed).press({Enter, 'n'});
        EXPECT_TRUE(askOutputFile(platform, context, outputFile));
        for (int row = 18; row <= lastRow; ++row)
            EXPECT_EQ(fake.screen.rowText(row), std::string(80, ' ')) << "row " << row << ", depth " << depth;
        EXPECT_EQ(textAt(fake.screen, lastRow + 1, 1, 9), "untouched");
    }
}

TEST_F(OutputFilePrompt, DeclinedOverwriteAsksAgainOnlyFromTheMainMenu) {
    using platform::key::Enter;
    std::string outputFile;
    bool declined = true;
    // From the main menu a declined file brings the menu up again, so E and a new name follow, and
    // the flag ends up cleared.
    fake.keyboard.press('D').type("old.txt").press({Enter, 'n', 'E'}).type("report.csv").press(Enter);
    printOptionsMenu(platform, context, menus, outputFile, declined, MenuCaller::MainMenu);
    EXPECT_EQ(context.PrintOption, run::kToCommaQuoteFile);
    EXPECT_EQ(outputFile, "report.csv");
    EXPECT_FALSE(declined);

    // On a run again the menu returns straight after the n and leaves the flag set for the caller.
    fake.keyboard.press('F').type("old.txt").press({Enter, 'n'});
    printOptionsMenu(platform, context, menus, outputFile, declined, MenuCaller::RunAgain);
    EXPECT_EQ(context.PrintOption, run::kToCalendarFile);
    EXPECT_EQ(outputFile, "old.txt");
    // The declined file stays chosen; the output asks again before writing it.
    EXPECT_TRUE(declined);
    EXPECT_EQ(fake.keyboard.pending(), 0u);
}

TEST_F(OptionMenus, PrintOptionsSetDestinationAndCompression) {
    struct Case {
        KeyCode key;
        std::int16_t option;
        run::Boolean compressed;
    };
    const Case cases[] = {{'B', run::kToPrinter, run::kFalse}, {'a', run::kToScreen, run::kFalse},
                          {'C', run::kToPrinter, run::kTrue}, {'0', run::kToPrinter, run::kTrue}};
    std::string outputFile = "TOLM.DAT";
    bool declined = false;
    // The context is kept between cases: C turns compression on, and 0 leaves the menu without
    // changing that or the printer.
    for (const Case& c : cases) {
        fake.keyboard.press(c.key);
        printOptionsMenu(platform, context, menus, outputFile, declined, MenuCaller::MainMenu);
        EXPECT_EQ(context.PrintOption, c.option);
        EXPECT_EQ(context.Compressed, c.compressed);
    }
    EXPECT_EQ(outputFile, "TOLM.DAT");
}

}  // namespace
}  // namespace talverine::shell
