/*
 * Tells the user why a run stopped, either on the screen with a key wait or as one line of text.
 * Both functions choose by the kind of the stop and share their wording through the constants here
 * and the text functions of furniture, so a changed message changes in both. tellStop returns to
 * its caller except for EndOfProgram, where the failure screens throw platform::ProgramEnd.
 * stopInOneLine touches no screen and collects its words through appendWords.
 */
#include "ui/stop_screens.hpp"

#include "ui/furniture.hpp"

namespace talverine::ui {

namespace {

constexpr std::string_view kNoEvents = "No events found.";
constexpr std::string_view kTooLittleMemory = "there is not enough memory available";

void tellTooLittleMemory(platform::Platform& platform, const run::RunContext& context,
                         std::string_view shownDirectory) {
    platform::Screen& screen = platform.screen;
    setColors(screen, context.NormalColors);
    screen.clear();
    screen.writeAt(1, 1, kTooLittleMemory);
    screen.writeAt(3, 1, "Hit any key to continue");
    getKey(platform);
    // getKey leaves its own colours in force, so the normal ones are set again before clearing.
    // Clearing also wipes the header and status rows, which is why they are drawn anew.
    setColors(screen, context.NormalColors);
    screen.clear();
    drawHeader(platform, shownDirectory, context);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Trimming first keeps the joints to one blank, and empty words add nothing. The blank that
// numberText puts after a number is dropped here too.
void appendWords(std::string& line, std::string_view words) {
    words = trimmed(words);
    if (words.empty()) return;
    if (!line.empty()) line += ' ';
    line += words;
}

}  // namespace

void tellStop(platform::Platform& platform, const run::RunContext& context, std::string_view shownDirectory,
              const run::RunStop& stop) {
    switch (stop.kind) {
        case run::StopKind::NoEvents:
            // Below what the gathering screen shows, in the colours it left.
            platform.screen.writeAt(18, 20, std::string(kNoEvents) + "  Hit any key to continue.");
            getKey(platform);
            break;
        case run::StopKind::DataProblem:
            showProblem(platform, context.NormalColors, stop.lines);
            break;
        case run::StopKind::TooLittleMemory:
            tellTooLittleMemory(platform, context, shownDirectory);
            break;
        case run::StopKind::Cancelled:
            break;
        case run::StopKind::EndOfProgram:
            if (stop.store.operation == run::StoreFailure::Operation::Sort)
                endAfterSortFailure(platform, context.NormalColors, stop.store.code);
            // Reached only for a failure other than a sort, since endAfterSortFailure does not
            // return. Neither call needs a break after it.
            endAfterStoreFailure(platform, stop.store.colors, context.NormalColors, stop.store.code);
    }
}

std::string stopInOneLine(const run::RunStop& stop) {
    std::string line;
    switch (stop.kind) {
        case run::StopKind::NoEvents:
            appendWords(line, kNoEvents);
            break;
        case run::StopKind::DataProblem:
            // Uses the same pieces as the screen, so a text too long for one row is joined again
            // with single blanks, and what messagePieces leaves out is missing here too.
            for (const std::string& text : stop.lines)
                for (std::string_view piece : messagePieces(text)) appendWords(line, piece);
            break;
        case run::StopKind::TooLittleMemory:
            appendWords(line, kTooLittleMemory);
            break;
        case run::StopKind::Cancelled:
            break;
        case run::StopKind::EndOfProgram:
            if (stop.store.operation == run::StoreFailure::Operation::Sort) {
                appendWords(line, sortFailureText(stop.store.code));
            } else {
                appendWords(line, kStoreNotCreated);
                appendWords(line, storeErrorLine(stop.store.code));
            }
            break;
    }
    // Empty for a cancelled run, and for a data problem whose lines hold nothing but blanks.
    return line;
}

}  // namespace talverine::ui
