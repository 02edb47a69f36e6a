/*
 * Draws the header and status rows, waits for keys, shows the progress of long stages and puts up
 * whole-screen messages, all by writing cells at fixed rows and columns. The screen's current
 * colours are state shared by these functions: each sets what it needs and leaves its last choice
 * in force, so the order of calls decides how later text looks. A long stage runs beginStage,
 * showProgressScale, then drawProgress for its items, which draws in the colours the scale left.
 * Messages are split by messagePieces, wait in getKey and end with a cleared screen; the two
 * failure endings then throw platform::ProgramEnd.
 */
#include "ui/furniture.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace talverine::ui {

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

// Cuts or fills the text to exactly the width, so that a shorter text wipes out what a longer one
// left in the same field.
std::string padded(std::string_view text, std::size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

// Leaves the bar colours in force; getKey sets its own again after each call.
void writeClock(platform::Platform& platform) {
    setColors(platform.screen, kBarColors);
    platform.screen.writeAt(1, 73, timeText(platform.clock.now()));
}

}  // namespace

void setColors(platform::Screen& screen, run::ColorPair colors) {
    screen.setColors(colors.foreground, colors.background);
}

std::string currentDateText(const platform::Clock& clock) {
    const platform::DateTime today = clock.now();
    char year[16];
    std::snprintf(year, sizeof year, "%04d", today.year);
    return twoDigits(today.day) + " " + std::string(platform::monthAbbrev(today.month)) + " " + year;
}

void drawHeader(platform::Platform& platform, std::string_view dataDirectory, const run::RunContext& context) {
    platform::Screen& screen = platform.screen;
    setColors(screen, kBarColors);
    const std::string date = currentDateText(platform.clock);
    screen.writeAt(1, 1, padded(date, 12));
    screen.writeAt(1, 13, kTitle);
    // The cursor stands just after the title, so these blanks fill the bar up to column 72. The
    // title must end before the clock: a negative count would turn into a huge size.
    screen.write(std::string(static_cast<std::size_t>(73 - screen.cursorCol()), ' '));
    screen.writeAt(1, 73, timeText(platform.clock.now()));

    screen.writeAt(25, 1, std::string(platform::kScreenCols, ' '));
    // A long path keeps its end: of 34 characters the first 4 are dropped. The field ends at
    // column 30, clear of the event label at column 35.
    const std::string_view directory =
        dataDirectory.size() > 30 ? dataDirectory.substr(dataDirectory.size() - 30) : dataDirectory;
    screen.writeAt(25, 1, padded(directory, 30));

    std::string_view eventLabel;
    if (context.EventKind == run::kBirthdays)
        eventLabel = context.LivingOnly ? "Living birthdays" : "All birthdays   ";
    else
        eventLabel = context.LivingOnly ? "Living marriages" : "All marriages   ";
    screen.writeAt(25, 35, eventLabel);

    // A PrintOption that is neither the printer nor in the file range reads as the screen. The
    // range test relies on the file options being numbered in one unbroken run from kToAsciiFile
    // to kToCalendarFile.
    std::string_view destination = "to Screen ";
    if (context.PrintOption == run::kToPrinter)
        destination = "to Printer";
    else if (context.PrintOption >= run::kToAsciiFile && context.PrintOption <= run::kToCalendarFile)
        destination = "to File   ";
    screen.writeAt(25, 65, destination);
    screen.setColors(7, 1);
}

// Each pass rewrites the clock and then waits up to 200 ms for a key, so the seconds keep moving
// while the user thinks. On return the colours are 7 on 1, not those of the caller, who must set
// its own before it writes or clears.
platform::KeyCode getKey(platform::Platform& platform) {
    for (;;) {
        writeClock(platform);
        platform.screen.setColors(7, 1);
        if (auto key = platform.keyboard.poll(kClockPoll)) return *key;
    }
}

void showStageLabel(platform::Platform& platform, run::ColorPair alert, const StageLabel& label) {
    // Adding 16 to the foreground asks for blinking, so 7 becomes 23. The pair is a copy, and the
    // caller's colours stay as they were.
    if (label.blinking) alert.foreground = static_cast<std::int16_t>(alert.foreground + 16);
    setColors(platform.screen, alert);
    platform.screen.writeAt(label.row, label.col, label.text);
}

void beginStage(platform::Platform& platform, run::ColorPair normal, run::ColorPair alert, const StageLabel& label) {
    platform::Screen& screen = platform.screen;
    setColors(screen, normal);
    const std::string blankRow(platform::kScreenCols, ' ');
    // Row 25 has to be blank before a new stage, as drawProgress writes only the bar cells it
    // needs and never erases a longer bar left by the stage before.
    for (int row : {22, 24, 25}) screen.writeAt(row, 1, blankRow);
    showStageLabel(platform, alert, label);
    setColors(screen, normal);
}

void showProgressScale(platform::Platform& platform, run::ColorPair progress) {
    setColors(platform.screen, progress);
    // The 1 of the scale stands in column 7, right above the first cell of the bar that
    // drawProgress draws.
    platform.screen.writeAt(24, 1, kProgressScale);
}

namespace {

// The clock takes columns 73-80 of row 1 while a key is awaited.
constexpr std::size_t kMessageWidth = 72;

// Writes a text from `row` on, in the pieces of messagePieces; gives the
// row after the last piece.
int writeWrapped(platform::Screen& screen, int row, std::string_view text) {
    // An empty text still gives one empty piece and so takes up a row. Pieces past the last row
    // are dropped, and the row given back can then be one below the screen.
    for (std::string_view piece : messagePieces(text)) {
        if (row > platform::kScreenRows) break;
        screen.writeAt(row++, 1, piece);
    }
    return row;
}

// Leaves by throwing, which is what lets the callers be [[noreturn]]. The normal colours are set
// after the key wait because getKey changes them.
[[noreturn]] void endAfterKey(platform::Platform& platform, run::ColorPair normal) {
    getKey(platform);
    setColors(platform.screen, normal);
    platform.screen.clear();
    throw platform::ProgramEnd{};
}

template <class Lines>
void showMessageLines(platform::Platform& platform, run::ColorPair normal, const Lines& lines) {
    platform::Screen& screen = platform.screen;
    setColors(screen, normal);
    screen.clear();
    int row = 1;
    for (std::string_view line : lines) row = writeWrapped(screen, row, line);
    // Two lines of one piece each leave row at 3 and put the hint on row 4, with row 3 blank
    // between. When the text fills the screen the hint goes over the start of the last row, so it
    // is shown in any case.
    screen.writeAt(std::min(row + 1, platform::kScreenRows), 1, "Hit any key to continue.");
    getKey(platform);
    setColors(screen, normal);
    screen.clear();
}

}  // namespace

// The pieces are views into the caller's text and hold only as long as that text does. There are
// never more of them than the screen has rows; the rest of a longer text is left out.
std::vector<std::string_view> messagePieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    do {
        std::size_t cut = text.size();
        if (cut > kMessageWidth) {
            // The search starts at index 72, so a blank right after 72 characters still allows a
            // full row. Without a blank, or with one only at index 0, the text is cut hard at 72;
            // a cut of 0 would give an empty piece.
            cut = text.rfind(' ', kMessageWidth);
            if (cut == std::string_view::npos || cut == 0) cut = kMessageWidth;
        }
        pieces.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    } while (!text.empty() && pieces.size() < static_cast<std::size_t>(platform::kScreenRows));
    return pieces;
}

// The blank after "was" is the sign place of numberText: code 7 gives "Error was 7 ".
std::string storeErrorLine(std::int16_t code) { return "Error was" + numberText(code); }

std::string_view sortFailureText(std::int16_t code) {
    switch (code) {
        case -1: return "Array unsuitable for sorting.";
        case -2: return "Not enough memory.";
        case -3: return "Insufficient workspace allocated.";
        case -4: return "Array bounds error.";
        default: return "Unidentified error in sorting.";
    }
}

void showProblem(platform::Platform& platform, run::ColorPair normal, std::initializer_list<std::string_view> lines) {
    showMessageLines(platform, normal, lines);
}

void showProblem(platform::Platform& platform, run::ColorPair normal, std::span<const std::string> lines) {
    showMessageLines(platform, normal, lines);
}

std::string numberText(std::int32_t value) {
    char text[16];
    // Zero counts as positive and gets the leading blank. The longest result, -2147483648 with its
    // blank and end mark, takes 13 of the 16 characters.
    std::snprintf(text, sizeof text, value < 0 ? "%d " : " %d ", static_cast<int>(value));
    return text;
}

void endAfterStoreFailure(platform::Platform& platform, run::ColorPair colors, run::ColorPair normal,
                          std::int16_t code) {
    platform::Screen& screen = platform.screen;
    setColors(screen, colors);
    screen.clear();
    screen.writeAt(1, 1, kStoreNotCreated);
    screen.writeAt(2, 1, storeErrorLine(code));
    // The terminal shows its own screen again once the program has ended,
    // so the message waits to be read.
    screen.writeAt(4, 1, "Hit any key to continue.");
    endAfterKey(platform, normal);
}

void endAfterSortFailure(platform::Platform& platform, run::ColorPair normal, std::int16_t code) {
    platform::Screen& screen = platform.screen;
    setColors(screen, normal);
    screen.clear();
    screen.writeAt(1, 1, sortFailureText(code));
    screen.writeAt(3, 1, "Hit any key to continue.");
    endAfterKey(platform, normal);
}

void drawProgress(platform::Screen& screen, std::int32_t current, std::int32_t total) {
    // current x 100 / total in floating point, then the floor: dividing
    // first would lose exact values such as 29 / 100.
    const int percentage = static_cast<int>(current * 100.0 / total);
    // The full bar is 50 cells, one for every 2 percent: item 29 of 100 gives 29 percent and 14
    // bars. The floating-point product also cannot overflow for large counts, and total must not
    // be 0.
    const int bars = static_cast<int>(current * 50.0 / total);
    // "%5d " by hand: this runs for every item of every long stage.
    char percent[6] = {' ', ' ', ' ', ' ', ' ', ' '};
    // Fills the digits from the right, leaving the sixth character blank: 29 puts 9 at index 4 and
    // 2 at index 3. The test for 0 comes after the digit is stored, so 0 percent still shows one
    // 0.
    for (int value = percentage, at = 4; at >= 0; --at) {
        percent[at] = static_cast<char>('0' + value % 10);
        value /= 10;
        if (value == 0) break;
    }
    // A long stage calls this for every item, while the figures change only
    // a hundred times: what the screen already shows is not written again.
    const auto shows = [&](int col, char ch) {
        const platform::Cell& cell = screen.at(25, col);
        return cell.ch == static_cast<std::uint8_t>(ch) && cell.attr == screen.attribute();
    };
    // The end of the bar tells its length: with 14 bars, column 20 must hold a bar cell and column
    // 21 must not. No bars means no last cell to look at, and 50 means no cell after it. As shows
    // also compares the attribute, a change of colours causes a redraw.
    bool shown = (bars == 0 || shows(6 + bars, kBarChar)) && (bars == 50 || !shows(7 + bars, kBarChar));
    for (int i = 0; shown && i < 6; ++i) shown = shows(1 + i, percent[i]);
    if (!shown) {
        screen.writeAt(25, 1, std::string_view(percent, sizeof percent));
        screen.write(std::string(static_cast<std::size_t>(bars), kBarChar));
    }
}

}  // namespace talverine::ui
