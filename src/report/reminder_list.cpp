/*
 * Gathers the events of one run or several into entries ordered by days to go, then writes them
 * under a heading. Reminder::add passes over one run's events, and a ReminderWriter finds the next
 * anniversary of each and composes its line at once, while the run's files are open. The new
 * entries are then merged into those held, so entries_ stays sorted by daysAway after each call.
 * Reminder::write comes after the last add and needs no event or name any more. Days are counted
 * from the today given to the Reminder, not from the clock.
 */
#include "report/reminder_list.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "paf/date.hpp"
#include "platform/buffered_writer.hpp"
#include "report/date_sureness.hpp"
#include "report/event_source.hpp"
#include "report/kin_words.hpp"
#include "report/line_forms.hpp"
#include "report/line_store.hpp"
#include "report/output_file.hpp"

namespace talverine::report {

namespace {


// "Fri 25 Dec", the day right-aligned.
std::string dayText(int year, int month, int day) {
    // Packed as event keys are: month, then two digits of day, then four of year, so 25 December
    // 2026 is 12252026. The first six characters of the formatted date are its day and month.
    const std::int32_t key = month * 1000000 + day * 10000 + year;
    return std::string(paf::weekdayAbbrev(year, month, day)) + " " + paf::formatEventDate(key).substr(0, 6);
}

// The entries of one run's events.
class ReminderWriter {
public:
    ReminderWriter(run::Run& run, const platform::DateTime& today, const paf::NameFile& names, const kin::Kin* kin,
                   const Milestones* milestones, bool mixed)
        : run_(run), kin_(kin), milestones_(milestones), lookup_(names, run.context, run.unicodeText, run.tree),
          today_(today), kind_(occasionKind(run)),
          // The PC character set has neither sign.
          sign_(mixed && run.unicodeText ? signBefore(kind_) : std::string()),
          options_(namesOnlyOptions(run.context, run.unicodeText)) {
        // The same today that the anniversaries are counted from, so lines and day counts agree on
        // the year.
        options_.currentYear = today_.year;
    }

    // The event's entry on the day of its next anniversary, unless only
    // round numbers are kept and its number is not one.
    void add(const run::EventRecord& event, std::vector<Reminder::Entry>& entries) {
        const Anniversary next = nextAnniversary(event.eventKey, today_);
        // The last four digits of the key are the year: 12251946 gives 1946, and an anniversary in
        // 2026 makes 80 years. A key without a year ends in 0000 and counts as 0 years, which
        // line() then leaves unsaid.
        const int year = event.eventKey % 10000;
        const int years = year == 0 ? 0 : next.year - year;
        if (milestones_ && !shown(milestones_, years, kind_ == OccasionKind::Wedding)) return;
        entries.push_back({next.daysAway, line(event, next, years)});
    }

private:
    std::string line(const run::EventRecord& event, const Anniversary& next, int years) {
        std::string text = dayText(next.year, next.month, next.day);
        const std::string_view mark = next.daysAway == 0 ? "today" : next.daysAway == 1 ? "tomorrow" : "";
        text += "  ";
        text += mark;
        // Pads the mark to the width of "tomorrow" and two blanks more, so that what follows
        // starts in one column: "today" gets 8 - 5 + 2 = 5 blanks, an empty mark 10.
        text.append(std::string_view("tomorrow").size() - mark.size() + 2, ' ');
        text += sign_;
        // A date the file is not sure of gives an age it is not sure of.
        const std::string about = qualifierOf(run_, event) == paf::DateQualifier::Exact ? "" : "about ";
        if (kind_ != OccasionKind::Wedding) {
            lookup_.birthday(event, person_);
            text += fitName(person_, options_.nameWidth, options_);
            text += kinWordsAfterNames(kin_, event, true);
            // personLiving answers for birthdays, so a death passes true without asking.
            const bool living = kind_ == OccasionKind::Death || personLiving(run_, event);
            // Nothing is said for 0 years, which is a date without a year or an event of the
            // anniversary's own year.
            if (years > 0) text += ", " + yearsPhrase(kind_, living, years, about);
        } else {
            lookup_.marriage(event, couple_);
            text += fitSpouseName(couple_.husband, options_.nameWidth, options_) + " and " +
                    fitSpouseName(couple_.wife, options_.nameWidth, options_);
            text += kinWordsAfterNames(kin_, event, false);
            if (years > 0) text += ", " + yearsPhrase(kind_, true, years, about);
            if (options_.showDivorced && couple_.divorced > 0) text += " (divorced)";
        }
        return text;
    }

    run::Run& run_;
    const kin::Kin* const kin_;
    const Milestones* const milestones_;
    const NameLookup lookup_;
    const platform::DateTime today_;
    // Must stay declared before sign_, whose initializer reads it: members are built in the order
    // of their declarations.
    const OccasionKind kind_;
    const std::string sign_;
    LineOptions options_;
    // person_ and couple_ are filled afresh by the lookup for each event and read within the same
    // call of line().
    PersonName person_;
    Couple couple_;
};

}  // namespace

std::string reminderHeading(std::span<const OccasionKind> kinds, int days, const platform::DateTime& today) {
    std::vector<std::string> titles;
    for (const OccasionKind kind : kinds) {
        switch (kind) {
            case OccasionKind::Birthday: titles.emplace_back("Birthdays"); break;
            case OccasionKind::Wedding: titles.emplace_back("Wedding anniversaries"); break;
            case OccasionKind::Death: titles.emplace_back("Death anniversaries"); break;
        }
    }
    const std::string heading = inOnePhrase(titles);
    // "Thu 5 Mar 2026": the day as it is said, not aligned.
    const std::string month = paf::formatEventDate(today.month * 1000000 + today.day * 10000 + today.year).substr(3, 3);
    const std::string day = std::string(paf::weekdayAbbrev(today.year, today.month, today.day)) + " " +
                            std::to_string(today.day) + " " + month + " " + std::to_string(today.year);
    if (days == 1) return heading + " today, " + day;
    return heading + " in the next " + std::to_string(days) + " days, from " + day;
}

Anniversary nextAnniversary(std::int32_t eventKey, const platform::DateTime& today) {
    // A key may lack its month or day: 0 counts as January or as the 1st, so a date with a year
    // alone falls on 1 January.
    const int month = std::clamp(eventKey / 1000000, 1, 12);
    const int day = std::max(eventKey / 10000 % 100, 1);
    const std::int64_t from = paf::daysFromCivil(today.year, today.month, today.day);
    // Ends in the second year at the latest, since any day of next year lies after today. For 29
    // February with today 1 March 2026, this year's day is 28 February, already past, so the
    // answer is 28 February 2027, 364 days away.
    for (int year = today.year;; ++year) {
        const int onDay = std::min(day, paf::daysInMonth(year, month));
        const std::int64_t on = paf::daysFromCivil(year, month, onDay);
        if (on >= from) return {year, month, onDay, static_cast<int>(on - from)};
    }
}

void Reminder::add(run::Run& run, const run::SortedEvents& events) {
    // Noted before the return for an empty run, so that the heading names a kind even when it has
    // no events.
    kinds_.push_back(occasionKind(run));
    if (events.count == 0) return;
    EventPass pass(run);
    // Collected apart from entries_, so a pass that throws part way adds none of its lines.
    std::vector<Entry> added;
    ReminderWriter writer(run, today_, pass.names(), kin_, milestones_, mixed_);
    pass.forEach(events, [&](const run::EventRecord& event) { writer.add(event, added); });
    // Day by day; on one day, the kinds in the order given.
    std::vector<Entry> merged;
    merged.reserve(entries_.size() + added.size());
    // Needs both lists sorted by daysAway: the held one is so from earlier merges, the new one
    // from the order of TEMP.DAT. On equal days std::merge takes from the held list first, so 0, 3
    // and new 0, 2 become held 0, new 0, new 2, held 3.
    std::merge(std::make_move_iterator(entries_.begin()), std::make_move_iterator(entries_.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()), std::back_inserter(merged),
               [](const Entry& a, const Entry& b) { return a.daysAway < b.daysAway; });
    entries_ = std::move(merged);
}

bool Reminder::write(run::Run& run) const {
    // The content has no message to give, as its lines are already in memory; a failed write is
    // noticed by writeOutputFile when it flushes.
    return writeOutputFile(run, [&](platform::BufferedWriter& out) -> std::optional<std::string> {
        out.write(reminderHeading(kinds_, days_, today_));
        out.write(lineEnd(run));
        out.write(lineEnd(run));
        for (const Entry& entry : entries_) {
            out.write(entry.line);
            out.write(lineEnd(run));
        }
        return std::nullopt;
    });
}

}  // namespace talverine::report
