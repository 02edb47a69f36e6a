#pragma once
// The report as an iCalendar file (RFC 5545): one all-day event a year for
// each birthday or wedding anniversary, for calendar programs to import or
// subscribe to.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kin/kin.hpp"
#include "platform/buffered_writer.hpp"
#include "report/milestones.hpp"
#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::report {

struct IcsSettings {
    std::string productVersion;  // the program's version, in PRODID
    std::string stamp;           // DTSTAMP of every event: UTC, "YYYYMMDDTHHMMSSZ"
    std::string databaseName;    // UTF-8, in the calendar's name ("Birthdays - family") and the descriptions
    const kin::Kin* kin = nullptr;  // when given, each summary says how its people are related
    // The summaries of the instances of these years, the first one first,
    // give the age or the years; the series beyond them names the year of
    // the event.
    int firstTitledYear = 0;
    int titledYears = 0;
    std::optional<int> alarmDays = {};  // a display alarm this many days before each event
    // When given, only the instances of round numbers within the titled
    // years, each an event of its own.
    const Milestones* milestones = nullptr;
    // The titles of the runs whose events the calendar holds, which name
    // it: "All birthdays", "Deaths".
    std::vector<std::string> titles = {};
};

// A calendar of the events of one run or of several, one kind each,
// written as the runs add them.
class IcsCalendar {
public:
    explicit IcsCalendar(const IcsSettings& settings) : settings_(settings) {}

    // Writes the calendar to the file OutputFile, as safely as the other
    // report files (see writeOutputFile): its heading, the events that
    // `runs` adds, its end. With no events, a calendar without any. False
    // when the user declined; a run that stops throws run::RunStop and
    // leaves no file.
    bool write(run::Run& run, const std::function<void()>& runs);

    // Adds the events of TEMP.DAT (records 1 to events.count of EventFile)
    // while the run's files are open, within write(). Throws run::RunStop
    // when they cannot be read.
    void add(run::Run& run, const run::SortedEvents& events);
    // The events added, of every run.
    std::int32_t count() const { return count_; }

private:
    std::string calendarName() const;

    IcsSettings settings_;
    platform::BufferedWriter* out_ = nullptr;  // while written
    std::int32_t count_ = 0;
};

// Writes the events of TEMP.DAT (records 1 to events.count of EventFile,
// in that order) as one VCALENDAR: each event a yearly series, whose
// instances in the titled years are overridden by their own summaries.
// Each event's UID comes from the event alone (its kind, its record
// numbers, its date and its people's names; a GEDCOM tree's identities),
// so it stays the same from run to run, wherever the database lies and
// whatever else it holds. False when the user was told of a problem.
bool writeCalendarIcs(run::Run& run, const run::SortedEvents& events, const IcsSettings& settings);

}  // namespace talverine::report
