#include "report/reminder_list.hpp"

#include <algorithm>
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
#include "ui/furniture.hpp"

namespace talverine::report {

namespace {


// "Fri 25 Dec", the day right-aligned.
std::string dayText(int year, int month, int day) {
    const std::int32_t key = month * 1000000 + day * 10000 + year;
    return std::string(paf::weekdayAbbrev(year, month, day)) + " " + paf::formatEventDate(key).substr(0, 6);
}

class ReminderWriter {
public:
    ReminderWriter(run::Run& run, const run::SortedEvents& events, int days, const paf::NameFile& names,
                   const kin::Kin* kin)
        : run_(run), events_(events), days_(days), kin_(kin), lookup_(names, run.context, run.unicodeText, run.tree),
          today_(run.platform.clock.now()),
          birthdays_(run.context.EventKind == run::kBirthdays), living_(run.context.LivingOnly != run::kFalse),
          options_(namesOnlyOptions(run.context, run.unicodeText)) {
        options_.currentYear = today_.year;
    }

    std::optional<std::string> write(platform::BufferedWriter& out) {
        platform::Platform& platform = run_.platform;
        ui::beginStage(platform, run_.context.NormalColors, run_.context.AlertColors, ui::stage::PrintingToFile);
        ui::showProgressScale(platform, run_.context.ProgressColors);
        out.write(reminderHeading(run_.context.EventKind, days_, today_));
        out.write(lineEnd(run_));
        out.write(lineEnd(run_));
        EventReader events(*run_.context.EventFile);
        const std::int32_t n = events_.count;
        for (std::int32_t k = 1; k <= n && !out.failed(); ++k) {
            ui::showProgress(platform, k, n);
            const auto event = events.record(k, n);
            if (!event) return eventsUnreadableMessage(run_);
            out.write(line(*event));
            out.write(lineEnd(run_));
        }
        return std::nullopt;
    }

private:
    std::string line(const run::EventRecord& event) {
        const Anniversary next = nextAnniversary(event.eventKey, today_);
        std::string text = dayText(next.year, next.month, next.day);
        const std::string_view mark = next.daysAway == 0 ? "today" : next.daysAway == 1 ? "tomorrow" : "";
        text += "  ";
        text += mark;
        text.append(std::string_view("tomorrow").size() - mark.size() + 2, ' ');
        const int year = event.eventKey % 10000;
        const int years = year == 0 ? 0 : next.year - year;
        // A date the file is not sure of gives an age it is not sure of.
        const std::string about = qualifierOf(run_, event) == paf::DateQualifier::Exact ? "" : "about ";
        if (birthdays_) {
            lookup_.birthday(event, person_);
            text += fitName(person_, options_.nameWidth, options_);
            text += kinWordsAfterNames(kin_, event, true);
            if (years > 0 && living_) text += ", turns " + about + std::to_string(years);
            if (years > 0 && !living_)
                text += ", born " + (about.empty() ? std::string("in ") : about) + std::to_string(year) + " (" + about +
                        std::to_string(years) + ")";
        } else {
            lookup_.marriage(event, couple_);
            text += fitSpouseName(couple_.husband, options_.nameWidth, options_) + " and " +
                    fitSpouseName(couple_.wife, options_.nameWidth, options_);
            text += kinWordsAfterNames(kin_, event, false);
            if (years > 0) text += ", " + about + std::to_string(years) + (years == 1 ? " year" : " years");
            if (options_.showDivorced && couple_.divorced > 0) text += " (divorced)";
        }
        return text;
    }

    run::Run& run_;
    const run::SortedEvents& events_;
    const int days_;
    const kin::Kin* const kin_;
    const NameLookup lookup_;
    const platform::DateTime today_;
    const bool birthdays_;
    const bool living_;
    LineOptions options_;
    PersonName person_;
    Couple couple_;
};

}  // namespace

std::string reminderHeading(std::int16_t eventKind, int days, const platform::DateTime& today) {
    const std::string heading = eventKind == run::kBirthdays ? "Birthdays" : "Wedding anniversaries";
    // "Thu 5 Mar 2026": the day as it is said, not aligned.
    const std::string month = paf::formatEventDate(today.month * 1000000 + today.day * 10000 + today.year).substr(3, 3);
    const std::string day = std::string(paf::weekdayAbbrev(today.year, today.month, today.day)) + " " +
                            std::to_string(today.day) + " " + month + " " + std::to_string(today.year);
    if (days == 1) return heading + " today, " + day;
    return heading + " in the next " + std::to_string(days) + " days, from " + day;
}

Anniversary nextAnniversary(std::int32_t eventKey, const platform::DateTime& today) {
    const int month = std::clamp(eventKey / 1000000, 1, 12);
    const int day = std::max(eventKey / 10000 % 100, 1);
    const std::int64_t from = paf::daysFromCivil(today.year, today.month, today.day);
    for (int year = today.year;; ++year) {
        const int onDay = std::min(day, paf::daysInMonth(year, month));
        const std::int64_t on = paf::daysFromCivil(year, month, onDay);
        if (on >= from) return {year, month, onDay, static_cast<int>(on - from)};
    }
}

bool writeReminder(run::Run& run, const run::SortedEvents& events, int days, const kin::Kin* kin) {
    requireSortedEvents(run);
    paf::NameFile names = openNames(run);
    ReminderWriter reminder(run, events, days, names, kin);
    return writeOutputFile(run, [&](platform::BufferedWriter& out) {
        if (auto unreadable = reminder.write(out)) return unreadable;
        return namesUnreadMessage(run, names);
    });
}

}  // namespace talverine::report
