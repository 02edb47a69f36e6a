/*
 * Checks the fixed parts of the 25-row, 80-column screen: header bars, clock, progress bar, stage
 * labels and message screens. Each test draws through a fake platform and reads text and colours
 * back from its screen. The clock is fixed, so dates and times can be compared literally, and keys
 * are scripted. When a wait finds no key left in the script, ScriptExhausted is thrown, which lets
 * a test look at a screen that would otherwise be cleared after the key.
 */
#include "ui/furniture.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/fake_platform.hpp"

namespace talverine::ui {
namespace {

using testing::FakePlatform;
using testing::textAt;

// makeAttribute takes the foreground first, then the background. Adding 16 to a foreground makes
// it blink.
constexpr platform::Attribute kWhiteOnRed = platform::makeAttribute(7, 4);
constexpr platform::Attribute kWhiteOnBlue = platform::makeAttribute(7, 1);

// Numbers outside 1 to 12, zero and negatives included, give an empty word instead of reading past
// the table of months.
TEST(MonthWords, GiveThreeLettersForMonthsAndNothingElse) {
    const std::pair<int, std::string_view> cases[] = {
        {1, "Jan"}, {9, "Sep"}, {12, "Dec"}, {0, ""}, {13, ""}, {-1, ""}};
    for (const auto& [month, word] : cases) EXPECT_EQ(platform::monthAbbrev(month), word) << month;
}

TEST(CurrentDateText, KeepsTheLeadingZeroOfTheDay) {
    testing::FixedClock clock({2026, 3, 5, 0, 0, 0});
    EXPECT_EQ(currentDateText(clock), "05 Mar 2026");
    // A year below 1000 is filled to four digits, so the text stays 11 characters wide and the
    // title after it keeps its column.
    clock.set({987, 12, 25, 0, 0, 0});
    EXPECT_EQ(currentDateText(clock), "25 Dec 0987");
}

TEST(DrawHeader, DrawsTheRedBarsWithDateTitleAndTime) {
    FakePlatform fake;
    auto platform = fake.services();
    drawHeader(platform, "C:\\PAF\\DATA\\", run::startRunContext(fake.clock));

    // Strings count from 0 and screen columns from 1: the 11-character date and a blank fill
    // indexes 0 to 11, the title starts at 12, and the clock takes index 72 onwards, which is
    // column 73 to 80.
    const std::string row1 = fake.screen.rowText(1);
    EXPECT_EQ(row1.substr(0, 12), "05 Mar 2026 ");
    EXPECT_EQ(row1.substr(12, kTitle.size()), kTitle);
    EXPECT_EQ(row1.substr(12 + kTitle.size(), 72 - 12 - kTitle.size()), std::string(72 - 12 - kTitle.size(), ' '));
    EXPECT_EQ(row1.substr(72), "14:07:09");
    EXPECT_EQ(textAt(fake.screen, 25, 1, 30), "C:\\PAF\\DATA\\                  ");
    EXPECT_EQ(textAt(fake.screen, 25, 35, 16), "All birthdays   ");
    EXPECT_EQ(textAt(fake.screen, 25, 65, 10), "to Screen ");
    // Both bars must be red across the full width, blanks included, not just under the text.
    for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(fake.screen.attrAt(1, col), kWhiteOnRed) << col;
        ASSERT_EQ(fake.screen.attrAt(25, col), kWhiteOnRed) << col;
    }
    // Drawing leaves the current colours at white on blue, so that later writes do not come out
    // red.
    EXPECT_EQ(fake.screen.attribute(), kWhiteOnBlue);
}

// Row 25 gives the directory 30 columns. The end of a path tells more than its start, so 35
// characters lose their first five, "C:\GE", while shorter paths are padded with blanks.
TEST(DrawHeader, ShowsTheLast30CharactersOfALongDirectory) {
    const std::pair<std::string, std::string> cases[] = {
        {"", std::string(30, ' ')},
        // 35 characters: the drive letter is cut off.
        {"C:\\GENEALOGY\\FAMILY\\PAF\\DATA\\206\\X\\", "NEALOGY\\FAMILY\\PAF\\DATA\\206\\X\\"},
        {std::string(30, 'X'), std::string(30, 'X')},
    };
    for (const auto& [directory, shown] : cases) {
        FakePlatform fake;
        auto platform = fake.services();
        drawHeader(platform, directory, run::startRunContext(fake.clock));
        // Reads four columns past the field, up to the event label at column 35, to catch a path
        // that runs over.
        EXPECT_EQ(textAt(fake.screen, 25, 1, 34), shown + "    ") << directory;
    }
}

// Labels are padded to a fixed width, 16 for events and 10 for the destination, so a shorter one
// covers a longer one drawn before. The three file options share the label "to File".
TEST(DrawHeader, LabelsTheEventsAndTheDestination) {
    struct Case {
        std::int16_t eventKind;
        run::Boolean living;
        std::int16_t printOption;
        std::string_view events;
        std::string_view destination;
    };
    const Case cases[] = {
        {run::kBirthdays, run::kTrue, run::kToPrinter, "Living birthdays", "to Printer"},
        {run::kMarriages, run::kFalse, run::kToAsciiFile, "All marriages   ", "to File   "},
        {run::kMarriages, run::kTrue, run::kToCommaQuoteFile, "Living marriages", "to File   "},
        {run::kBirthdays, run::kFalse, run::kToCalendarFile, "All birthdays   ", "to File   "},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        auto platform = fake.services();
        run::RunContext context = run::startRunContext(fake.clock);
        context.EventKind = c.eventKind;
        context.LivingOnly = c.living;
        context.PrintOption = c.printOption;
        drawHeader(platform, "A:\\", context);
        EXPECT_EQ(textAt(fake.screen, 25, 35, 16), c.events);
        // Six more blanks take the check from column 65 to the edge of the screen at column 80.
        EXPECT_EQ(textAt(fake.screen, 25, 65, 16), std::string(c.destination) + "      ");
    }
}

TEST(GetKey, KeepsTheClockRunningWhileItWaits) {
    FakePlatform fake;
    auto platform = fake.services();
    fake.keyboard.idle(3).press(platform::key::F1);
    // An extended key comes back with its scan code in the high byte and zero below: F1 is 59 *
    // 256 = 15104.
    EXPECT_EQ(getKey(platform), 15104);
    // Three polls find nothing and the fourth finds the key.
    EXPECT_EQ(fake.keyboard.polls(), 4u);
    EXPECT_EQ(textAt(fake.screen, 1, 73, 8), "14:07:09");
    EXPECT_EQ(fake.screen.attrAt(1, 73), kWhiteOnRed);
    // The clock is drawn in the bar's colours while waiting, and the caller's colours must be back
    // afterwards.
    EXPECT_EQ(fake.screen.attribute(), kWhiteOnBlue);
}

// Both figures are rounded down: the percentage is current * 100 / total, and the bar has current
// * 50 / total characters. So 2 of 3 gives 66 and 33, and 29 of 100 gives 29 and 14. The case
// 32767 of 32767 needs a product of 3276700, which does not fit in 16 bits.
TEST(ShowProgress, WritesTheFlooredPercentageAndBar) {
    struct Case {
        std::int32_t current, total;
        std::string_view percent;
        std::size_t bars;
    };
    const Case cases[] = {
        {1, 3, "   33 ", 16}, {2, 3, "   66 ", 33}, {3, 3, "  100 ", 50},
        {1, 200, "    0 ", 0},  {29, 100, "   29 ", 14}, {32767, 32767, "  100 ", 50},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        auto platform = fake.services();
        showProgress(platform, c.current, c.total);
        const std::string row = fake.screen.rowText(25);
        // The number is right-aligned in five columns with a blank after it, so the bar starts at
        // index 6.
        EXPECT_EQ(row.substr(0, 6), c.percent) << c.current << "/" << c.total;
        EXPECT_EQ(row.substr(6, c.bars), std::string(c.bars, kBarChar));
        // The cell after the bar is blank, which fixes its length from above as well.
        EXPECT_EQ(row[6 + c.bars], ' ');
        EXPECT_EQ(fake.display.soonRequests, 1);
    }
}

// The bar grows at every second percent, always together with a new percentage, so a step that
// leaves the percentage alone leaves the whole row alone.
TEST(ShowProgress, WritesOnlyWhenWhatItShowsChanges) {
    FakePlatform fake;
    auto platform = fake.services();
    fake.screen.setColors(2, 1);
    std::uint64_t changes = 0;
    for (std::int32_t k = 1; k <= 5000; ++k) {
        const std::uint64_t before = fake.screen.generation();
        showProgress(platform, k, 5000);
        // The screen's generation moves when something is written, which makes it a count of real
        // writes.
        if (fake.screen.generation() != before) ++changes;
        const auto bars = static_cast<std::size_t>(k * 50 / 5000);
        char percent[16];
        std::snprintf(percent, sizeof percent, "%5d ", k * 100 / 5000);
        // Six columns of percentage and 74 of bar and blanks make up the 80 of the row, checked at
        // each step whether or not it wrote.
        ASSERT_EQ(fake.screen.rowText(25), percent + std::string(bars, kBarChar) + std::string(74 - bars, ' ')) << k;
    }
    // One write for each new percentage, and the first.
    EXPECT_EQ(changes, 101u);
    // The request to the display is made on each call, even when the row did not change.
    EXPECT_EQ(fake.display.soonRequests, 5000);
}

TEST(StageLabels, BlinkFromTheSortOnwards) {
    FakePlatform fake;
    auto platform = fake.services();
    const run::RunContext context = run::startRunContext(fake.clock);
    showStageLabel(platform, context.AlertColors, stage::CheckingIndividuals);
    EXPECT_EQ(textAt(fake.screen, 22, 30, 20), "Checking Individuals");
    EXPECT_EQ(fake.screen.attrAt(22, 30), platform::makeAttribute(14, 4));
    showStageLabel(platform, context.AlertColors, stage::Sorting);
    EXPECT_EQ(textAt(fake.screen, 22, 36, 7), "Sorting");
    // 30 is 14 + 16: the same yellow as the label before, now blinking.
    EXPECT_EQ(fake.screen.attrAt(22, 36), platform::makeAttribute(30, 4));
    showProgressScale(platform, context.ProgressColors);
    EXPECT_EQ(textAt(fake.screen, 24, 1, 56), kProgressScale);
    EXPECT_EQ(fake.screen.attrAt(24, 4), platform::makeAttribute(2, 1));
    EXPECT_EQ(KeyHint.size(), 66u);
}

TEST(ShowProblem, BreaksLongLinesClearOfTheClockAndWaitsForAKey) {
    FakePlatform fake;
    auto platform = fake.services();
    const run::RunContext context;
    // The words take 63 columns with the blank and the X's 20 more, 83 in all. Row 1 has 72
    // columns before the clock, so the line breaks at the last blank.
    const std::string longLine = "The work file TEMP.FIL cannot be created in the data directory " + std::string(20, 'X');
    fake.keyboard.press('x');
    showProblem(platform, context.NormalColors, {longLine, "C:\\PAF\\DATA\\"});
    // The message was cleared away after the key.
    EXPECT_EQ(fake.screen.rowText(1), std::string(80, ' '));

    // The scripted key is used up, so this call stops at the wait with its message still on the
    // screen.
    EXPECT_THROW(showProblem(platform, context.NormalColors, {longLine, "C:\\PAF\\DATA\\"}), testing::ScriptExhausted);
    EXPECT_EQ(testing::messageRow(fake.screen),
              "The work file TEMP.FIL cannot be created in the data directory");
    EXPECT_EQ(testing::trimmedRow(fake.screen, 2), std::string(20, 'X'));
    EXPECT_EQ(testing::trimmedRow(fake.screen, 3), "C:\\PAF\\DATA\\");
    EXPECT_EQ(testing::trimmedRow(fake.screen, 4), "");
    // The hint stands one blank row below the text: three rows of text here put it on row 5, and a
    // single row puts it on row 3.
    EXPECT_EQ(testing::trimmedRow(fake.screen, 5), "Hit any key to continue.");
}

// Each code is tried twice: without a key the wait is reached and the text can be read, and with a
// key the screen is cleared and ProgramEnd is thrown. The code -9 stands for values without a text
// of their own.
TEST(FatalStoreEndings, TellTheCodeAndWaitBeforeTheProgramEnds) {
    const std::pair<std::int16_t, std::string_view> sortFailures[] = {
        {-1, "Array unsuitable for sorting."}, {-2, "Not enough memory."}, {-3, "Insufficient workspace allocated."},
        {-4, "Array bounds error."},           {-9, "Unidentified error in sorting."}};
    for (const auto& [code, text] : sortFailures) {
        FakePlatform fake;
        auto platform = fake.services();
        const run::RunContext context;
        EXPECT_THROW(endAfterSortFailure(platform, context.NormalColors, code), testing::ScriptExhausted);
        EXPECT_EQ(testing::messageRow(fake.screen), text);
        EXPECT_EQ(testing::trimmedRow(fake.screen, 3), "Hit any key to continue.");
        fake.keyboard.press(' ');
        EXPECT_THROW(endAfterSortFailure(platform, context.NormalColors, code), platform::ProgramEnd);
        EXPECT_EQ(fake.screen.rowText(1), std::string(80, ' '));
    }

    FakePlatform fake;
    auto platform = fake.services();
    const run::RunContext context;
    EXPECT_THROW(endAfterStoreFailure(platform, context.AlertColors, context.NormalColors, -4),
                 testing::ScriptExhausted);
    EXPECT_EQ(testing::messageRow(fake.screen), "An error occurred while creating the array for names.");
    // The minus sign takes the place where a positive number has its blank, hence no space before
    // -4; numberText below shows both forms.
    EXPECT_EQ(testing::trimmedRow(fake.screen, 2), "Error was-4");
    EXPECT_EQ(fake.screen.attrAt(2, 20), platform::makeAttribute(14, 4));
    EXPECT_EQ(numberText(12), " 12 ");
    EXPECT_EQ(numberText(-1), "-1 ");
}

}  // namespace
}  // namespace talverine::ui
