// What each option of the table sets, and what it takes.

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "batch/option_table.hpp"
#include "batch/options.hpp"
#include "kin/kin.hpp"

namespace talverine::batch::setting {

namespace {

template <typename Value>
struct Choice {
    // The text must match this exactly, including letter case.
    std::string_view name;
    Value value;
};

// Deaths share the birthday kind and differ from it in the third member, so telling two choices
// apart takes both the kind and that flag.
constexpr std::array<Choice<EventKindChoice>, 5> kEventChoices = {{
    {"all-birthdays", {run::kBirthdays, false}},
    {"living-birthdays", {run::kBirthdays, true}},
    {"all-marriages", {run::kMarriages, false}},
    {"living-marriages", {run::kMarriages, true}},
    {"deaths", {run::kBirthdays, false, true}},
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

constexpr std::array<Choice<bool>, 2> kEncodingChoices = {{
    {"pc", false},
    {"utf-8", true},
}};

// Sets `chosen` to the value of the choice named `text`.
template <typename Value, std::size_t N>
std::string choose(const std::array<Choice<Value>, N>& choices, std::string_view text, auto&& chosen) {
    // As in the other setters, an empty string means success. The callback runs only on a match,
    // so a refused word changes nothing through it.
    for (const auto& choice : choices) {
        if (choice.name != text) continue;
        chosen(choice.value);
        return {};
    }
    std::string problem = "takes one of ";
    for (const auto& choice : choices) {
        // Comparing addresses finds the first entry, which gets no comma before it. For the
        // identifier table and the text "name" the message reads: takes one of rin, id, none, not
        // "name".
        if (&choice != &choices.front()) problem += ", ";
        problem += choice.name;
    }
    return problem + ", not \"" + std::string(text) + "\"";
}

// Sets `number` to the whole number `text` when it is from lowest to
// highest.
template <typename Number>
std::string wholeNumber(std::string_view text, long lowest, long highest, std::string_view wanted, Number& number) {
    // Parsing into a long lets the range be tested before the value is narrowed; lowest to highest
    // must therefore fit in Number.
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty text and one too large for a long both come back as an error. The end test refuses
    // trailing characters, as in "12x", and a leading blank or plus sign is refused too.
    if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
        return "wants " + std::string(wanted) + ", not \"" + std::string(text) + "\"";
    number = static_cast<Number>(value);
    return {};
}

template <typename Number>
std::string wholeNumber(std::string_view text, long lowest, long highest, std::string_view wanted,
                        std::optional<Number>& number) {
    // A plain value is filled first, so on a problem the optional keeps what it held, including
    // nothing at all.
    Number value{};
    std::string problem = wholeNumber(text, lowest, highest, wanted, value);
    if (problem.empty()) number = value;
    return problem;
}

// A RIN, or for a GEDCOM tree the ID or cross-reference its own program
// shows, found once the database is open.
std::string startingIndividual(BatchOptions& options, std::string_view text, std::int16_t scope) {
    // Only digits count as a number here. "40000" is therefore refused as a RIN out of range,
    // while "I12" and even "-5" are kept as names to look up later.
    const bool number = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    if (!number && !text.empty()) {
        options.startingPerson = std::string(text);
        options.scope = scope;
        return {};
    }
    // An empty text also comes this way, so that it gets the range message instead of being stored
    // as a name.
    std::string problem = wholeNumber(text, 1, 32767, "a RIN from 1 to 32767", options.startingRin);
    // The scope changes only once the value is accepted. Ancestors and descendants share this one
    // field, so the later of the two options decides it.
    if (problem.empty()) options.scope = scope;
    return problem;
}

}  // namespace

// Kinds separated by commas; one kind of event may not come twice, as
// all-birthdays and living-birthdays would.
std::string events(BatchOptions& options, std::string_view value) {
    // Giving the option again replaces the earlier list instead of adding to it. After a problem
    // the list holds the kinds accepted before the bad one.
    options.events.clear();
    for (std::string_view rest = value;;) {
        const std::size_t comma = rest.find(',');
        // Without a comma the length is npos and substr takes all that is left. A trailing comma
        // leaves an empty name, which choose refuses.
        const std::string_view name = rest.substr(0, comma);
        EventKindChoice chosen;
        if (std::string problem = choose(kEventChoices, name, [&](const EventKindChoice& choice) { chosen = choice; });
            !problem.empty())
            return problem;
        const bool sameKind = std::any_of(options.events.begin(), options.events.end(), [&](const EventKindChoice& given) {
            // With "all-birthdays,living-birthdays" both members agree, so the second is refused.
            // "all-birthdays,deaths" passes, because the deaths flag differs though the kind is
            // the same.
            return given.eventKind == chosen.eventKind && given.deaths == chosen.deaths;
        });
        if (sameKind) return "names one kind of event twice (\"" + std::string(value) + "\")";
        options.events.push_back(chosen);
        if (comma == std::string_view::npos) return {};
        // The comma goes too, so the next round starts at the following name.
        rest.remove_prefix(comma + 1);
    }
}

// The menus take four digits.
std::string before(BatchOptions& options, std::string_view value) {
    return wholeNumber(value, 0, 9999, "a year from 0 to 9999", options.before);
}

std::string after(BatchOptions& options, std::string_view value) {
    return wholeNumber(value, 0, 9999, "a year from 0 to 9999", options.after);
}

// Options that are plain switches ignore the value passed to them and cannot fail; they take the
// parameter to have the same signature as the other setters.
std::string marriedNames(BatchOptions& options, std::string_view) {
    options.marriedNames = true;
    return {};
}

std::string divorceMarks(BatchOptions& options, std::string_view) {
    options.divorceMarks = true;
    return {};
}

std::string index(BatchOptions& options, std::string_view) {
    options.index = true;
    return {};
}

std::string identifier(BatchOptions& options, std::string_view value) {
    return choose(kIdentifierChoices, value, [&](std::int16_t identifier) { options.identifier = identifier; });
}

std::string ancestorsOf(BatchOptions& options, std::string_view value) {
    return startingIndividual(options, value, run::kAncestorsOnly);
}

std::string descendantsOf(BatchOptions& options, std::string_view value) {
    return startingIndividual(options, value, run::kDescendantsOnly);
}

std::string approximate(BatchOptions& options, std::string_view) {
    options.approximate = true;
    return {};
}

std::string noSpouses(BatchOptions& options, std::string_view) {
    // This switch turns a setting off, unlike the ones that set a flag to true.
    options.spouses = false;
    return {};
}

std::string kinOf(BatchOptions& options, std::string_view value) {
    // Only emptiness is tested here; whether the text is a RIN or a name, and whether it finds
    // anyone, is settled by findKinOf.
    if (value.empty()) return "needs a RIN, an ID number or a cross-reference";
    options.kinOf = value;
    return {};
}

std::string degree(BatchOptions& options, std::string_view value) {
    // The limit and the wording come from the same constant, so changing it keeps the check and
    // the message in step.
    return wholeNumber(value, 1, kin::kHighestDegree, "a degree from 1 to " + std::to_string(kin::kHighestDegree),
                       options.degree);
}

std::string noInLaws(BatchOptions& options, std::string_view) {
    options.inLaws = false;
    return {};
}

std::string margin(BatchOptions& options, std::string_view value) {
    return wholeNumber(value, 0, 99, "a number of characters from 0 to 99", options.margin);
}

std::string format(BatchOptions& options, std::string_view value) {
    return choose(kFormChoices, value, [&](OutputForm form) { options.form = form; });
}

// The weeks are those of the Gregorian calendar.
std::string year(BatchOptions& options, std::string_view value) {
    return wholeNumber(value, 1583, 9999, "a year from 1583 to 9999", options.year);
}

std::string output(BatchOptions& options, std::string_view value) {
    if (value.empty()) return "needs a file name, or - for standard output";
    // "-" is stored as an empty name; outputGiven then still tells standard output asked for by
    // name from the option left out.
    options.output = value == "-" ? std::string() : std::string(value);
    options.outputGiven = true;
    return {};
}

std::string encoding(BatchOptions& options, std::string_view value) {
    return choose(kEncodingChoices, value, [&](bool utf8) { options.utf8 = utf8; });
}

std::string years(BatchOptions& options, std::string_view value) {
    return wholeNumber(value, 1, 100, "a number of years from 1 to 100", options.titledYears);
}

std::string alarm(BatchOptions& options, std::string_view value) {
    return wholeNumber(value, 0, 366, "a number of days from 0 to 366", options.alarmDays);
}

// Without a value, the usual round numbers; else the numbers given.
std::string milestones(BatchOptions& options, std::string_view value) {
    // The numbers are gathered apart and moved over at the end, so a bad one leaves the earlier
    // milestones untouched. An empty value skips the loop and stores the default-made object.
    report::Milestones kept;
    for (std::string_view rest = value; !rest.empty();) {
        const std::size_t comma = rest.find(',');
        int number = 0;
        if (std::string problem = wholeNumber(rest.substr(0, comma), 1, 999, "numbers from 1 to 999 separated by commas", number);
            !problem.empty())
            return problem;
        // Numbers stay in the order given, and repeated ones are not dropped.
        kept.numbers.push_back(number);
        // For "18,21" the first round keeps 18 and leaves "21"; the second finds no comma, keeps
        // 21 and empties rest, which ends the loop.
        rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
        // After "18," nothing is left, and the loop would end as if the list were whole, so the
        // trailing comma is caught here. An empty piece in the middle, as in "18,,21", is already
        // refused by wholeNumber.
        if (comma != std::string_view::npos && rest.empty()) return "wants numbers from 1 to 999 separated by commas, not \"" + std::string(value) + "\"";
    }
    options.milestones = std::move(kept);
    return {};
}

std::string within(BatchOptions& options, std::string_view value) {
    return wholeNumber(value, 1, 366, "a number of days from 1 to 366", options.withinDays);
}

}  // namespace talverine::batch::setting
