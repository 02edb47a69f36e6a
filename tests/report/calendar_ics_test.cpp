// The iCalendar form of the report: a small family through gathering and
// the sort pass, written, and read back by libical.

#include "report/calendar_ics.hpp"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gather/execution.hpp"
#include "sort/sort_pass.hpp"
#include "support/run_harness.hpp"

namespace talverine::report {
namespace {

using testing::PafFixture;
using testing::RunHarness;

constexpr std::string_view kStamp = "20260305T130709Z";
constexpr std::string_view kCalendarFile = "C:\\PAF\\CAL.ICS";

// Birthdays: names in the PC character set, dates real and damaged, early
// and without a year. Marriages: one with an unrecorded wife, divorced.
PafFixture family() {
    PafFixture db;
    auto john = db.person("John", "Smith").male().born(1950, 9, 29);
    auto mary = db.person("Mary Ann", "Jones").female().born(1952, 2, 29);
    // Long enough to be folded, inside the two bytes of the "ñ".
    db.person()
        .given("Zo\x89", "L\x82" "ana", "\x8Fsa-M\x84rta")
        .surname("M\x81ller-L\x81" "dicke")
        .title("Jr., a\\b; Se\xA4or")
        .female()
        .born(1990, 3, 5);
    db.person("Edmund", "Old").male().born(1500, 7, 4);
    db.person("Leap", "Old").male().born(1500, 2, 29);
    db.person("No", "Year").female().born("12 JAN");
    db.person("April", "Damaged").female().born(1960, 4, 31);
    db.person("February", "Damaged").female().born(1961, 2, 30);
    auto tom = db.person("Tom", "Smith").male();
    db.marriage(john, mary).on(1975, 6, 14);
    db.marriage(tom, std::nullopt).on(1999, 6, 14).divorced();
    return db;
}

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

std::string dateText(const icaltimetype& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

// The dates an event falls on in the two years from today, 5 March 2026.
std::vector<std::string> nextTwoYears(const icalrecurrencetype& rule, const icaltimetype& start) {
    const icaltimetype from = icaltime_from_string("20260305");
    const icaltimetype until = icaltime_from_string("20280304");
    std::vector<std::string> dates;
    icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
        if (icaltime_compare_date_only(t, until) > 0) break;
        if (icaltime_compare_date_only(t, from) >= 0) dates.push_back(dateText(t));
    }
    icalrecur_iterator_free(it);
    return dates;
}

struct Event {
    std::string uid;
    std::string dtstart;  // as written
    std::string rrule;
    std::string summary;
    std::vector<std::string> dates;  // of the next two years
};

std::string propertyText(icalcomponent* c, icalproperty_kind kind) {
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    return p != nullptr ? icalproperty_get_value_as_string(p) : "(none)";
}

// The calendar as libical reads it, its properties checked on the way.
std::vector<Event> parse(const std::string& text, std::string_view category) {
    const Component calendar(icalparser_parse_string(text.c_str()));
    std::vector<Event> events;
    EXPECT_TRUE(calendar);
    if (!calendar) return events;
    icalcomponent* cal = calendar.get();
    EXPECT_EQ(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
    EXPECT_EQ(icalcomponent_count_errors(cal), 0);
    // What libical demands of the file's kind holds for every event.
    EXPECT_EQ(icalrestriction_check(cal), 1);
    EXPECT_EQ(icalcomponent_count_errors(cal), 0);
    EXPECT_EQ(propertyText(cal, ICAL_VERSION_PROPERTY), "2.0");
    EXPECT_EQ(propertyText(cal, ICAL_PRODID_PROPERTY), "-//talverine//talverine 1.2.3//EN");
    EXPECT_EQ(propertyText(cal, ICAL_CALSCALE_PROPERTY), "GREGORIAN");
    EXPECT_EQ(icalcomponent_count_components(cal, ICAL_ANY_COMPONENT),
              icalcomponent_count_components(cal, ICAL_VEVENT_COMPONENT));
    for (icalcomponent* e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e != nullptr;
         e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        Event event;
        event.uid = icalcomponent_get_uid(e);
        event.summary = icalcomponent_get_summary(e);
        const icaltimetype start = icalcomponent_get_dtstart(e);
        EXPECT_TRUE(start.is_date) << event.uid;
        event.dtstart = icaltime_as_ical_string(start);
        const icaltimetype end = icalcomponent_get_dtend(e);
        EXPECT_TRUE(end.is_date) << event.uid;
        EXPECT_EQ(icaltime_compare(end, icaltime_add(start, icaldurationtype_from_int(24 * 60 * 60))), 0)
            << event.uid << " ends on " << icaltime_as_ical_string(end);
        EXPECT_EQ(icaltime_as_ical_string(icalcomponent_get_dtstamp(e)), kStamp);
        EXPECT_EQ(propertyText(e, ICAL_CATEGORIES_PROPERTY), category);
        icalproperty* rrule = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY);
        EXPECT_NE(rrule, nullptr) << event.uid;
        if (rrule == nullptr) continue;
        EXPECT_EQ(icalcomponent_get_next_property(e, ICAL_RRULE_PROPERTY), nullptr);
        event.rrule = icalproperty_get_value_as_string(rrule);
        event.dates = nextTwoYears(icalproperty_get_rrule(rrule), start);
        events.push_back(std::move(event));
    }
    return events;
}

// Every line ends in CR LF and holds at most 75 octets; a folded line never
// starts inside a UTF-8 character. Gives the lines unfolded.
std::string checkedLines(const std::string& text) {
    std::string unfolded;
    std::size_t at = 0;
    bool folded = false;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "the last line ends in CR LF";
        if (end == std::string::npos) break;
        const std::string line = text.substr(at, end - at);
        EXPECT_LE(line.size(), 75u) << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        if (!line.empty() && line[0] == ' ') {
            folded = true;
            EXPECT_TRUE(line.size() < 2 || (static_cast<unsigned char>(line[1]) & 0xC0) != 0x80) << line;
            unfolded.pop_back();
            unfolded += line.substr(1);
        } else {
            unfolded += line;
        }
        unfolded += '\n';
        at = end + 2;
    }
    EXPECT_TRUE(folded) << "a long line is folded";
    return unfolded;
}

// One run over a database, from gathering to the calendar file.
std::string calendarOf(const std::function<void(run::RunContext&)>& choose, const PafFixture& db = family()) {
    RunHarness h;
    h.write(db);
    h.context.OnlyAfter = 0;
    choose(h.context);
    const run::SortedEvents events = sort::sortEvents(h.run, gather::runExecution(h.run));
    h.outputFile = kCalendarFile;
    EXPECT_TRUE(writeCalendarIcs(h.run, events, {"1.2.3", std::string(kStamp), "family"}));
    return testing::readFile(h.folder() / "CAL.ICS");
}

// The UIDs of a calendar by their event's summary.
std::map<std::string, std::string> uidsBySummary(const std::vector<Event>& events) {
    std::map<std::string, std::string> uids;
    for (const Event& e : events) uids[e.summary] = e.uid;
    return uids;
}

void expectEvents(const std::vector<Event>& events, const std::vector<Event>& expected) {
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].summary);
        // The expected UID is its readable start: kind and record number.
        EXPECT_TRUE(events[i].uid.starts_with(expected[i].uid)) << events[i].uid;
        EXPECT_TRUE(events[i].uid.ends_with("@talverine")) << events[i].uid;
        EXPECT_EQ(events[i].dtstart, expected[i].dtstart);
        EXPECT_EQ(events[i].rrule, expected[i].rrule);
        EXPECT_EQ(events[i].summary, expected[i].summary);
        EXPECT_EQ(events[i].dates, expected[i].dates);
    }
}

constexpr std::string_view kYearly = "FREQ=YEARLY";
// As libical gives the rule back: its parts in an order of its own.
constexpr std::string_view kLastOfFebruary = "FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2";

TEST(CalendarIcs, BirthdaysRecurYearlyFromTheirOwnDateOrFromAFixedYear) {
    const std::string text = calendarOf([](run::RunContext& c) { c.MarriedNames = run::kTrue; });
    const std::string lines = checkedLines(text);
    // The title's comma, semicolon and backslash escaped; the surname in
    // capitals by Unicode's rules.
    EXPECT_NE(lines.find("\nSUMMARY:Zoë Léana Åsa-Märta MÜLLER-LÜDICKE Jr.\\, a\\\\b\\; Señor\\, born 1990\n"),
              std::string::npos);
    EXPECT_EQ(lines.substr(0, 16), "BEGIN:VCALENDAR\n");
    EXPECT_EQ(lines.substr(lines.size() - 14), "END:VCALENDAR\n");
    // A file to import, named for two calendars to be told apart.
    EXPECT_EQ(lines.find("METHOD:"), std::string::npos);
    EXPECT_NE(lines.find("\nNAME:Birthdays - family\nX-WR-CALNAME:Birthdays - family\n"), std::string::npos);

    const std::string y = std::string(kYearly), feb = std::string(kLastOfFebruary);
    const std::string zoe = "Zoë Léana Åsa-Märta MÜLLER-LÜDICKE Jr., a\\b; Señor, born 1990";
    const std::vector<Event> events = parse(text, "Birthday");
    expectEvents(events,
                 {
                     // No year, and years before 1583: from 1600 on.
                     {"birth-6-", "16000112", y, "Birthday of No YEAR", {"2027-01-12", "2028-01-12"}},
                     {"birth-5-", "16000229", feb, "Leap OLD, born 1500", {"2027-02-28", "2028-02-29"}},
                     {"birth-2-", "19520229", feb, "Mary Ann (JONES) SMITH, born 1952",
                      {"2027-02-28", "2028-02-29"}},
                     // 30 February and 31 April: the last day of the month.
                     {"birth-8-", "19610228", feb, "February DAMAGED, born 1961", {"2027-02-28", "2028-02-29"}},
                     {"birth-3-", "19900305", y, zoe, {"2026-03-05", "2027-03-05"}},
                     {"birth-7-", "19600430", y, "April DAMAGED, born 1960", {"2026-04-30", "2027-04-30"}},
                     {"birth-4-", "16000704", y, "Edmund OLD, born 1500", {"2026-07-04", "2027-07-04"}},
                     {"birth-1-", "19500929", y, "John SMITH, born 1950", {"2026-09-29", "2027-09-29"}},
                 });
    const std::set<std::string> distinct = [&] {
        std::set<std::string> uids;
        for (const Event& e : events) uids.insert(e.uid);
        return uids;
    }();
    EXPECT_EQ(distinct.size(), events.size());
}

TEST(CalendarIcs, UidsComeFromTheEventAlone) {
    const auto marriages = [](bool divorceMarks) {
        return [divorceMarks](run::RunContext& c) {
            c.EventKind = run::kMarriages;
            c.ShowDivorced = divorceMarks ? run::kTrue : run::kFalse;
        };
    };
    const std::string y = std::string(kYearly);
    const std::vector<Event> marked = parse(calendarOf(marriages(true)), "Anniversary");
    expectEvents(marked, {
                             {"marriage-1-", "19750614", y, "John SMITH and Mary Ann JONES, married 1975",
                              {"2026-06-14", "2027-06-14"}},
                             {"marriage-2-", "19990614", y, "Tom SMITH and Unknown, married 1999 (divorced)",
                              {"2026-06-14", "2027-06-14"}},
                         });
    // The options of the run show the events otherwise, under the same UIDs.
    const std::vector<Event> unmarked = parse(calendarOf(marriages(false)), "Anniversary");
    ASSERT_EQ(unmarked.size(), 2u);
    EXPECT_EQ(unmarked[0].uid, marked[0].uid);
    EXPECT_EQ(unmarked[1].uid, marked[1].uid);
    EXPECT_EQ(unmarked[1].summary, "Tom SMITH and Unknown, married 1999");

    // Another person added keeps every UID; a name or a date changed gives
    // that event another.
    const auto birthdays = [](run::RunContext&) {};
    const auto before = uidsBySummary(parse(calendarOf(birthdays), "Birthday"));
    PafFixture grown = family();
    grown.person("New", "Comer").male().born(2001, 1, 2);
    const auto after = uidsBySummary(parse(calendarOf(birthdays, grown), "Birthday"));
    ASSERT_EQ(after.size(), before.size() + 1);
    for (const auto& [summary, uid] : before) EXPECT_EQ(after.at(summary), uid) << summary;

    PafFixture renamed;
    renamed.person("Jon", "Smith").male().born(1950, 9, 29);
    PafFixture moved;
    moved.person("John", "Smith").male().born(1950, 9, 30);
    for (const PafFixture& other : {renamed, moved}) {
        const std::vector<Event> events = parse(calendarOf(birthdays, other), "Birthday");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(events[0].uid.starts_with("birth-1-"));
        EXPECT_NE(events[0].uid, before.at("John SMITH, born 1950"));
    }
    // Birthdays never share a UID with anniversaries.
    for (const Event& e : marked) EXPECT_TRUE(e.uid.starts_with("marriage-")) << e.uid;
}

// The writer keeps what it makes of each name number for the whole
// calendar: a number that is one person's given name and another's surname,
// or a married surname, is shown as each of them uses it, whatever the run
// shows.
TEST(CalendarIcs, ANameNumberIsShownAsEachPersonUsesIt) {
    PafFixture db;
    auto taylor = db.person("Taylor", "Grant").male().born(1950, 1, 1);
    auto grant = db.person("Grant", "Taylor").female().born(1951, 1, 2);
    db.person("Grant Taylor", "Grant").female().born(1952, 1, 3);
    db.marriage(taylor, grant).on(1975, 6, 14);
    struct Case {
        std::int16_t eventKind;
        bool marriedNames;
        std::vector<std::string> summaries;
    };
    const Case cases[] = {
        {run::kBirthdays, false,
         {"Taylor GRANT, born 1950", "Grant TAYLOR, born 1951", "Grant Taylor GRANT, born 1952"}},
        {run::kBirthdays, true,
         {"Taylor GRANT, born 1950", "Grant (TAYLOR) GRANT, born 1951",
          "Grant Taylor GRANT, born 1952"}},
        // Spouses are named by their own surnames.
        {run::kMarriages, true, {"Taylor GRANT and Grant TAYLOR, married 1975"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summaries.front());
        const std::string text = calendarOf(
            [&](run::RunContext& context) {
                context.EventKind = c.eventKind;
                context.MarriedNames = c.marriedNames ? run::kTrue : run::kFalse;
            },
            db);
        std::vector<std::string> summaries;
        for (const Event& e : parse(text, c.eventKind == run::kBirthdays ? "Birthday" : "Anniversary"))
            summaries.push_back(e.summary);
        EXPECT_EQ(summaries, c.summaries);
    }
}

TEST(CalendarIcs, NoEventsGiveACalendarWithoutAny) {
    RunHarness h;
    h.write(family());
    h.context.EventKind = run::kMarriages;
    const run::SortedEvents none{0, "Living marriages"};
    h.outputFile = kCalendarFile;
    ASSERT_TRUE(writeCalendarIcs(h.run, none, {"1.2.3", std::string(kStamp), "family"}));
    const std::string text = testing::readFile(h.folder() / "CAL.ICS");
    EXPECT_NE(text.find("\r\nX-WR-CALNAME:Living marriages - family\r\n"), std::string::npos);
    EXPECT_TRUE(parse(text, "Anniversary").empty());
}

TEST(CalendarIcs, AProblemIsToldAndLeavesNoFile) {
    struct Case {
        std::string outputFile;
        bool spoilEvents;
        std::string message;
    };
    const Case cases[] = {
        {"C:\\PAF\\indiv2.dat", false, "Report not written: C:\\PAF\\indiv2.dat is a PAF or work file."},
        {"C:\\PAF\\TEMP.DAT", false, "Report not written: C:\\PAF\\TEMP.DAT is a PAF or work file."},
        {"C:\\NOWHERE\\CAL.ICS", false, "The file C:\\NOWHERE\\CAL.ICS could not be created."},
        {std::string(kCalendarFile), true, "The sorted events could not be read from C:\\PAF\\TEMP.DAT."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputFile);
        RunHarness h;
        h.write(family());
        const run::SortedEvents events = sort::sortEvents(h.run, gather::runExecution(h.run));
        if (c.spoilEvents) std::filesystem::resize_file(h.folder() / "TEMP.DAT", 3 * run::kEventRecordSize);
        const std::string database = testing::readFile(h.folder() / "INDIV2.DAT");
        const auto folderBefore = std::distance(std::filesystem::directory_iterator(h.folder()), {});
        h.outputFile = c.outputFile;
        const IcsSettings settings{"1.2.3", std::string(kStamp), "family"};
        // The message waits for a key, which the script does not have.
        EXPECT_THROW(testing::told(h.run, [&] { writeCalendarIcs(h.run, events, settings); }), testing::ScriptExhausted);
        EXPECT_EQ(testing::messageRow(h.fake.screen), c.message);
        h.fake.keyboard.press(platform::key::Esc);
        EXPECT_TRUE(testing::told(h.run, [&] { writeCalendarIcs(h.run, events, settings); }));
        EXPECT_EQ(testing::readFile(h.folder() / "INDIV2.DAT"), database);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.folder()), {}), folderBefore);
    }
}

}  // namespace
}  // namespace talverine::report
