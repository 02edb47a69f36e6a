#pragma once
// A reminder: the events of the next days, each on the day of its next
// anniversary with its weekday, today and tomorrow marked, and the age a
// person turns or the years a couple has been married.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kin/kin.hpp"
#include "platform/clock.hpp"
#include "report/milestones.hpp"
#include "report/occasion.hpp"
#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::report {

// "Birthdays in the next 14 days, from Fri 25 Dec 2026"; a window of one
// day is "Birthdays today, Fri 25 Dec 2026". Several kinds are named in
// turn: "Birthdays and wedding anniversaries today, ...".
std::string reminderHeading(std::span<const OccasionKind> kinds, int days, const platform::DateTime& today);

// The next anniversary of the event's month and day, from today on; 29
// February, or a day the month lacks, falls on the month's last day.
struct Anniversary {
    int year = 0;
    int month = 0;
    int day = 0;
    int daysAway = 0;
};
Anniversary nextAnniversary(std::int32_t eventKey, const platform::DateTime& today);

// A reminder of the events of one run or of several, one kind each, in
// the order of their next anniversaries; written once all are added.
class Reminder {
public:
    // With `kin`, each entry says how its people are related; with
    // `milestones`, only round numbers are kept. Where the kinds are
    // `mixed`, a UTF-8 reminder marks weddings and deaths by their signs.
    Reminder(int days, const platform::DateTime& today, const kin::Kin* kin = nullptr,
             const Milestones* milestones = nullptr, bool mixed = false)
        : days_(days), today_(today), kin_(kin), milestones_(milestones), mixed_(mixed) {}

    // Adds the events of TEMP.DAT (records 1 to events.count of
    // EventFile, already in the order of their next anniversaries within
    // the days) while the run's files are open. Throws run::RunStop when
    // they cannot be read.
    void add(run::Run& run, const run::SortedEvents& events);
    // The entries kept, of every run.
    std::int32_t count() const { return static_cast<std::int32_t>(entries_.size()); }

    // Writes the reminder to the file OutputFile, as safely as the other
    // report files. False when the user declined.
    bool write(run::Run& run) const;

    struct Entry {
        int daysAway = 0;
        std::string line;
    };

private:
    int days_;
    platform::DateTime today_;
    const kin::Kin* kin_;
    const Milestones* milestones_;
    bool mixed_;
    std::vector<OccasionKind> kinds_;
    std::vector<Entry> entries_;
};

}  // namespace talverine::report
