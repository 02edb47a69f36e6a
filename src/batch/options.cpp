/*
 * Turns the arguments of a batch run into BatchOptions, and those options into the settings of a
 * run context. Parser reads from left to right, taking an option's value from behind an equals
 * sign or from the next argument, and stops at the first problem. Defaults and rules that depend
 * on several options are settled only after the last argument, so the order of the options does
 * not matter to them. The caller gets either options or a one-line problem, never both.
 */
#include "batch/options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace talverine::batch {

namespace {

// The same table serves the lookup and the list of words in the error message, so the two cannot
// drift apart.
template <typename Value>
struct Choice {
    std::string_view name;
    Value value;
};

constexpr std::array<Choice<std::pair<std::int16_t, bool>>, 4> kEventChoices = {{
    {"all-birthdays", {run::kBirthdays, false}},
    {"living-birthdays", {run::kBirthdays, true}},
    {"all-marriages", {run::kMarriages, false}},
    {"living-marriages", {run::kMarriages, true}},
}};

constexpr std::array<Choice<std::int16_t>, 3> kIdentifierChoices = {{
    {"rin", run::kShowRin},
    {"id", run::kShowIdNumber},
    {"none", run::kShowNothing},
}};

constexpr std::array<Choice<OutputForm>, 7> kFormChoices = {{
    {"plain", OutputForm::Plain},
    {"comma-quote", OutputForm::CommaQuote},
    {"calendar", OutputForm::Calendar},
    {"printer", OutputForm::Printer},
    {"printer-compressed", OutputForm::PrinterCompressed},
    {"ics", OutputForm::Ics},
    {"pdf", OutputForm::Pdf},
}};

// The comparison is exact, case included: PDF is not pdf. A word not in the table gives nothing,
// and the caller reports it.
template <typename Value, std::size_t N>
std::optional<Value> choose(const std::array<Choice<Value>, N>& choices, std::string_view name) {
    for (const auto& choice : choices)
        if (choice.name == name) return choice.value;
    return std::nullopt;
}

template <typename Value, std::size_t N>
std::string choiceList(const std::array<Choice<Value>, N>& choices) {
    std::string list;
    for (const auto& choice : choices) {
        if (!list.empty()) list += ", ";
        list += choice.name;
    }
    return list;
}

// The number has to fill the whole text: from_chars stops at the first character that does not
// fit, so 12a leaves end short and is refused. So are an empty text, a leading plus or blank, and
// a number too big for long. A minus sign does parse, and is left to the range check.
std::optional<long> wholeNumber(std::string_view text, long lowest, long highest) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// Reads the arguments one by one; the first problem found is kept.
class Parser {
public:
    explicit Parser(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    ParsedOptions parse() {
        // Kept apart from dataDirectory so that an empty argument also counts as the one directory
        // allowed.
        bool directoryGiven = false;
        bool onlyOperands = false;
        // The loop head has no step because option() may move next_ past a value as well. A
        // problem set in the body ends the loop, which keeps the first message from being
        // overwritten.
        for (next_ = 0; next_ < arguments_.size() && problem_.empty();) {
            const std::string_view argument = arguments_[next_++];
            if (onlyOperands || !argument.starts_with("--")) {
                if (directoryGiven) {
                    problem_ = "give one data directory only (\"" + std::string(argument) + "\" is one too many)";
                    break;
                }
                options_.dataDirectory = argument;
                directoryGiven = true;
            } else if (argument == "--") {
                // From here on even a name that starts with two dashes is taken as the data
                // directory.
                onlyOperands = true;
            } else {
                option(argument);
            }
        }
        if (problem_.empty() && !directoryGiven)
            problem_ = "give the GEDCOM file or the data directory of the PAF database";
        // A reminder is for the people still here, unless the events say
        // otherwise.
        if (options_.withinDays && !eventsGiven_) options_.livingOnly = true;
        if (problem_.empty()) checkCombinations();
        if (!problem_.empty()) return {std::nullopt, problem_};
        return {options_, {}};
    }

private:
    void option(std::string_view argument) {
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        // Only the first equals sign splits: --output=a=b.txt gives the name --output and the
        // value a=b.txt.
        if (const auto equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        // Gives true even when it refuses a value, as for --index=no: the problem it leaves makes
        // parse() drop all the options, so the setting no longer matters.
        const auto flag = [&] {
            if (inlineValue) problem_ = std::string(name) + " takes no value";
            return true;
        };
        // An inline value counts even when it is empty, so --output= does not take the next
        // argument. Without one, the next argument is used up as the value whatever it looks like,
        // even with two dashes in front.
        const auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue) return inlineValue;
            if (next_ < arguments_.size()) return arguments_[next_++];
            problem_ = std::string(name) + " needs a value";
            return std::nullopt;
        };

        if (name == "--married-names") {
            options_.marriedNames = flag();
        } else if (name == "--divorce-marks") {
            options_.divorceMarks = flag();
        } else if (name == "--index") {
            options_.index = flag();
        } else if (name == "--no-spouses") {
            options_.spouses = !flag();
        } else if (name == "--events") {
            if (const auto text = value()) {
                if (const auto events = choose(kEventChoices, *text)) {
                    // Needed because livingOnly is false both for all-birthdays and when --events
                    // is left out, and --within may change it only in the second case.
                    eventsGiven_ = true;
                    options_.eventKind = events->first;
                    options_.livingOnly = events->second;
                } else {
                    badChoice(name, *text, choiceList(kEventChoices));
                }
            }
        } else if (name == "--identifier") {
            if (const auto text = value()) {
                if (const auto identifier = choose(kIdentifierChoices, *text))
                    options_.identifier = *identifier;
                else
                    badChoice(name, *text, choiceList(kIdentifierChoices));
            }
        } else if (name == "--format") {
            if (const auto text = value()) {
                if (const auto form = choose(kFormChoices, *text))
                    options_.form = *form;
                else
                    badChoice(name, *text, choiceList(kFormChoices));
            }
        } else if (name == "--before" || name == "--after") {
            if (const auto text = value()) {
                // The menus take four digits.
                if (const auto year = number(name, *text, 0, 9999, "a year from 0 to 9999"))
                    (name == "--before" ? options_.before : options_.after) = static_cast<std::int16_t>(*year);
            }
        } else if (name == "--margin") {
            if (const auto text = value()) {
                if (const auto margin = number(name, *text, 0, 99, "a number of characters from 0 to 99"))
                    options_.margin = static_cast<std::int16_t>(*margin);
            }
        } else if (name == "--within") {
            if (const auto text = value()) {
                if (const auto days = number(name, *text, 1, 366, "a number of days from 1 to 366"))
                    options_.withinDays = static_cast<int>(*days);
            }
        } else if (name == "--year") {
            if (const auto text = value()) {
                // The weeks are those of the Gregorian calendar.
                if (const auto year = number(name, *text, 1583, 9999, "a year from 1583 to 9999"))
                    options_.year = static_cast<int>(*year);
            }
        } else if (name == "--ancestors-of" || name == "--descendants-of") {
            // The scope doubles as the mark that a starting person was already given, so the same
            // option twice is refused too.
            if (options_.scope != run::kWholeDatabase) {
                problem_ = "give only one of --ancestors-of and --descendants-of";
            } else if (const auto text = value()) {
                if (const auto rin = number(name, *text, 1, 32767, "a RIN from 1 to 32767")) {
                    options_.scope = name == "--ancestors-of" ? run::kAncestorsOnly : run::kDescendantsOnly;
                    options_.startingRin = static_cast<std::int32_t>(*rin);
                }
            }
        } else if (name == "--encoding") {
            if (const auto text = value()) {
                // Writing pc stores false, which differs from leaving utf8 empty:
                // checkCombinations() refuses an explicit pc for ics but lets the default through.
                if (*text == "utf-8" || *text == "pc")
                    options_.utf8 = *text == "utf-8";
                else
                    badChoice(name, *text, "pc, utf-8");
            }
        } else if (name == "--output") {
            if (const auto text = value()) {
                // An empty name cannot be let through, because an empty output stands for standard
                // output.
                if (text->empty()) {
                    problem_ = "--output needs a file name, or - for standard output";
                } else {
                    // A dash is stored as the empty string, the same as without --output. Only
                    // outputGiven tells the two apart, and the rule for pdf relies on it.
                    options_.output = *text == "-" ? std::string() : std::string(*text);
                    options_.outputGiven = true;
                }
            }
        } else {
            problem_ = "unknown option " + std::string(name);
        }
    }

    // On failure problem_ is set and nothing comes back, so callers store only a number within
    // range. Their ranges also fit the fields they cast to, such as 9999 in 16 bits; a wider range
    // needs a look at the field.
    std::optional<long> number(std::string_view name, std::string_view text, long lowest, long highest,
                               std::string_view wanted) {
        const auto parsed = wholeNumber(text, lowest, highest);
        if (!parsed) problem_ = std::string(name) + " wants " + std::string(wanted) + ", not \"" + std::string(text) + "\"";
        return parsed;
    }

    void badChoice(std::string_view name, std::string_view text, const std::string& choices) {
        problem_ = std::string(name) + " takes one of " + choices + ", not \"" + std::string(text) + "\"";
    }

    // What the menus would never offer together.
    void checkCombinations() {
        // The first rule broken gives the message. An empty utf8 equals neither true nor false, so
        // without --encoding the encoding rules all pass. In the last rule equal years are fine:
        // --before 1900 --after 1900 leaves the year 1900, while --before 1899 --after 1900 is
        // refused.
        if (options_.identifier == run::kShowIdNumber && options_.eventKind != run::kBirthdays)
            problem_ = "--identifier id is for birthdays: marriages have no ID numbers";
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
        else if (options_.before && options_.after && *options_.before < *options_.after)
            problem_ = "--before " + std::to_string(*options_.before) + " is earlier than --after " +
                       std::to_string(*options_.after) + ", so no event could be listed";
    }

    // A view only: the caller's array and texts have to last until parse() returns. The options
    // copy what they keep into strings of their own.
    std::span<const std::string_view> arguments_;
    std::size_t next_ = 0;
    BatchOptions options_;
    bool eventsGiven_ = false;
    std::string problem_;
};

}  // namespace

bool isBatchCommandLine(std::span<const std::string_view> arguments) {
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) return false;
    return std::any_of(arguments.begin(), arguments.end(), [](std::string_view a) { return a.starts_with("--"); });
}

ParsedOptions parseBatchOptions(std::span<const std::string_view> arguments) { return Parser(arguments).parse(); }

bool isPrinterForm(OutputForm form) { return form == OutputForm::Printer || form == OutputForm::PrinterCompressed; }

// The two years and the margin are set only when given, so otherwise the context keeps its start
// values. Output, encoding, starting RIN, --within, --year and the data directory are not passed
// on here; whoever needs them reads BatchOptions.
void applyOptions(const BatchOptions& options, run::RunContext& context) {
    using run::asBoolean;
    context.EventKind = options.eventKind;
    context.LivingOnly = asBoolean(options.livingOnly);
    if (options.before) context.OnlyBefore = *options.before;
    if (options.after) context.OnlyAfter = *options.after;
    context.MarriedNames = asBoolean(options.marriedNames);
    context.ShowDivorced = asBoolean(options.divorceMarks);
    context.CreateIndex = asBoolean(options.index);
    context.Identifier = options.identifier;
    context.Scope = options.scope;
    context.SpousesIncluded = asBoolean(options.spouses);
    if (options.margin) context.LeftMargin = *options.margin;
    switch (options.form) {
        case OutputForm::Plain: context.PrintOption = run::kToAsciiFile; break;
        case OutputForm::CommaQuote: context.PrintOption = run::kToCommaQuoteFile; break;
        case OutputForm::Calendar: context.PrintOption = run::kToCalendarFile; break;
        case OutputForm::Printer:
            context.PrintOption = run::kToPrinter;
            // The two printer forms share a print option and differ only in this field; the other
            // forms leave it as it was.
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
