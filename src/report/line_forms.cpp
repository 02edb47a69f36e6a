#include "report/line_forms.hpp"

#include <cstdio>

#include "paf/date.hpp"
#include "platform/ascii.hpp"
#include "shell/run_context.hpp"

namespace talverine::report {

namespace {

constexpr char QuoteChar = '"';
constexpr char CommaChar = ',';
// The name of a spouse that is not recorded.
constexpr std::string_view kUnknown = "Unknown";
constexpr std::string_view kDivorceText = " (div)";

std::string rightAligned(std::int32_t number, int width) {
    std::string digits = std::to_string(number);
    if (digits.size() < static_cast<std::size_t>(width)) digits.insert(0, width - digits.size(), ' ');
    return digits;
}

std::string_view trimmed(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

std::string withoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string_view initial(std::string_view name) { return name.substr(0, 1); }

// The parts of the date text D that the line forms take apart.
struct DateFields {
    std::string text;       // D: "dd Mon yyyy", the day right-aligned
    std::string_view day;   // one or two digits
    std::string_view day2;  // two characters, a one-digit day after a blank
    std::string month;      // the month number
    std::string_view year;

    explicit DateFields(std::int32_t eventKey)
        : text(paf::formatEventDate(eventKey)), month(std::to_string(eventKey / 1000000)) {
        const std::string_view d = text;
        day = trimmed(d.substr(0, 2));
        day2 = d.substr(0, 2);
        year = d.size() > 7 ? d.substr(7, 4) : std::string_view();
    }
    DateFields(const DateFields&) = delete;
    DateFields& operator=(const DateFields&) = delete;

    // "day,month,year," of the comma-quote form.
    std::string commaDate() const {
        std::string out(day);
        ((((out += CommaChar) += month) += CommaChar) += year) += CommaChar;
        return out;
    }
    // "dd/month/current year," of the calendar form.
    std::string calendarDate(int currentYear) const {
        char yearText[16];
        std::snprintf(yearText, sizeof yearText, "%04d", currentYear);
        std::string out(day2);
        ((((out += '/') += month) += '/') += yearText) += CommaChar;
        return out;
    }
};

// Appends a word after a blank, as joinWords does, in place.
void appendWord(std::string& text, std::string_view word) {
    if (word.empty()) return;
    if (!text.empty()) text += ' ';
    text += word;
}

std::string inQuotes(std::string_view text) {
    return QuoteChar + std::string(text) + QuoteChar;
}

std::string fittedSpouse(const std::optional<PersonName>& spouse, const LineOptions& options) {
    if (!spouse) return std::string(kUnknown);
    LineOptions withoutIdentifier = options;
    withoutIdentifier.identifier = shell::kShowNothing;
    return fitName(*spouse, options.nameWidth, withoutIdentifier);
}

std::string spouseIndexName(const std::optional<PersonName>& spouse) {
    return spouse ? indexName(*spouse) : std::string(kUnknown);
}

}  // namespace

ColumnLayout columnLayout(std::int16_t eventKind, std::int16_t identifier) {
    const std::string date = "   Date    ";
    if (eventKind == shell::kBirthdays) {
        switch (identifier) {
            case shell::kShowIdNumber: return {date + " ID Number " + " Name", 57};
            case shell::kShowNothing: return {date + " Name", 68};
            default: return {date + "   RIN" + " Name", 62};
        }
    }
    if (identifier == shell::kShowNothing) return {date + " Names", 68};
    return {date + "  MRIN" + " Names", 62};
}

std::string joinWords(std::string_view a, std::string_view b) {
    if (b.empty()) return std::string(a);
    if (a.empty()) return std::string(b);
    std::string joined(a);
    joined += ' ';
    joined += b;
    return joined;
}

std::string fitName(const PersonName& person, int width, const LineOptions& options) {
    const auto& [g1, g2, g3] = person.given;
    const std::string_view i1 = initial(g1), i2 = initial(g2), i3 = initial(g3);
    std::string s = platform::upperCased(person.surname);
    if (options.marriedNames && !person.marriedSurname.empty())
        s = "(" + s + ") " + platform::upperCased(person.marriedSurname);

    // Ever shorter forms of the name; the first that fits is taken, and the
    // surname alone when none does.
    enum Part { G1, G2, G3, I1, I2, I3, S, T, End };
    const std::string_view parts[] = {g1, g2, g3, i1, i2, i3, s, person.title};
    static constexpr Part kCandidates[][6] = {
        {G1, G2, G3, S, T, End}, {G1, G2, G3, S, End}, {G1, G2, I3, S, End}, {G1, I2, I3, S, End},
        {I1, I2, I3, S, End},    {I1, I2, S, End},     {I1, S, End},
    };
    std::string name;
    bool fits = false;
    for (const auto& candidate : kCandidates) {
        name.clear();
        for (const Part* part = candidate; *part != End; ++part) appendWord(name, parts[*part]);
        fits = name.size() <= static_cast<std::size_t>(width);
        if (fits) break;
    }
    if (!fits) name = s;

    switch (options.identifier) {
        case shell::kShowRin: return rightAligned(person.rin, 5) + " " + name;
        case shell::kShowIdNumber: return person.idNumber + " " + name;
        default: return name;
    }
}

std::string indexName(const PersonName& person) {
    const std::string& surname = person.hasMarriedSurname ? person.marriedSurname : person.surname;
    std::string name = platform::upperCased(surname);
    name += ',';
    for (const auto& given : person.given) appendWord(name, given);
    appendWord(name, person.title);
    if (person.hasMarriedSurname) {
        name += " (";
        name += platform::upperCased(person.surname);
        name += ')';
    }
    return withoutTrailingBlanks(std::move(name));
}

std::string composeReportLine(std::int32_t eventKey, const PersonName& person, const LineOptions& options) {
    const DateFields date(eventKey);
    switch (options.printOption) {
        case shell::kToCommaQuoteFile: {
            std::string identifier;
            if (options.identifier == shell::kShowRin) identifier = std::to_string(person.rin) + CommaChar;
            if (options.identifier == shell::kShowIdNumber) identifier = inQuotes(trimmed(person.idNumber)) + CommaChar;
            return date.commaDate() + identifier + inQuotes(indexName(person));
        }
        case shell::kToCalendarFile:
            return date.calendarDate(options.currentYear) +
                   inQuotes(fitName(person, 100, options) + " (" + std::string(date.year) + ")");
        default: return date.text + " " + fitName(person, options.nameWidth, options);
    }
}

std::string composeReportLine(std::int32_t eventKey, const Couple& couple, const LineOptions& options) {
    const DateFields date(eventKey);
    const std::string names = fittedSpouse(couple.husband, options) + " and " + fittedSpouse(couple.wife, options);
    const bool showMrin = options.identifier == shell::kShowRin;
    switch (options.printOption) {
        case shell::kToCommaQuoteFile:
            return date.commaDate() + (showMrin ? std::to_string(couple.mrin) + CommaChar : std::string()) +
                   inQuotes(names);
        case shell::kToCalendarFile:
            return date.calendarDate(options.currentYear) + inQuotes(names + " (" + std::string(date.year) + ")");
        default: {
            const char mark = couple.divorced > 0 && options.showDivorced ? '*' : ' ';
            return date.text + (showMrin ? rightAligned(couple.mrin, 6) : std::string()) + mark + names;
        }
    }
}

std::vector<std::string> indexLines(std::int32_t eventKey, const PersonName& person, const LineOptions& options) {
    const DateFields date(eventKey);
    std::string identifier;
    if (options.identifier == shell::kShowRin) identifier = " (" + std::to_string(person.rin) + ")";
    if (options.identifier == shell::kShowIdNumber) identifier = " (" + std::string(trimmed(person.idNumber)) + ")";
    return {indexName(person) + identifier + " - " + date.text};
}

std::vector<std::string> indexLines(std::int32_t eventKey, const Couple& couple, const LineOptions& options) {
    const DateFields date(eventKey);
    std::string tail = " - ";
    if (options.identifier == shell::kShowRin) {
        tail += '(';
        tail += std::to_string(couple.mrin);
        tail += ") ";
    }
    tail += date.text;
    if (couple.divorced != 0) tail += kDivorceText;
    const std::string h = fittedSpouse(couple.husband, options);
    const std::string w = fittedSpouse(couple.wife, options);
    return {spouseIndexName(couple.husband) + " and " + w + tail, spouseIndexName(couple.wife) + " and " + h + tail};
}

}  // namespace talverine::report
