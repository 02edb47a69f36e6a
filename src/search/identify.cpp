#include "search/identify.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/line_entry.hpp"
#include "search/individual_search.hpp"
#include "search/search_form.hpp"
#include "ui/furniture.hpp"
#include "ui/menu.hpp"

namespace talverine::search {

namespace {

enum Choice : std::int16_t { kReturnToMenu = 0, kKnowRin = 1, kDoNotKnowRin = 2 };

const ui::MenuTable& identifyMenu() {
    static const ui::MenuTable table{
        {"Identify Starting Individual", "Know RIN", "Do not know RIN", "Return to Main Menu"}};
    return table;
}

// A line of an optional sign and digits, blanks around them allowed.
// Digits past the 32-bit range give its limit, which no RIN reaches.
std::optional<std::int64_t> wholeNumber(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    const bool negative = line.front() == '-';
    if (line.front() == '-' || line.front() == '+') line.remove_prefix(1);
    if (line.empty() || line.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error == std::errc::result_out_of_range) value = std::numeric_limits<std::int32_t>::max();
    value = std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max());
    return negative ? -value : value;
}

void writeInAlert(platform::Screen& screen, const run::RunContext& context, int row, const std::string& text) {
    ui::setColors(screen, context.AlertColors);
    screen.writeAt(row, 1, text);
    ui::setColors(screen, context.NormalColors);
}

// "Which RIN? " until the line typed is a whole number.
std::int64_t askForRin(platform::Platform& platform, const run::RunContext& context) {
    platform::Screen& screen = platform.screen;
    for (;;) {
        ui::setColors(screen, context.NormalColors);
        screen.writeAt(21, 1, std::string(platform::kScreenCols, ' '));
        screen.writeAt(21, 1, "Which RIN? ");
        if (const auto number = wholeNumber(platform::readLine(screen, platform.keyboard))) {
            screen.writeAt(22, 1, std::string(platform::kScreenCols, ' '));
            return *number;
        }
        writeInAlert(screen, context, 22, "Please type the RIN as a whole number.");
    }
}

// A typed RIN shown on the form for the user to confirm; its number when
// confirmed, 0 when it is not wanted or out of range.
paf::RecordNumber knownRin(run::Run& run, paf::IndividualRecord& record) {
    platform::Platform& platform = run.platform;
    const run::RunContext& context = run.context;
    platform::Screen& screen = platform.screen;
    const paf::RecordNumber highest = context.IndivHeader.highestNumber;

    const std::int64_t typed = askForRin(platform, context);
    if (typed < 1 || typed > highest) {
        writeInAlert(screen, context, 22, "RINs must be between 1 and" + ui::numberText(highest) + ".  Hit <Enter>");
        ui::getKey(platform);
        return 0;
    }
    const auto rin = static_cast<paf::RecordNumber>(typed);

    drawSearchForm(screen);
    record = paf::readIndividual(*context.IndivFile, rin);
    showIndividual(screen, context, record, paf::NameFile::open(platform.disk, run.dataDirectory));
    writeInAlert(screen, context, 23, "RIN =" + ui::numberText(rin) + " Is this the individual? (Y/N)");
    for (;;) {
        const platform::KeyCode key = ui::getKey(platform);
        if (key == 'Y' || key == 'y') return rin;
        if (key == 'N' || key == 'n') return 0;
    }
}

// The editor's state for one choosing, taken from the session's and given
// back to it however the choosing ends.
struct PendingClearKept {
    explicit PendingClearKept(bool& kept) : kept(kept), state{kept} {}
    PendingClearKept(const PendingClearKept&) = delete;
    PendingClearKept& operator=(const PendingClearKept&) = delete;
    ~PendingClearKept() { kept = state.pendingClear; }

    bool& kept;
    EditorState state;
};

}  // namespace

paf::RecordNumber identifyStartingIndividual(run::Run& run, paf::IndividualRecord& record) {
    platform::Platform& platform = run.platform;
    const run::RunContext& context = run.context;
    platform::Screen& screen = platform.screen;
    if (!context.IndivFile) return 0;

    // A clear armed in one search form is carried out by the first character
    // typed in the next, in this choosing or a later one.
    PendingClearKept editor(run.pendingClear);
    for (;;) {
        ui::setColors(screen, context.NormalColors);
        screen.clear();
        switch (ui::showMenu(platform, identifyMenu())) {
            case kKnowRin:
                if (const paf::RecordNumber rin = knownRin(run, record); rin > 0) return rin;
                break;
            case kDoNotKnowRin: {
                const paf::RecordNumber rin =
                    searchIndividual(platform, context, run.dataDirectory, record, editor.state);
                if (rin > 0) return rin;
                if (rin == kNoMatch) {
                    writeInAlert(screen, context, 23, "No match found.  Hit <Enter>");
                    ui::getKey(platform);
                    ui::setColors(screen, context.NormalColors);
                    screen.writeAt(23, 1, std::string(29, ' '));
                }
                break;
            }
            default: return 0;
        }
    }
}

}  // namespace talverine::search
