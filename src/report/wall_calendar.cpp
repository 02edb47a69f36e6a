#include "report/wall_calendar.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "paf/date.hpp"
#include "platform/cp437.hpp"
#include "report/calendar_pages.hpp"
#include "report/date_sureness.hpp"
#include "report/event_source.hpp"
#include "report/kin_words.hpp"
#include "report/line_forms.hpp"
#include "report/output_file.hpp"
#include "ui/furniture.hpp"

namespace talverine::report {

namespace {

// The characters of UTF-8 text: its bytes that do not continue one.
int charactersIn(std::string_view utf8) {
    return static_cast<int>(std::count_if(utf8.begin(), utf8.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

class CalendarFiller {
public:
    CalendarFiller(run::Run& run, const run::SortedEvents& events, const WallCalendarSettings& settings,
                   const paf::NameFile& names)
        : run_(run), events_(events), settings_(settings), lookup_(names, run.context, true, run.tree),
          latinLookup_(names, run.context, true),
          birthdays_(run.context.EventKind == run::kBirthdays), options_(namesOnlyOptions(run.context, true)) {
        calendar_.year = settings.year;
        calendar_.firstWeekday = settings.firstWeekday;
        calendar_.title = platform::toUtf8(events.title);
        calendar_.notes.push_back("from " + settings.databaseName);
        calendar_.notes.push_back(birthdays_ ? "with the age turned in " + std::to_string(settings.year)
                                             : "with the years married in " + std::to_string(settings.year));
        if (!birthdays_ && options_.showDivorced) calendar_.notes.push_back("* a couple that divorced");
    }

    // Nothing, or the message that tells why the calendar is not written.
    std::optional<std::string> fill() {
        platform::Platform& platform = run_.platform;
        ui::beginStage(platform, run_.context.NormalColors, run_.context.AlertColors, ui::stage::PrintingToFile);
        ui::showProgressScale(platform, run_.context.ProgressColors);
        const std::int32_t n = events_.count;
        if (n == 0) return std::nullopt;
        EventReader events(*run_.context.EventFile);
        for (std::int32_t k = 1; k <= n; ++k) {
            ui::showProgress(platform, k, n);
            const auto event = events.record(k, n);
            if (!event) return eventsUnreadableMessage(run_);
            place(*event);
        }
        return std::nullopt;
    }

    const CalendarYear& calendar() const { return calendar_; }

private:
    void place(const run::EventRecord& event) {
        const int month = event.eventKey / 1000000;
        const int day = event.eventKey / 10000 % 100;
        const int year = event.eventKey % 10000;
        if (month < 1 || month > 12 || day < 1 || year > settings_.year) return;
        // 29 February in a common year, or a day a damaged date gives the
        // month beyond its last, stands on the month's last day.
        const int shownDay = std::min(day, paf::daysInMonth(settings_.year, month));
        CalendarEvent entry;
        entry.mark = birthdays_ ? EventMark::Birthday : EventMark::Wedding;
        entry.years = yearsTurned(year, settings_.year, !birthdays_);
        // A date the file is not sure of gives an age it is not sure of.
        if (year != 0 && year != settings_.year && qualifierOf(run_, event) != paf::DateQualifier::Exact)
            entry.years.insert(0, "about ");
        if (birthdays_) {
            const auto forms = [&](const NameLookup& lookup) {
                lookup.birthday(event, person_);
                return shortenedForms([&](int width) {
                    std::string name = fitName(person_, width, options_);
                    const int longest = charactersIn(name);
                    return std::make_pair(std::move(name), longest);
                });
            };
            entry.names = forms(lookup_);
            if (run_.tree) entry.latinNames = forms(latinLookup_);
        } else {
            const auto forms = [&](const NameLookup& lookup) {
                lookup.marriage(event, couple_);
                const std::string mark = options_.showDivorced && couple_.divorced > 0 ? "*" : "";
                return shortenedForms([&](int width) {
                    const std::string husband = fitSpouseName(couple_.husband, width, options_);
                    const std::string wife = fitSpouseName(couple_.wife, width, options_);
                    const int longest = std::max(charactersIn(husband), charactersIn(wife));
                    std::string names = mark;
                    names += husband;
                    names += " and ";
                    names += wife;
                    return std::make_pair(std::move(names), longest);
                });
            };
            entry.names = forms(lookup_);
            if (run_.tree) entry.latinNames = forms(latinLookup_);
        }
        withKinWords(entry.names, kinWordsAfterNames(settings_.kin, event, birthdays_));
        if (!entry.latinNames.empty()) withKinWords(entry.latinNames, kinWordsAfterNames(settings_.kin, event, birthdays_));
        if (entry.latinNames == entry.names) entry.latinNames.clear();
        calendar_.days[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(shownDay - 1)].push_back(
            std::move(entry));
    }

    // The forms of the names with the words of kinship first: the list
    // under the grid takes the first form, a cell the first that fits.
    static void withKinWords(std::vector<std::string>& forms, const std::string& words) {
        if (words.empty()) return;
        std::vector<std::string> related;
        related.reserve(forms.size() * 2);
        for (const std::string& form : forms) related.push_back(form + words);
        related.insert(related.end(), forms.begin(), forms.end());
        forms = std::move(related);
    }

    // The forms of the names from the longest down. `fit` gives
    // the names fitted to a width, and the length of the longest name in
    // them: a width below that shortens them, until they shorten no more.
    template <typename Fit>
    std::vector<std::string> shortenedForms(Fit fit) const {
        std::vector<std::string> forms;
        std::size_t shortest = 0;
        // From the width of the report's lines.
        for (int width = options_.nameWidth; width >= 1;) {
            auto [form, longest] = fit(width);
            if (!forms.empty() && form.size() >= shortest) break;
            shortest = form.size();
            forms.push_back(std::move(form));
            width = longest - 1;
        }
        return forms;
    }

    run::Run& run_;
    const run::SortedEvents& events_;
    const WallCalendarSettings& settings_;
    const NameLookup lookup_;
    // The names as the PAF records hold them: a GEDCOM tree's names in
    // Latin letters.
    const NameLookup latinLookup_;
    const bool birthdays_;
    const LineOptions options_;
    PersonName person_;
    Couple couple_;
    CalendarYear calendar_;
};

}  // namespace

std::string yearsTurned(int eventYear, int year, bool wedding) {
    if (eventYear == 0) return {};
    if (eventYear == year) return wedding ? "married" : "born";
    return std::to_string(year - eventYear);
}

bool writeWallCalendar(run::Run& run, const run::SortedEvents& events, const WallCalendarSettings& settings) {
    if (events.count > 0) requireSortedEvents(run);
    paf::NameFile names = openNames(run);
    CalendarFiller filler(run, events, settings, names);
    return writeOutputFile(run, [&](platform::BufferedWriter& out) -> std::optional<std::string> {
        if (auto unreadable = filler.fill()) return unreadable;
        const auto pdf = wallCalendarPdf(filler.calendar(), settings.paper, settings.drawing);
        if (!pdf) return "The calendar could not be drawn.";
        out.write(*pdf);
        return namesUnreadMessage(run, names);
    });
}

}  // namespace talverine::report
