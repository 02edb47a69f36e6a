/*
 * Turns the arguments of a batch run into options, or into one line saying what is wrong, and sets
 * a run's context from such options. The parser looks each option up in the constant table and
 * lets the row's setter store the value. Combinations are judged only after the last argument,
 * since an option may depend on one that stands later. Applying the options checks nothing again,
 * so they should come from a parse that found no problem.
 */
#include "batch/options.hpp"

#include <algorithm>
#include <vector>

#include "batch/option_table.hpp"

namespace talverine::batch {

namespace {

// Reads the arguments one by one; the first problem found is kept.
class Parser {
public:
    explicit Parser(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    ParsedOptions parse() {
        bool directoryGiven = false;
        bool onlyOperands = false;
        // The loop header advances nothing, since option() may move next_ past a value as well.
        // Testing problem_ on each turn ends the reading at the first problem, so a later one
        // cannot replace it.
        for (next_ = 0; next_ < arguments_.size() && problem_.empty();) {
            const std::string_view argument = arguments_[next_++];
            // A single dash makes no option: "-x" is taken as the data directory, and after a "--"
            // so is "--x".
            if (onlyOperands || !argument.starts_with("--")) {
                if (directoryGiven) {
                    problem_ = "give one data directory only (\"" + std::string(argument) + "\" is one too many)";
                    break;
                }
                options_.dataDirectory = argument;
                // Kept apart from the text itself, so that an empty argument also counts as a
                // directory given.
                directoryGiven = true;
            } else if (argument == "--") {
                onlyOperands = true;
            } else {
                option(argument);
            }
        }
        if (problem_.empty() && !directoryGiven)
            problem_ = "give the GEDCOM file or the data directory of the PAF database";
        if (problem_.empty()) checkCombinations();
        if (!problem_.empty()) return {std::nullopt, problem_};
        return {options_, {}};
    }

private:
    // Splits at the first equals sign, so --output=a=b has the name --output and the value a=b. On
    // return next_ stands behind whatever the option used up.
    void option(std::string_view argument) {
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        if (const auto equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            // Nothing after the sign is still a value: --index= is refused as a flag with a value,
            // and --output= hands its setter an empty text instead of taking the next argument.
            inlineValue = argument.substr(equals + 1);
        }
        const auto row = std::find_if(kBatchOptions.begin(), kBatchOptions.end(),
                                      [&](const OptionRow& candidate) { return candidate.name == name; });
        if (row == kBatchOptions.end()) {
            problem_ = "unknown option " + std::string(name);
            return;
        }
        if (!row->group.empty()) {
            // In --ancestors-of 5 --descendants-of 7 the second option finds the shared group
            // already noted and is refused, as a repeated --ancestors-of would be. An option
            // without a group may be repeated; its setter then runs again.
            if (std::find(groupsGiven_.begin(), groupsGiven_.end(), row->group) != groupsGiven_.end()) {
                problem_ = "give only one of " + groupNames(row->group);
                return;
            }
            groupsGiven_.push_back(row->group);
        }
        std::string_view value;
        if (row->argument.empty()) {
            if (inlineValue) {
                problem_ = std::string(name) + " takes no value";
                return;
            }
        } else if (inlineValue) {
            // Goes to the setter as written, even for an option whose value may be left out; the
            // test for digits and commas applies only to a separate argument.
            value = *inlineValue;
        } else if (row->argument.starts_with('[')) {
            // A value that may be left out is numbers and commas: anything
            // else that follows is the next argument.
            if (next_ < arguments_.size() && !arguments_[next_].empty() &&
                arguments_[next_].find_first_not_of("0123456789,") == std::string_view::npos)
                value = arguments_[next_++];
        } else if (next_ < arguments_.size()) {
            // Taken whatever it looks like, so that a value may begin with a dash, as in --output
            // -.
            value = arguments_[next_++];
        } else {
            problem_ = std::string(name) + " needs a value";
            return;
        }
        if (std::string problem = row->set(options_, value); !problem.empty())
            problem_ = std::string(name) + " " + problem;
    }

    // "--ancestors-of and --descendants-of"
    static std::string groupNames(std::string_view group) {
        // Gathered from the table, so a row added to a group appears in the message without a
        // change here.
        std::string names;
        for (const OptionRow& row : kBatchOptions) {
            if (row.group != group) continue;
            if (!names.empty()) names += " and ";
            names += row.name;
        }
        return names;
    }

    // What the menus would never offer together.
    void checkCombinations() {
        // Asking chosenEvents() judges the default kind like a given one. The tests below form one
        // chain, so of several conflicts only the first in this order is reported.
        const std::vector<EventKindChoice> events = options_.chosenEvents();
        const bool marriages = std::any_of(events.begin(), events.end(),
                                           [](const EventKindChoice& e) { return e.eventKind == run::kMarriages; });
        // An optional setting counts once it is given, whatever its value: alarmDays of 0 still
        // demands --format ics. While utf8 is unset it equals neither true nor false, so the
        // default encoding conflicts with no form. Equal years pass the last test, as --before
        // 1900 --after 1900 leaves that one year.
        if (options_.identifier == run::kShowIdNumber && marriages)
            problem_ = "--identifier id is for birthdays: marriages have no ID numbers";
        else if (events.size() > 1 && !isCalendarForm(options_))
            problem_ = "several kinds of --events are for a reminder (--within), --format ics and --format pdf; "
                       "the other forms list one kind a run";
        else if ((options_.titledYears || options_.alarmDays) && options_.form != OutputForm::Ics)
            problem_ = std::string(options_.titledYears ? "--years" : "--alarm") + " is for --format ics";
        else if (options_.milestones && !isCalendarForm(options_))
            problem_ = "--milestones is for a reminder (--within), --format ics and --format pdf";
        else if (options_.utf8 == true && isPrinterForm(options_.form))
            problem_ = "--encoding utf-8 is not for the printer, which takes the PC character set";
        else if (options_.utf8 == false && options_.form == OutputForm::Ics)
            problem_ = "--encoding pc is not for --format ics: an iCalendar file is always UTF-8";
        else if (options_.utf8.has_value() && options_.form == OutputForm::Pdf)
            problem_ = "--encoding is not for --format pdf: the wall calendar's text is always Unicode";
        else if (options_.form == OutputForm::Pdf && !options_.outputGiven)
            problem_ = "--format pdf needs --output FILE (or --output - for standard output)";
        else if (options_.year && options_.form != OutputForm::Pdf)
            problem_ = "--year is for the wall calendar of --format pdf";
        else if (!options_.spouses && options_.scope != run::kDescendantsOnly)
            problem_ = "--no-spouses goes with --descendants-of";
        else if (options_.degree && options_.kinOf.empty())
            problem_ = "--degree goes with --kin-of";
        else if (!options_.inLaws && options_.kinOf.empty())
            problem_ = "--no-in-laws goes with --kin-of";
        else if (options_.before && options_.after && *options_.before < *options_.after)
            problem_ = "--before " + std::to_string(*options_.before) + " is earlier than --after " +
                       std::to_string(*options_.after) + ", so no event could be listed";
    }

    // Only a view: the caller's arguments must outlive the parser.
    std::span<const std::string_view> arguments_;
    // Index of the first argument not yet read; parse() and option() both advance it.
    std::size_t next_ = 0;
    BatchOptions options_;
    std::vector<std::string_view> groupsGiven_;
    // Empty means that nothing is wrong so far, so every failure has to leave a text here.
    std::string problem_;
};

}  // namespace

bool isBatchCommandLine(std::span<const std::string_view> arguments) {
    // The size is tested first, so that arguments[0] exists. A lone "--" does count as a batch
    // run, which the parser then answers by asking for the data.
    if (arguments.size() == 1 && std::any_of(kStartOptions.begin(), kStartOptions.end(),
                                             [&](const OptionRow& row) { return row.name == arguments[0]; }))
        return false;
    return std::any_of(arguments.begin(), arguments.end(), [](std::string_view a) { return a.starts_with("--"); });
}

// Each command line needs a new Parser, because parse() resets next_ but not the options, the
// groups or the problem.
ParsedOptions parseBatchOptions(std::span<const std::string_view> arguments) { return Parser(arguments).parse(); }

bool isPrinterForm(OutputForm form) { return form == OutputForm::Printer || form == OutputForm::PrinterCompressed; }

bool isCalendarForm(const BatchOptions& options) {
    // OutputForm::Calendar is not among these: it is a text form that lists one kind of event a
    // run.
    return options.form == OutputForm::Ics || options.form == OutputForm::Pdf ||
           isReminder(options);
}

bool isReminder(const BatchOptions& options) { return options.withinDays && options.form == OutputForm::Plain; }

// A reminder and the wall calendar are for the people still here, unless
// the events say otherwise.
std::vector<EventKindChoice> BatchOptions::chosenEvents() const {
    if (!events.empty()) return events;
    // Tests withinDays rather than isReminder(), so --within narrows the default to the living in
    // every form.
    const bool forTheLiving = withinDays.has_value() || form == OutputForm::Pdf;
    return {EventKindChoice{run::kBirthdays, forTheLiving}};
}

// The deaths mark is not passed on, so the context alone does not tell such a run from one of
// birthdays.
void applyEventChoice(const EventKindChoice& choice, run::RunContext& context) {
    context.EventKind = choice.eventKind;
    context.LivingOnly = run::asBoolean(choice.livingOnly);
}

void applyOptions(const BatchOptions& options, run::RunContext& context) {
    using run::asBoolean;
    // chosenEvents() never gives an empty list, so front() exists. Only the first kind is set
    // here; each further one needs its own applyEventChoice().
    applyEventChoice(options.chosenEvents().front(), context);
    // A year or margin that was not given leaves the context's start value standing.
    if (options.before) context.OnlyBefore = *options.before;
    if (options.after) context.OnlyAfter = *options.after;
    context.MarriedNames = asBoolean(options.marriedNames);
    context.ShowDivorced = asBoolean(options.divorceMarks);
    context.CreateIndex = asBoolean(options.index);
    context.Identifier = options.identifier;
    // Only the scope is set, not the person it starts from.
    context.Scope = options.scope;
    context.SpousesIncluded = asBoolean(options.spouses);
    if (options.margin) context.LeftMargin = *options.margin;
    switch (options.form) {
        case OutputForm::Plain: context.PrintOption = run::kToAsciiFile; break;
        case OutputForm::CommaQuote: context.PrintOption = run::kToCommaQuoteFile; break;
        case OutputForm::Calendar: context.PrintOption = run::kToCalendarFile; break;
        case OutputForm::Printer:
            context.PrintOption = run::kToPrinter;
            context.Compressed = run::kFalse;
            break;
        case OutputForm::PrinterCompressed:
            context.PrintOption = run::kToPrinter;
            context.Compressed = run::kTrue;
            break;
        // The calendars of today's programs and of the wall are written from
        // the sorted events directly; the print option stays that of a file.
        case OutputForm::Ics:
        case OutputForm::Pdf: context.PrintOption = run::kToAsciiFile; break;
    }
}

}  // namespace talverine::batch
