#pragma once
// The search for an individual described on the search form: every RIN in
// order, each one that matches offered to the user.

#include <string_view>

#include "paf/records.hpp"
#include "platform/platform.hpp"
#include "run/run_context.hpp"
#include "search/field_editor.hpp"

namespace talverine::search {

// What a search that finds nobody to accept gives.
inline constexpr paf::RecordNumber kNoMatch = 0;
// What a search the user gives up gives.
inline constexpr paf::RecordNumber kGaveUp = -1;

// The RIN the user accepted, kNoMatch when every RIN from 1 to
// IndivHeader.highestNumber was tested without an acceptance, or kGaveUp.
// Needs IndivFile open; `record` holds the last individual read.
paf::RecordNumber searchIndividual(platform::Platform& platform, const run::RunContext& context,
                                   std::string_view dataDirectory, paf::IndividualRecord& record,
                                   EditorState& editor);

}  // namespace talverine::search
