#pragma once
// What the stages of a run hand each other about its events.

#include <cstdint>
#include <string>

namespace talverine::run {

// Gathering's result: `count` (at least 1) events in TEMP.FIL, open on
// EventFile, in the order found.
struct GatheredEvents {
    std::int32_t count = 0;
    std::string title;  // "All birthdays" ... "Living marriages"
};

// The sort pass's result: `count` events in TEMP.DAT, open on EventFile,
// in calendar order and with the married surnames put in.
struct SortedEvents {
    std::int32_t count = 0;
    std::string title;
};

}  // namespace talverine::run
