#pragma once
// The command line of a batch run: one report, chosen by options instead of
// the menus, written where the options say.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "run/run_context.hpp"

namespace talverine::batch {

enum class OutputForm { Plain, CommaQuote, Calendar, Printer, PrinterCompressed, Ics, Pdf };

struct BatchOptions {
    std::int16_t eventKind = run::kBirthdays;
    // Nothing: the living only for a reminder (--within), else everyone.
    std::optional<bool> livingOnly;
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
    std::string dataDirectory;  // as given, UTF-8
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

bool isPrinterForm(OutputForm form);

}  // namespace talverine::batch
