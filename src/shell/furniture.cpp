/*
 * Paints the fixed parts of the screen: the header row, the status row at the bottom, and the
 * stage label and progress display of a run. The drawing functions set the colours they need and
 * do not restore the earlier ones, so callers must set their own afterwards. showProgress sets
 * none and relies on those left by showProgressScale. It also writes on row 25, which drawHeader
 * uses for the status texts, so the header has to be drawn again after a run's progress.
 */
#include "shell/furniture.hpp"

#include <chrono>
#include <cstdio>

namespace talverine::shell {

namespace {

// The clock is rewritten at least this often while a key is awaited.
constexpr std::chrono::milliseconds kClockPoll{200};

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

std::string timeText(const platform::DateTime& now) {
    return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

// Cutting and filling to one exact width lets a short text wipe out all of a longer one written
// there before.
std::string padded(std::string_view text, std::size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

void writeClock(platform::Platform& platform) {
    setColors(platform.screen, kBarColors);
    platform.screen.writeAt(1, 73, timeText(platform.clock.now()));
}

}  // namespace

void setColors(platform::Screen& screen, ColorPair colors) {
    screen.setColors(colors.foreground, colors.background);
}

std::string currentDateText(const platform::Clock& clock) {
    const platform::DateTime today = clock.now();
    char year[16];
    std::snprintf(year, sizeof year, "%04d", today.year);
    return twoDigits(today.day) + " " + std::string(platform::monthAbbrev(today.month)) + " " + year;
}

void drawHeader(platform::Platform& platform, std::string_view dataDirectory, const RunContext& context) {
    platform::Screen& screen = platform.screen;
    setColors(screen, kBarColors);
    const std::string date = currentDateText(platform.clock);
    screen.writeAt(1, 1, padded(date, 12));
    screen.writeAt(1, 13, kTitle);
    // The blanks reach from the end of the title to column 72, just before the clock. The title
    // must leave the cursor no further than column 73, as a negative difference would become a
    // huge count.
    screen.write(std::string(static_cast<std::size_t>(73 - screen.cursorCol()), ' '));
    screen.writeAt(1, 73, timeText(platform.clock.now()));

    screen.writeAt(25, 1, std::string(platform::kScreenCols, ' '));
    // The end of a path tells more than its start, so a path of 42 characters loses its first 12.
    const std::string_view directory =
        dataDirectory.size() > 30 ? dataDirectory.substr(dataDirectory.size() - 30) : dataDirectory;
    screen.writeAt(25, 1, padded(directory, 30));

    std::string_view eventLabel;
    if (context.EventKind == kBirthdays)
        eventLabel = context.LivingOnly ? "Living birthdays" : "All birthdays   ";
    else
        eventLabel = context.LivingOnly ? "Living marriages" : "All marriages   ";
    screen.writeAt(25, 35, eventLabel);

    std::string_view destination = "to Screen ";
    if (context.PrintOption == kToPrinter)
        destination = "to Printer";
    else if (context.PrintOption >= kToAsciiFile && context.PrintOption <= kToCalendarFile)
        destination = "to File   ";
    screen.writeAt(25, 65, destination);
    screen.setColors(7, 1);
}

// Each poll that ends without a key leads to another pass, which moves the clock on; the wait
// itself has no limit. Callers get control back with colours 7 on 1.
platform::KeyCode getKey(platform::Platform& platform) {
    for (;;) {
        writeClock(platform);
        platform.screen.setColors(7, 1);
        if (auto key = platform.keyboard.poll(kClockPoll)) return *key;
    }
}

void showStageLabel(platform::Platform& platform, const RunContext& context, const StageLabel& label) {
    ColorPair alert = context.AlertColors;
    // Foregrounds 16 to 31 are the blinking forms of 0 to 15 in PC text mode, so 12 becomes 28.
    // Only the local copy changes.
    if (label.blinking) alert.foreground = static_cast<std::int16_t>(alert.foreground + 16);
    setColors(platform.screen, alert);
    platform.screen.writeAt(label.row, label.col, label.text);
}

void showProgressScale(platform::Platform& platform, const RunContext& context) {
    setColors(platform.screen, context.ProgressColors);
    platform.screen.writeAt(24, 1, kProgressScale);
}

// The total must be above zero and current must not fall during a run, because old bars are not
// erased. For 29 of 100 this shows 29 and 14 bars; a finished run shows 100 and 50 bars.
void showProgress(platform::Platform& platform, std::int32_t current, std::int32_t total) {
    // current x 100 / total in floating point, then the floor: dividing
    // first would lose exact values such as 29 / 100.
    const int percentage = static_cast<int>(current * 100.0 / total);
    const auto bars = static_cast<std::size_t>(current * 50.0 / total);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%5d ", percentage);
    platform.screen.writeAt(25, 1, percent);
    platform.screen.write(std::string(bars, kBarChar));
    platform.display.presentSoon();
}

}  // namespace talverine::shell
