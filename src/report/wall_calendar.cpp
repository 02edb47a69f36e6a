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

namespace talverine::report {

namespace {

class CalendarFiller {
public:
    CalendarFiller(run::Run& run, const WallCalendarSettings& settings, const paf::NameFile& names,
                   CalendarYear& calendar)
        : run_(run), settings_(settings), lookup_(names, run.context, true, run.tree),
          latinLookup_(names, run.context, true), kind_(occasionKind(run)),
          birthdays_(run.context.EventKind == run::kBirthdays), options_(namesOnlyOptions(run.context, true)),
          calendar_(calendar) {}

    // The event in the cell of its day, unless it falls after the year
    // or only round numbers are kept and its number is not one.
    void place(const run::EventRecord& event) {
        const int month = event.eventKey / 1000000;
        const int day = event.eventKey / 10000 % 100;
        const int year = event.eventKey % 10000;
        if (month < 1 || month > 12 || day < 1 || year > settings_.year) return;
        // 29 February in a common year, or a day a damaged date gives the
        // month beyond its last, stands on the month's last day.
        const int shownDay = std::min(day, paf::daysInMonth(settings_.year, month));
        if (settings_.milestones && (year == 0 || !shown(settings_.milestones, settings_.year - year, !birthdays_)))
            return;
        CalendarEvent entry;
        entry.kind = kind_;
        entry.years = kind_ == OccasionKind::Death && year == settings_.year ? "died"
                                                                              : yearsTurned(year, settings_.year, !birthdays_);
        // A date the file is not sure of gives an age it is not sure of.
        if (year != 0 && year != settings_.year && qualifierOf(run_, event) != paf::DateQualifier::Exact)
            entry.years.insert(0, "about ");
        // The age the dead would have reached stands in brackets.
        if (kind_ == OccasionKind::Birthday && year != 0 && year < settings_.year && !personLiving(run_, event)) {
            entry.years = "(" + entry.years + ")";
            calendar_.remembersTheDead = true;
        }
        if (birthdays_) {
            const auto forms = [&](const NameLookup& lookup) {
                lookup.birthday(event, person_);
                return shortenedForms([&](int width) {
                    std::string name = fitName(person_, width, options_);
                    const auto longest = static_cast<int>(charactersOf(name, true));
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
                    const auto longest = static_cast<int>(std::max(charactersOf(husband, true), charactersOf(wife, true)));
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

private:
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
    const WallCalendarSettings& settings_;
    const NameLookup lookup_;
    // The names as the PAF records hold them: a GEDCOM tree's names in
    // Latin letters.
    const NameLookup latinLookup_;
    const OccasionKind kind_;
    const bool birthdays_;
    const LineOptions options_;
    PersonName person_;
    Couple couple_;
    CalendarYear& calendar_;
};

// What the numbers of a kind's events mean, for the title page.
std::string numbersNote(OccasionKind kind, int year) {
    switch (kind) {
        case OccasionKind::Birthday: return "with the age turned in " + std::to_string(year);
        case OccasionKind::Wedding: return "with the years married in " + std::to_string(year);
        case OccasionKind::Death: return "with the years since the death in " + std::to_string(year);
    }
    return {};
}

}  // namespace

std::string yearsTurned(int eventYear, int year, bool wedding) {
    if (eventYear == 0) return {};
    if (eventYear == year) return wedding ? "married" : "born";
    return std::to_string(year - eventYear);
}

WallCalendar::WallCalendar(const WallCalendarSettings& settings) : settings_(settings) {
    calendar_.year = settings.year;
    calendar_.firstWeekday = settings.firstWeekday;
}

void WallCalendar::add(run::Run& run, const run::SortedEvents& events) {
    kinds_.push_back(occasionKind(run));
    titles_.push_back(platform::toUtf8(events.title));
    if (run.context.EventKind == run::kMarriages && run.context.ShowDivorced != run::kFalse)
        calendar_.notes.push_back("* a couple that divorced");
    if (events.count == 0) return;
    EventPass pass(run);
    CalendarFiller filler(run, settings_, pass.names(), calendar_);
    pass.forEach(events, [&](const run::EventRecord& event) { filler.place(event); });
    count_ += events.count;
}

bool WallCalendar::write(run::Run& run) {
    // The title names the kinds in turn: "Living birthdays and all
    // marriages".
    calendar_.title = inOnePhrase(titles_);
    calendar_.mixedKinds = kinds_.size() > 1;
    std::vector<std::string> notes{"from " + settings_.databaseName};
    for (const OccasionKind kind : kinds_) notes.push_back(numbersNote(kind, settings_.year));
    if (calendar_.remembersTheDead) notes.push_back("in brackets, the age the dead would have reached");
    if (settings_.milestones) notes.push_back("round numbers only");
    notes.insert(notes.end(), calendar_.notes.begin(), calendar_.notes.end());
    calendar_.notes = std::move(notes);
    return writeOutputFile(run, [&](platform::BufferedWriter& out) -> std::optional<std::string> {
        const auto pdf = wallCalendarPdf(calendar_, settings_.paper, settings_.drawing);
        if (!pdf) return "The calendar could not be drawn.";
        out.write(*pdf);
        return std::nullopt;
    });
}

bool writeWallCalendar(run::Run& run, const run::SortedEvents& events, const WallCalendarSettings& settings) {
    WallCalendar calendar(settings);
    calendar.add(run, events);
    return calendar.write(run);
}

}  // namespace talverine::report
