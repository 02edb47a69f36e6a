#pragma once
// A calendar text read as a calendar program shows it: every series
// expanded over a span of years by libical's recurrence rules, each
// instance that an override names replaced by the override.

#include <string>
#include <string_view>
#include <vector>

namespace talverine::testing {

struct Occurrence {
    std::string uid;
    int year = 0;
    int month = 0;
    int day = 0;
    std::string summary;
    // The TRIGGER of each VALARM of the event the occurrence comes from,
    // as libical writes it back ("-P7D", "PT0S").
    std::vector<std::string> alarmTriggers;

    bool operator==(const Occurrence&) const = default;
};

// The occurrences from 1 January of fromYear to 31 December of toYear,
// sorted by date, then summary. A master's instances are its DTSTART, its
// RRULEs and RDATEs, less its EXDATEs; an event with the master's UID and
// a RECURRENCE-ID takes the place of the instance it names, on its own
// DTSTART. Times of day and zones are read as dates. Throws
// std::runtime_error when libical cannot read the text as a calendar.
std::vector<Occurrence> expandIcs(std::string_view text, int fromYear, int toYear);

}  // namespace talverine::testing
