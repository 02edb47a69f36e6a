#pragma once
// The pages of a wall calendar for one year: a title page, then each month
// as a grid of its weeks on a landscape sheet, each day's cell with its
// number and its events.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/paper.hpp"
#include "platform/print_module.hpp"
#include "report/occasion.hpp"

namespace talverine::report {

// One event in a day's cell: its names in the forms the report shortens
// them to, and the number that goes with them.
struct CalendarEvent {
    // Shown by its sign where the calendar holds more than one kind.
    OccasionKind kind = OccasionKind::Birthday;
    // UTF-8, the longest first; every form of a wedding names both people.
    std::vector<std::string> names;
    // The age turned, the years married or the years since a death, set
    // apart from the names: "80", "about 77", "(101)" for the dead, "born",
    // "married" or "died" in the event's own year, or nothing.
    std::string years;
    // The same in Latin letters, for names in letters that no installed
    // font has; empty when the names are drawn as they are.
    std::vector<std::string> latinNames;
};

struct CalendarYear {
    int year = 0;
    int firstWeekday = 1;             // 0 Sunday to 6 Saturday
    std::string title;                // UTF-8, the events: "All birthdays"
    std::vector<std::string> notes;   // UTF-8 lines under the title
    // Whether the events are of more than one kind, so that each shows its
    // sign.
    bool mixedKinds = false;
    // Some birthdays are of people who have died: their ages are in
    // brackets.
    bool remembersTheDead = false;
    // The events of each day, month 1 first, day 1 first.
    std::array<std::array<std::vector<CalendarEvent>, 31>, 12> days;
};

// The calendar as a PDF on `paper` turned to landscape, drawn by `drawing`. An event in a cell
// takes the longest form of its names that the cell holds. A cell too
// small for its events sets them smaller, down to a size still readable,
// and then ends with "+N more": the rest stand under the grid, by day, and
// on further pages of that month when they are many. Nothing when the PDF
// could not be made.
std::optional<std::string> wallCalendarPdf(const CalendarYear& calendar, const platform::Paper& paper,
                                           const platform::PrintModule& drawing);

}  // namespace talverine::report
