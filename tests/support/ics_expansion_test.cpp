// expandIcs on small calendars written by hand: what a client shows of a
// series, its exceptions and its overrides.

#include "support/ics_expansion.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace talverine::testing {
namespace {

// Each event is given as its inner lines, the last ending in CRLF, because END:VEVENT is appended
// directly. An empty list makes a valid calendar without events.
std::string calendar(std::initializer_list<std::string> events) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//test//EN\r\n";
    for (const std::string& e : events) text += "BEGIN:VEVENT\r\nDTSTAMP:20270104T120000Z\r\n" + e + "END:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

// "2027-03-10 uid: summary [triggers]", one for each occurrence.
std::vector<std::string> shown(const std::string& text, int from, int to) {
    std::vector<std::string> lines;
    // Lines keep the order expandIcs returns, so comparing them also checks its sorting.
    for (const Occurrence& o : expandIcs(text, from, to)) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", o.year, o.month, o.day);
        std::string line = std::string(date) + " " + o.uid + ": " + o.summary;
        for (const std::string& t : o.alarmTriggers) line += " [" + t + "]";
        lines.push_back(line);
    }
    return lines;
}

// Holds no SUMMARY, so that cases can append their own, with EXDATE or RDATE lines before it. UID
// must stay the first line: one case cuts it off at the first line break to give the same series
// to another person.
const std::string kAnna =
    "UID:anna\r\nDTSTART;VALUE=DATE:19460310\r\nDTEND;VALUE=DATE:19460311\r\nRRULE:FREQ=YEARLY\r\n";

// The override stays on the day it replaces, since RECURRENCE-ID and DTSTART take the same date,
// written as "20280310". The uid must match the master's, or the master's instance shows beside
// it. A moved override needs two dates and is written out in its case.
std::string overriding(const std::string& uid, const std::string& date, const std::string& summary) {
    return "UID:" + uid + "\r\nRECURRENCE-ID;VALUE=DATE:" + date + "\r\nDTSTART;VALUE=DATE:" + date +
           "\r\nSUMMARY:" + summary + "\r\n";
}

// Each calendar shown from 2027 to 2029.
TEST(IcsExpansion, SeriesExceptionsAndOverrides) {
    struct Case {
        std::string name;
        std::string text;
        // Compared as a whole, so a missing, extra or misplaced line fails the case.
        std::vector<std::string> expected;
    };
    // The expected dates follow from the span. Anna's series starts in 1946, yet just its 10 March
    // of 2027, 2028 and 2029 falls inside. For the leap day, BYMONTHDAY=-1 picks the last day of
    // February, the 28th in 2027 and 2029 and the 29th in 2028, while the plain yearly rule finds
    // a date in 2028 alone. On 2028-01-01 Bert comes before Cora although his UID b sorts after
    // her a, because the summary is compared first. The doubled backslash leaves "\," in the
    // calendar, iCalendar's escape for a comma, which reads back as a plain one.
    const Case cases[] = {
        {"a yearly series from long before the span",
         calendar({kAnna + "SUMMARY:Anna SMITH\\, born 1946\r\n"}),
         {"2027-03-10 anna: Anna SMITH, born 1946", "2028-03-10 anna: Anna SMITH, born 1946",
          "2029-03-10 anna: Anna SMITH, born 1946"}},
        {"an override replaces the instance it names, and only that one",
         calendar({kAnna + "SUMMARY:Anna SMITH\\, born 1946\r\n", overriding("anna", "20280310", "Anna SMITH turns 82")}),
         {"2027-03-10 anna: Anna SMITH, born 1946", "2028-03-10 anna: Anna SMITH turns 82",
          "2029-03-10 anna: Anna SMITH, born 1946"}},
        {"an override whose instance is also an exception still shows, once",
         calendar({kAnna + "EXDATE;VALUE=DATE:20270310,20280310\r\nSUMMARY:Anna SMITH\\, born 1946\r\n",
                   overriding("anna", "20270310", "Anna SMITH turns 81"),
                   overriding("anna", "20280310", "Anna SMITH turns 82")}),
         {"2027-03-10 anna: Anna SMITH turns 81", "2028-03-10 anna: Anna SMITH turns 82",
          "2029-03-10 anna: Anna SMITH, born 1946"}},
        {"an override replaces only the instances of its own UID",
         calendar({kAnna + "SUMMARY:Anna\r\n", "UID:ruth\r\n" + kAnna.substr(kAnna.find('\n') + 1) + "SUMMARY:Ruth\r\n",
                   overriding("ruth", "20270310", "Ruth turns 81")}),
         {"2027-03-10 anna: Anna", "2027-03-10 ruth: Ruth turns 81", "2028-03-10 anna: Anna",
          "2028-03-10 ruth: Ruth", "2029-03-10 anna: Anna", "2029-03-10 ruth: Ruth"}},
        {"an override moved to another day shows on that day",
         calendar({kAnna + "SUMMARY:Anna\r\n",
                   "UID:anna\r\nRECURRENCE-ID;VALUE=DATE:20270310\r\nDTSTART;VALUE=DATE:20270312\r\nSUMMARY:Moved\r\n"}),
         {"2027-03-12 anna: Moved", "2028-03-10 anna: Anna", "2029-03-10 anna: Anna"}},
        {"an exception removes its instance",
         calendar({kAnna + "EXDATE;VALUE=DATE:20280310\r\nSUMMARY:Anna\r\n"}),
         {"2027-03-10 anna: Anna", "2029-03-10 anna: Anna"}},
        {"an extra date adds an instance",
         calendar({kAnna + "RDATE;VALUE=DATE:20280401\r\nSUMMARY:Anna\r\n"}),
         {"2027-03-10 anna: Anna", "2028-03-10 anna: Anna", "2028-04-01 anna: Anna", "2029-03-10 anna: Anna"}},
        {"29 February by the last day of February: the 28th in common years",
         calendar({"UID:leap\r\nDTSTART;VALUE=DATE:19480229\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"
                   "SUMMARY:Leap\r\n"}),
         {"2027-02-28 leap: Leap", "2028-02-29 leap: Leap", "2029-02-28 leap: Leap"}},
        {"29 February by the date alone: only in leap years",
         calendar({"UID:leap\r\nDTSTART;VALUE=DATE:19480229\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Leap\r\n"}),
         {"2028-02-29 leap: Leap"}},
        {"a single event shows in its own year alone",
         calendar({"UID:once\r\nDTSTART;VALUE=DATE:20280612\r\nSUMMARY:Once\r\n"}),
         {"2028-06-12 once: Once"}},
        {"a single event outside the span does not show",
         calendar({"UID:once\r\nDTSTART;VALUE=DATE:20300612\r\nSUMMARY:Once\r\n"}),
         {}},
        {"a series that ends stops",
         calendar({"UID:ends\r\nDTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=YEARLY;COUNT=2\r\nSUMMARY:Ends\r\n"}),
         {"2027-01-01 ends: Ends", "2028-01-01 ends: Ends"}},
        {"one day's occurrences by summary",
         calendar({"UID:b\r\nDTSTART;VALUE=DATE:20280101\r\nSUMMARY:Bert\r\n",
                   "UID:a\r\nDTSTART;VALUE=DATE:20280101\r\nSUMMARY:Cora\r\n",
                   "UID:c\r\nDTSTART;VALUE=DATE:20271231\r\nSUMMARY:Abel\r\n"}),
         {"2027-12-31 c: Abel", "2028-01-01 b: Bert", "2028-01-01 a: Cora"}},
        {"an event of its own, without a calendar around it",
         "BEGIN:VEVENT\r\nUID:bare\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:Bare\r\nEND:VEVENT\r\n",
         {"2027-01-01 bare: Bare"}},
    };
    for (const Case& c : cases) {
        // The cases share one assertion, so a failure needs the name to tell which calendar it
        // came from.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(c.text, 2027, 2029), c.expected);
    }
}

// The master has one alarm and its override two, so an alarm list taken from the wrong event would
// show.
TEST(IcsExpansion, EachOccurrenceKeepsTheAlarmsOfItsOwnEvent) {
    // Nested inside the VEVENT, so it has to come after the event's own properties and before
    // END:VEVENT.
    const std::string alarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-P7D\r\nDESCRIPTION:Anna\r\nEND:VALARM\r\n";
    const std::string text =
        calendar({kAnna + "EXDATE;VALUE=DATE:20270310\r\nSUMMARY:Anna\r\n" + alarm,
                  overriding("anna", "20270310", "Anna SMITH turns 81") +
                      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:PT0S\r\nDESCRIPTION:Anna\r\nEND:VALARM\r\n" + alarm});
    // In 2026 the master's instance shows with its single -P7D. In 2027 the EXDATE removes the
    // master's instance and the override stands there with PT0S and -P7D, in the order they are
    // written. The series goes on in 2028, past the span's end.
    EXPECT_EQ(shown(text, 2026, 2027),
              (std::vector<std::string>{"2026-03-10 anna: Anna [-P7D]", "2027-03-10 anna: Anna SMITH turns 81 [PT0S] [-P7D]"}));
}

TEST(IcsExpansion, TextThatIsNoCalendarIsTold) {
    // Text that cannot be parsed at all throws, while a calendar that merely has no events gives
    // an empty list. Callers can thus tell a broken export from an empty one.
    EXPECT_THROW(expandIcs("", 2026, 2027), std::runtime_error);
    EXPECT_TRUE(expandIcs(calendar({}), 2026, 2027).empty());
}

}  // namespace
}  // namespace talverine::testing
