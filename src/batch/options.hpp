#pragma once
// The command line of a batch run: one report, chosen by options instead of
// the menus, written where the options say.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/milestones.hpp"
#include "run/run_context.hpp"

namespace talverine::batch {

enum class OutputForm { Plain, CommaQuote, Calendar, Printer, PrinterCompressed, Ics, Pdf };

// One kind of event a run lists: the birthdays or the weddings of everyone
// or of the living, or the days of death of everyone.
struct EventKindChoice {
    std::int16_t eventKind = run::kBirthdays;
    bool livingOnly = false;
    bool deaths = false;  // a birthday run that gathers the days of death
    bool operator==(const EventKindChoice&) const = default;
};

struct BatchOptions {
    // In the order given; nothing given: the birthdays of the living for
    // a reminder and the wall calendar, of everyone for the other forms.
    std::vector<EventKindChoice> events;
    std::optional<std::int16_t> before;  // latest year admitted
    std::optional<std::int16_t> after;   // earliest year admitted
    bool marriedNames = false;
    bool divorceMarks = false;
    bool index = false;
    std::int16_t identifier = run::kShowRin;
    std::int16_t scope = run::kWholeDatabase;
    std::int32_t startingRin = 0;
    std::string startingPerson;  // an ID number or cross-reference, when not a RIN
    bool spouses = true;
    std::string kinOf;            // --kin-of as given; empty without it
    std::optional<int> degree;    // of --kin-of
    bool inLaws = true;           // of --kin-of
    std::optional<std::int16_t> margin;
    OutputForm form = OutputForm::Plain;
    std::string output;  // a host path; empty: standard output
    // --output was given: the printer forms go there too, instead of to
    // the printer (to standard output for -).
    bool outputGiven = false;
    std::optional<int> withinDays;
    std::optional<int> year;  // of the wall calendar
    // The text forms in UTF-8 instead of the PC character set of the files
    // the menus write; nothing: UTF-8 only to a terminal of a UTF-8 locale.
    std::optional<bool> utf8;
    // Reminders and calendars list the events whose date the tree gives
    // only as a bound (before, after, between), marked.
    bool approximate = false;
    // The calendar's titles give the age for this many years, this one
    // first; --years.
    std::optional<int> titledYears;
    std::optional<int> alarmDays;  // days before each calendar event
    std::optional<report::Milestones> milestones;
    std::string dataDirectory;  // as given, UTF-8

    // The kinds of event the run lists, in order: those given, else the one
    // the form lists by default.
    std::vector<EventKindChoice> chosenEvents() const;
};

struct ParsedOptions {
    std::optional<BatchOptions> options;
    std::string problem;  // when options is empty: what is wrong, in one line
};

// True when the arguments ask for a batch run: any of them starts with
// "--" (a DOS path never does), except a lone --help or --version.
bool isBatchCommandLine(std::span<const std::string_view> arguments);

ParsedOptions parseBatchOptions(std::span<const std::string_view> arguments);

// The run options of the menus that the batch options stand for, set in a
// context that holds the start values.
void applyOptions(const BatchOptions& options, run::RunContext& context);

// The run options that stand for one kind of event of the run.
void applyEventChoice(const EventKindChoice& choice, run::RunContext& context);

// The forms that list several kinds of event in one run, and that show
// ages by the calendar: the reminder, iCalendar and the wall calendar.
bool isCalendarForm(const BatchOptions& options);
// A reminder: --within in the plain form.
bool isReminder(const BatchOptions& options);

bool isPrinterForm(OutputForm form);

}  // namespace talverine::batch
