/*
 * Runs one search from form to answer: the form is filled first, then records are read from RIN 1
 * upward, tested by matchIndividual and, on a match, put on the screen with up to two questions on
 * row 23. The two ways of failing stay apart because identifyStartingIndividual tells the user
 * that no match was found for kNoMatch but not for kGaveUp.
 */
#include "search/individual_search.hpp"

#include <optional>
#include <string>

#include "search/matching.hpp"
#include "search/search_form.hpp"
#include "ui/furniture.hpp"

namespace talverine::search {

namespace {

// Waits without the clock for Y or N in either case; true for Y.
bool answerYes(platform::Keyboard& keyboard) {
    for (;;) {
        const platform::KeyCode key = platform::waitKey(keyboard);
        if (key == 'Y' || key == 'y') return true;
        if (key == 'N' || key == 'n') return false;
    }
}

void askInAlert(platform::Screen& screen, const run::RunContext& context, const std::string& question) {
    ui::setColors(screen, context.AlertColors);
    screen.writeAt(23, 1, question);
    ui::setColors(screen, context.NormalColors);
}

}  // namespace

paf::RecordNumber searchIndividual(platform::Platform& platform, const run::RunContext& context,
                                   std::string_view dataDirectory, paf::IndividualRecord& record,
                                   EditorState& editor) {
    SearchForm form;
    if (fillSearchForm(platform, context, dataDirectory, form, editor) == FormEnd::Quit) return kGaveUp;

    platform::Screen& screen = platform.screen;
    ui::setColors(screen, context.NormalColors);
    screen.writeAt(23, 1, "Searching ...");
    // A missing file ends like a database without a match; dereferencing the empty optional below
    // would be undefined.
    if (!context.IndivFile) return kNoMatch;

    // Held for the whole search: every individual offered shows its names.
    const std::optional<paf::NameFile> names = paf::NameFile::open(platform.disk, dataDirectory);
    const paf::RecordNumber highest = context.IndivHeader.highestNumber;
    for (paf::RecordNumber rin = 1; rin <= highest; ++rin) {
        record = paf::readIndividual(*context.IndivFile, rin);
        if (!matchIndividual(record, form.criteria)) continue;

        drawSearchForm(screen);
        showIndividual(screen, context, record, names);
        askInAlert(screen, context, "RIN =" + ui::numberText(rin) + " Is this the match? (Y/N)");
        if (answerYes(platform.keyboard)) return rin;

        // From a two-digit RIN on, the first question is longer than the 31 characters of the
        // next, and its tail would stay on the row.
        screen.writeAt(23, 1, std::string(46, ' '));
        askInAlert(screen, context, "Continue with the search? (Y/N)");
        if (!answerYes(platform.keyboard)) return kGaveUp;
        // Follows the question, where askInAlert left the cursor.
        screen.write(" Y");
    }
    return kNoMatch;
}

}  // namespace talverine::search
