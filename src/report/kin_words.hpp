#pragma once
// How the people of an event are related to the person whose kin a run
// lists, as the reminder, the iCalendar events and the wall calendar add
// it after the names: " (grandmother)".

#include <string>

#include "run/event_record.hpp"
#include "kin/kin.hpp"

namespace talverine::report {

// " (first cousin)" for a birthday, the related spouse's word for a
// wedding; nothing without kin, or for an event of no one among them.
std::string kinWordsAfterNames(const kin::Kin* kin, const run::EventRecord& event, bool birthday);

}  // namespace talverine::report
