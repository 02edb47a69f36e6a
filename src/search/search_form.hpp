#pragma once
// The Individual Search form: one screen with the names, sex, dates and
// places of an individual. The user fills it in to describe the person
// wanted; the program fills it in to show a person found.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "paf/records.hpp"
#include "platform/platform.hpp"
#include "run/run_context.hpp"
#include "search/field_editor.hpp"
#include "search/matching.hpp"

namespace talverine::search {

struct SearchForm {
    std::array<std::string, kFieldCount> texts;  // as typed, by field number - 1
    SearchCriteria criteria;
};

enum class FormEnd { Search, Quit };

// Clears the screen in the colours in force and draws the empty form.
void drawSearchForm(platform::Screen& screen);

// Writes the individual's names, sex and places into a form just drawn, in
// the normal colours; dates are not shown. Without a name file the names
// stay blank.
void showIndividual(platform::Screen& screen, const run::RunContext& context, const paf::IndividualRecord& record,
                    const std::optional<paf::NameFile>& names);

// Lets the user fill the form field by field, working out each field's
// value as it is left. Search: F1 was pressed and the criteria are
// complete. Quit: F2 was pressed and giving up was confirmed.
FormEnd fillSearchForm(platform::Platform& platform, const run::RunContext& context, std::string_view dataDirectory,
                       SearchForm& form, EditorState& editor);

}  // namespace talverine::search
