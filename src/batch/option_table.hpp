#pragma once
// Every option of the command line, one row each: the parser reads the
// rows, --help lists them, and the manual page and the README are checked
// against them. The table is a constant of the header so that the usage
// text is made from it when the program is compiled.

#include <array>
#include <string>
#include <string_view>

namespace talverine::batch {

struct BatchOptions;

// Reads an option's value (empty for a flag) into the options: nothing
// when it is good, else what is wrong with it, to follow the option's name
// ("wants a year from 0 to 9999, not \"x\"").
using OptionSetter = std::string (*)(BatchOptions& options, std::string_view value);

struct OptionRow {
    std::string_view name;
    // The value's name in --help; empty for a flag. In brackets, the value
    // may be left out: the next argument is taken only when it is one.
    std::string_view argument;
    std::string_view help;      // the lines --help shows beside it, '\n' between them
    OptionSetter set = nullptr;
    // The rows of one group may not be given together, nor one of them twice.
    std::string_view group = {};
};

// What each option sets (option_setters.cpp).
namespace setting {
std::string events(BatchOptions& options, std::string_view value);
std::string before(BatchOptions& options, std::string_view value);
std::string after(BatchOptions& options, std::string_view value);
std::string marriedNames(BatchOptions& options, std::string_view value);
std::string divorceMarks(BatchOptions& options, std::string_view value);
std::string index(BatchOptions& options, std::string_view value);
std::string identifier(BatchOptions& options, std::string_view value);
std::string ancestorsOf(BatchOptions& options, std::string_view value);
std::string descendantsOf(BatchOptions& options, std::string_view value);
std::string noSpouses(BatchOptions& options, std::string_view value);
std::string kinOf(BatchOptions& options, std::string_view value);
std::string degree(BatchOptions& options, std::string_view value);
std::string noInLaws(BatchOptions& options, std::string_view value);
std::string margin(BatchOptions& options, std::string_view value);
std::string format(BatchOptions& options, std::string_view value);
std::string year(BatchOptions& options, std::string_view value);
std::string output(BatchOptions& options, std::string_view value);
std::string encoding(BatchOptions& options, std::string_view value);
std::string within(BatchOptions& options, std::string_view value);
std::string approximate(BatchOptions& options, std::string_view value);
std::string years(BatchOptions& options, std::string_view value);
std::string alarm(BatchOptions& options, std::string_view value);
std::string milestones(BatchOptions& options, std::string_view value);
}  // namespace setting

// Answered by the program's start, wherever they stand before a "--".
inline constexpr std::array<OptionRow, 2> kStartOptions = {{
    {"--help", "", "show this text and end"},
    {"--version", "", "show the version and end"},
}};

// Each makes a batch run, in the order --help lists them.
inline constexpr std::array<OptionRow, 23> kBatchOptions = {{
    {"--events", "KIND",
     "all-birthdays (the default), living-birthdays,\n"
     "all-marriages, living-marriages or deaths (the days\n"
     "of death); for a reminder, --format ics or pdf several\n"
     "kinds separated by commas, in one list. A reminder\n"
     "and the wall calendar list the living's birthdays\n"
     "unless given",
     setting::events},
    {"--before", "YEAR", "the latest year of events admitted (default: this year)", setting::before},
    {"--after", "YEAR", "the earliest year of events admitted (default: 100)", setting::after},
    {"--married-names", "", "women under their married surnames", setting::marriedNames},
    {"--divorce-marks", "", "mark the couples that divorced", setting::divorceMarks},
    {"--index", "", "add the name index (plain and printer forms)", setting::index},
    {"--identifier", "WHAT", "rin (the default), id (birthdays only) or none", setting::identifier},
    {"--ancestors-of", "RIN",
     "only that person and his or her ancestors; for a\n"
     "GEDCOM file also the ID or cross-reference",
     setting::ancestorsOf, "starting individual"},
    {"--descendants-of", "RIN", "only that person and his or her descendants", setting::descendantsOf,
     "starting individual"},
    {"--no-spouses", "", "leave the spouses out of a descendants run", setting::noSpouses},
    {"--kin-of", "PERSON",
     "only that person's kin: the relatives within --degree,\n"
     "their spouses and the relatives of the person's\n"
     "spouses, each entry of a reminder or calendar saying\n"
     "how related; PERSON is a RIN, an ID number or a GEDCOM\n"
     "cross-reference",
     setting::kinOf},
    {"--degree", "N",
     "how far --kin-of reaches, 1 to 12: a parent is 1, a\n"
     "sibling 2, a first cousin 4 (the default), a second\n"
     "cousin 6",
     setting::degree},
    {"--no-in-laws", "", "leave spouses and in-laws out of --kin-of", setting::noInLaws},
    {"--margin", "N", "left margin of printed output, 0 to 99 (default 10)", setting::margin},
    {"--format", "FORM",
     "plain (the default), comma-quote, calendar, printer,\n"
     "printer-compressed, ics (iCalendar) or pdf (a wall\n"
     "calendar, which needs --output)",
     setting::format},
    {"--year", "YEAR",
     "the year of the wall calendar (default: this year,\n"
     "or the next one in December)",
     setting::year},
    {"--output", "FILE",
     "where the report goes; - or none: standard output.\n"
     "The printer forms go to the printer unless given.",
     setting::output},
    {"--encoding", "pc|utf-8",
     "the character set of the plain, comma-quote and\n"
     "calendar forms: pc is the bytes of the menus, with\n"
     "lines ended by CR LF; utf-8 ends them by LF. The\n"
     "default is utf-8 to a terminal of a UTF-8 locale,\n"
     "pc to files and pipes",
     setting::encoding},
    {"--within", "DAYS",
     "a reminder: the events whose next anniversary falls\n"
     "within DAYS days from today (today included), with\n"
     "the ages turned; the living only, unless --events\n"
     "is given",
     setting::within},
    {"--approximate", "",
     "reminders and calendars also list the events whose\n"
     "date is only a bound (before, after, between),\n"
     "marked \"about\"",
     setting::approximate},
    {"--years", "N",
     "how many years, this one first, the titles of an\n"
     "iCalendar file give the age or the years married,\n"
     "1 to 100 (default 2); later years name the event's year",
     setting::years},
    {"--alarm", "DAYS",
     "an iCalendar file reminds of each event DAYS days\n"
     "before it, 0 to 366 (0: on the day)",
     setting::alarm},
    {"--milestones", "[LIST]",
     "reminders and calendars keep only round ages (every\n"
     "ten years, 1, 18, 21, 25, 75, 85, 95 and from 100 on)\n"
     "and round wedding anniversaries (1, 5, 10, 20, 25, 30,\n"
     "40, 50, 60, 65, 70, 75); or those of LIST: 50,80,100",
     setting::milestones},
}};

}  // namespace talverine::batch
