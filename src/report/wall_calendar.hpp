#pragma once
// The report as a wall calendar for one year, in PDF: each event on its
// day, a birthday with the age turned that year, a wedding with the years
// married.

#include <cstdint>
#include <string>
#include <vector>

#include "kin/kin.hpp"
#include "platform/paper.hpp"
#include "platform/print_module.hpp"
#include "report/calendar_pages.hpp"
#include "report/milestones.hpp"
#include "report/occasion.hpp"
#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::report {

struct WallCalendarSettings {
    int year = 0;
    int firstWeekday = 1;       // 0 Sunday to 6 Saturday
    platform::Paper paper;      // turned to landscape for the months
    std::string databaseName;   // UTF-8, as the user named it
    const platform::PrintModule& drawing;  // draws the PDF
    // When given, each event says how its people are related: in its cell
    // where there is room, always in the list under the grid.
    const kin::Kin* kin = nullptr;
    // When given, only the round ages and years of the calendar's year.
    const Milestones* milestones = nullptr;
};

// A wall calendar of the events of one run or of several, one kind each,
// drawn once all are added.
class WallCalendar {
public:
    explicit WallCalendar(const WallCalendarSettings& settings);

    // Adds the events of TEMP.DAT (records 1 to events.count of
    // EventFile) while the run's files are open. Throws run::RunStop when
    // they cannot be read.
    void add(run::Run& run, const run::SortedEvents& events);
    std::int32_t count() const { return count_; }

    // Draws the calendar into the file OutputFile, as safely as the other
    // report files. False when the user declined.
    bool write(run::Run& run);

private:
    const WallCalendarSettings& settings_;
    CalendarYear calendar_;
    std::vector<OccasionKind> kinds_;
    std::vector<std::string> titles_;
    std::int32_t count_ = 0;
};

// What follows the names of an event on the calendar of `year`: the age or
// the years married turned that year, "born" or "married" in the year of
// the event itself, nothing for an event without a year.
std::string yearsTurned(int eventYear, int year, bool wedding);

// Writes the events of TEMP.DAT (records 1 to events.count of EventFile)
// as a calendar to the file OutputFile, as safely as the other report
// files (see writeOutputFile). Events after the year are left out; a
// 29 February stands on the 28th in a common year. False when the user was
// told of a problem.
bool writeWallCalendar(run::Run& run, const run::SortedEvents& events, const WallCalendarSettings& settings);

}  // namespace talverine::report
