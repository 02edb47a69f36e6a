#pragma once
// How sure the date of an event is, for the forms that celebrate it: a
// GEDCOM tree's person table says it (about, estimated, before, between
// ...); without a table every date counts as sure.

#include <string_view>

#include "paf/date_qualifier.hpp"
#include "run/event_record.hpp"
#include "run/run.hpp"

namespace talverine::report {

paf::DateQualifier qualifierOf(const run::Run& run, const run::EventRecord& event);

// The word a form puts before a year or an age of a date that is not sure:
// "about", "before" ...; empty for a sure one.
std::string_view qualifierWord(paf::DateQualifier qualifier);

}  // namespace talverine::report
