// The titles of an iCalendar file as calendar programs show them: each
// series expanded over the years by libical, its overridden instances in
// their places.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/batch_harness.hpp"
#include "support/ics_expansion.hpp"
#include "support/paf_fixture.hpp"

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;

// Today is 5 March 2026. A 29 February birth, a couple of one surname, and
// someone who died.
void writeFamily(const fs::path& folder) {
    PafFixture db;
    db.person("Leap", "Living").male().born(1948, 2, 29);
    // Only the day, month and year matter to the tests: Ann is 80 in 2026, Leap in 2028, and Bob,
    // at 76 to 78, reaches no usual milestone in the three years asked for.
    auto ann = db.person("Ann", "Living").female().born(1946, 3, 10);
    auto bob = db.person("Bob", "Living").male().born(1950, 1, 1);
    db.person("Carl", "Gone").male().born(1920, 8, 3).died(1999, 5, 5);
    db.marriage(bob, ann).on(1976, 6, 12);
    db.write(folder);
}

class CalendarTitles : public ::testing::Test {
protected:
    // The folder's own name ends the calendar's title, so renaming DATA here changes the NAME line
    // the first test looks for.
    void SetUp() override { writeFamily(fake_.driveC() / "PAF" / "DATA"); }

    // The calendar the options make.
    std::string calendar(std::vector<std::string_view> arguments) {
        const std::string target = (fake_.driveC() / "family.ics").string();
        // The added views point into target, which therefore has to live until runBatch returns. A
        // test gives only its own options and leaves the form and the output file to this call.
        arguments.insert(arguments.end(), {"--format", "ics", "--output", target});
        const batch::BatchResult result = runBatch(fake_, arguments);
        // An EXPECT, because the ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_EQ(result.status, batch::exit_status::Done) << result.problem;
        return readFile(target);
    }

    FakePlatform fake_;
};

// What a calendar program shows each day: "2026-02-28 Leap LIVING turns 78".
std::set<std::string> shown(const std::vector<Occurrence>& occurrences) {
    // A set forgets repeats: two instances with the same day and title would become one. The tests
    // therefore count instances and UIDs from the occurrences themselves.
    std::set<std::string> days;
    // "2026-02-28 " takes 11 characters and the closing zero, so 16 is enough for years of four
    // digits.
    char date[16];
    for (const Occurrence& o : occurrences) {
        std::snprintf(date, sizeof date, "%04d-%02d-%02d ", o.year, o.month, o.day);
        days.insert(date + o.summary);
    }
    return days;
}

TEST_F(CalendarTitles, EachSeriesTellsItsNumberInTheTitledYearsAndItsYearAfterThem) {
    // Three years from 2026 give numbered titles in 2026, 2027 and 2028. From 2029 on the series
    // goes back to its plain title with the year of the event.
    const std::string text =
        calendar({"--events", "all-birthdays,living-marriages,deaths", "--years", "3", "--alarm", "7"});
    // iCalendar text escapes a comma with a backslash. The line ends on both sides make sure this
    // is the whole line and not a part of a longer one.
    EXPECT_NE(text.find("\r\nNAME:Birthdays\\, living marriages and deaths - DATA\r\n"), std::string::npos);
    // Both years count, so the expansion covers four: the three with numbers and one after them.
    const std::vector<Occurrence> occurrences = expandIcs(text, 2026, 2029);
    const std::set<std::string> days = shown(occurrences);
    // Each number is the year shown less the year of the event: 2026 - 1948 = 78 and 2026 - 1999 =
    // 27. In a year without 29 February, Leap's birthday falls on the 28th.
    for (const char* day : {
             "2026-02-28 Leap LIVING turns 78", "2027-02-28 Leap LIVING turns 79", "2028-02-29 Leap LIVING turns 80",
             "2029-02-28 Leap LIVING, born 1948",
             "2026-03-10 Ann LIVING turns 80",
             // Among other kinds, a wedding and a death show their signs.
             "2026-06-12 \u26AD Bob and Ann LIVING, 50 years", "2028-06-12 \u26AD Bob and Ann LIVING, 52 years",
             "2029-06-12 \u26AD Bob and Ann LIVING, married 1976",
             "2026-08-03 Carl GONE would have been 106", "2029-08-03 Carl GONE, born 1920",
             "2026-05-05 \u271D Carl GONE died 27 years ago", "2029-05-05 \u271D Carl GONE, died 1999",
         })
        EXPECT_TRUE(days.contains(day)) << day;
    // Six series, one instance of each a year, each with its alarm.
    std::map<std::pair<std::string, int>, int> perYear;
    // Six comes from four births, one marriage and one death. Bob has no title in the list above
    // but is counted here.
    std::set<std::string> series;
    for (const Occurrence& o : occurrences) {
        ++perYear[{o.uid, o.year}];
        series.insert(o.uid);
        EXPECT_EQ(o.alarmTriggers, std::vector<std::string>{"-P7D"}) << o.summary;
    }
    EXPECT_EQ(series.size(), 6u);
    // 24 different pairs of UID and year, with the count of 1 checked below, rule out both a
    // missing year and an overridden instance shown beside the one it replaces.
    EXPECT_EQ(perYear.size(), 6u * 4);
    for (const auto& [uidYear, count] : perYear) EXPECT_EQ(count, 1) << uidYear.first << " " << uidYear.second;

    // A year later the same series come back under the same UIDs.
    fake_.clock.set({2027, 3, 5, 9, 0, 0});
    std::set<std::string> later;
    // Without --years or --alarm the titles and alarms may differ from the first calendar, so only
    // the UIDs are compared.
    for (const Occurrence& o : expandIcs(calendar({"--events", "all-birthdays,living-marriages,deaths"}), 2027, 2028))
        later.insert(o.uid);
    EXPECT_EQ(later, series);
}

TEST_F(CalendarTitles, MilestonesAreEventsOfTheirOwnOnlyInTheirYears) {
    // The expansion runs far beyond the three years on both sides, so a milestone that repeated or
    // fell outside them would show up as an extra title.
    const std::vector<Occurrence> occurrences =
        expandIcs(calendar({"--events", "all-birthdays,all-marriages,deaths", "--years", "3", "--milestones"}), 2000,
                  2100);
    // Past 100 every birthday is a milestone, hence Carl's 106, 107 and 108. His death is 27, 28
    // and 29 years back in these years, none of them a usual number, so it is absent.
    EXPECT_EQ(shown(occurrences), (std::set<std::string>{
                                      "2026-03-10 Ann LIVING turns 80",
                                      "2028-02-29 Leap LIVING turns 80",
                                      "2026-06-12 \u26AD Bob and Ann LIVING, 50 years",
                                      "2026-08-03 Carl GONE would have been 106",
                                      "2027-08-03 Carl GONE would have been 107",
                                      "2028-08-03 Carl GONE would have been 108",
                                  }));
    std::set<std::string> uids;
    for (const Occurrence& o : occurrences) uids.insert(o.uid);
    // As many UIDs as occurrences means no event repeats, unlike the yearly series of the test
    // above.
    EXPECT_EQ(uids.size(), occurrences.size());

    // A list replaces the usual numbers: 28 is not one of them, and 1999 + 28 gives 2027 as the
    // one year. With a single kind of event the title carries no sign.
    const std::vector<Occurrence> chosen =
        expandIcs(calendar({"--events", "deaths", "--years", "3", "--milestones", "28"}), 2000, 2100);
    EXPECT_EQ(shown(chosen), (std::set<std::string>{"2027-05-05 Carl GONE died 28 years ago"}));
}

}  // namespace
}  // namespace talverine::testing
