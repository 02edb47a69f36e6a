#pragma once
// What every screen of the program shares: the header and status rows, the
// key wait with its running clock, and the progress display of long stages.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "run/run_context.hpp"

namespace talverine::ui {

inline constexpr std::string_view kTitle = ">>>>>>>>>>  TALVERINE  <<<<<<<<<<<<<<<<<< ";
inline constexpr std::string_view kProgressScale =
    "   %  1                       50                     100";
inline constexpr std::string_view KeyHint =
    "Select:  <Home>   <PageUp>   <PageDown>   <End>  or  <Esc> to exit";
inline constexpr char kBarChar = static_cast<char>(223);

// The header, status row, clock and number field are white on red.
inline constexpr run::ColorPair kBarColors{7, 4};

struct StageLabel {
    std::string_view text;
    int row;
    int col;
    bool blinking;
};

namespace stage {
inline constexpr StageLabel CheckingIndividuals{"Checking Individuals", 22, 30, false};
inline constexpr StageLabel CheckingMarriages{"Checking Marriages", 22, 31, false};
inline constexpr StageLabel Sorting{"Sorting", 22, 36, true};
inline constexpr StageLabel SavingSorted{"Saving sorted information", 22, 30, true};
inline constexpr StageLabel Gathering{"Gathering information", 22, 30, true};
inline constexpr StageLabel Printing{"Printing", 22, 36, true};
inline constexpr StageLabel PrintingToFile{"Printing to file", 22, 32, true};
}  // namespace stage

void setColors(platform::Screen& screen, run::ColorPair colors);

// "dd Mon yyyy" for today.
std::string currentDateText(const platform::Clock& clock);

void drawHeader(platform::Platform& platform, std::string_view dataDirectory, const run::RunContext& context);

// Waits for one key, keeping the clock of the header running.
platform::KeyCode getKey(platform::Platform& platform);

// The stage label on row 22 in the alert colours (blinking where the stage
// asks for it), then the progress scale on row 24 in the progress colours,
// which stay in force for showProgress.
void showStageLabel(platform::Platform& platform, run::ColorPair alert, const StageLabel& label);
// A long stage begins: rows 22, 24 and 25 blanked in the normal colours,
// then its label; the normal colours stay in force.
void beginStage(platform::Platform& platform, run::ColorPair normal, run::ColorPair alert, const StageLabel& label);
void showProgressScale(platform::Platform& platform, run::ColorPair progress);

// A whole-screen message about a problem the user can do something about:
// the lines from row 1, each broken at blanks to stay clear of the clock in
// columns 73-80, "Hit any key to continue." one row below them, a key wait,
// then a cleared screen.
void showProblem(platform::Platform& platform, run::ColorPair normal, std::initializer_list<std::string_view> lines);
void showProblem(platform::Platform& platform, run::ColorPair normal, std::span<const std::string> lines);
inline void showProblem(platform::Platform& platform, run::ColorPair normal, std::string_view message) {
    showProblem(platform, normal, {message});
}
// The pieces of one line of such a message, row by row, as showProblem
// writes them.
std::vector<std::string_view> messagePieces(std::string_view line);

// The record store could not be created (`code` is its answer): the
// screen cleared in `colors`, "An error occurred while creating the array
// for names.", "Error was" and the code, a key wait so the message is read,
// the screen cleared in the normal colours, and the end of the program.
[[noreturn]] void endAfterStoreFailure(platform::Platform& platform, run::ColorPair colors, run::ColorPair normal,
                                       std::int16_t code);
// A sort of the record store failed: the line for its code, "Hit any key to
// continue.", a key wait and the end of the program.
[[noreturn]] void endAfterSortFailure(platform::Platform& platform, run::ColorPair normal, std::int16_t code);
inline constexpr std::string_view kStoreNotCreated = "An error occurred while creating the array for names.";
// The line below it, with the store's answer.
std::string storeErrorLine(std::int16_t code);
// The line that tells a failed sort by its code.
std::string_view sortFailureText(std::int16_t code);

// A number written into screen text: its sign (a blank when positive), its
// digits and one blank.
std::string numberText(std::int32_t value);

// Percentage and bar on row 25 for item `current` of `total` (1 <= current
// <= total), in the colours in force, without presenting the screen.
void drawProgress(platform::Screen& screen, std::int32_t current, std::int32_t total);

// drawProgress, then presentSoon; nothing but presentSoon when the display
// shows no progress. Inline, as long stages call it for every item and a
// batch run draws nothing.
inline void showProgress(platform::Platform& platform, std::int32_t current, std::int32_t total) {
    if (platform.display.showsProgress()) drawProgress(platform.screen, current, total);
    platform.display.presentSoon();
}

}  // namespace talverine::ui
