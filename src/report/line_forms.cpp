/*
 * Builds the text of a report line and of its index entries from an event's date key and its
 * people. The two composeEventLines functions do the work, one for a person and one for a couple:
 * they take the date apart, append date, identifier and names in the layout of the print option,
 * and add index entries on request. Names are shortened by appendFittedWords, which measures in
 * characters and not bytes so that UTF-8 names line up. The helpers append to buffers the caller
 * keeps, while composeReportLine and indexLines wrap the same path for a single event.
 */
#include "report/line_forms.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>

#include "paf/date.hpp"
#include "platform/cp437.hpp"
#include "platform/unicode_case.hpp"
#include "run/run_context.hpp"

namespace talverine::report {

namespace {

constexpr char QuoteChar = '"';
constexpr char CommaChar = ',';
// The name of a spouse that is not recorded.
constexpr std::string_view kUnknown = "Unknown";
constexpr std::string_view kDivorceText = " (div)";
constexpr std::string_view kSpouseJoin = " and ";

// The lines of every event are built by appending to buffers kept from
// event to event, so these write at the end of `out`.

void appendNumber(std::string& out, std::int32_t number) {
    // Twelve characters hold the longest 32-bit number, -2147483648 with its 11; to_chars writes
    // no end mark, so the end pointer bounds the text.
    char digits[12];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    out.append(digits, end);
}

// A number wider than the column is written whole: in width 5, 42 becomes three blanks and "42",
// while 123456 keeps its six digits.
void appendRightAligned(std::string& out, std::int32_t number, int width) {
    char digits[12];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    const auto length = static_cast<int>(end - digits);
    if (length < width) out.append(static_cast<std::size_t>(width - length), ' ');
    out.append(digits, end);
}

void appendQuoted(std::string& out, std::string_view text) {
    out += QuoteChar;
    out += text;
    out += QuoteChar;
}

std::string_view trimmed(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    // A text of blanks alone must leave here, as substr would throw for a start of npos.
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// The parts of the date text D that the line forms take apart.
struct DateFields {
    std::string text;       // D: "dd Mon yyyy", the day right-aligned
    // These views point into text, and month into monthDigits_, so they are good only as long as
    // this object.
    std::string_view day;   // one or two digits
    std::string_view day2;  // two characters, a one-digit day after a blank
    std::string_view month;  // the month number
    std::string_view year;
    int dayNumber;
    int monthNumber;

    // The key holds the month above the lowest six digits and the day in the two digits below it:
    // 3051872 gives month 3 and day 5. The year is not taken from the key here but from the
    // formatted text, " 5 Mar 1872".
    explicit DateFields(std::int32_t eventKey)
        : text(paf::formatEventDate(eventKey)), dayNumber(eventKey / 10000 % 100), monthNumber(eventKey / 1000000) {
        month = std::string_view(monthDigits_, std::to_chars(std::begin(monthDigits_), std::end(monthDigits_),
                                                             eventKey / 1000000).ptr);
        // The text has fixed columns: the day in 0 and 1, the year from 7. A text too short for a
        // year leaves the year empty.
        const std::string_view d = text;
        day = trimmed(d.substr(0, 2));
        day2 = d.substr(0, 2);
        year = d.size() > 7 ? d.substr(7, 4) : std::string_view();
    }
    // A member-wise copy would keep views into the object it was copied from.
    DateFields(const DateFields&) = delete;
    DateFields& operator=(const DateFields&) = delete;

    // "day,month,year," of the comma-quote form.
    void appendCommaDate(std::string& out) const {
        // For 5 March 1872 this gives "5,3,1872,", with no leading zeros or blanks.
        out += day;
        out += CommaChar;
        out += month;
        out += CommaChar;
        out += year;
        out += CommaChar;
    }
    // "dd/month/current year," of the calendar form. A day the month lacks
    // this year (29 February in a common year, 31 April in a damaged date)
    // is its last day, as calendar programs take no other.
    void appendCalendarDate(std::string& out, int currentYear) const {
        char yearText[16];
        std::snprintf(yearText, sizeof yearText, "%04d", currentYear);
        // The day is checked against the current year, not the year of the event: 29 February 1904
        // becomes "28/2/2023," in 2023 but stays "29/2/2024," in 2024.
        const int lastDay = paf::daysInMonth(currentYear, monthNumber);
        if (dayNumber > lastDay) {
            char dayText[12];
            std::snprintf(dayText, sizeof dayText, "%2d", lastDay);
            out += dayText;
        } else {
            out += day2;
        }
        out += '/';
        out += month;
        out += '/';
        out += yearText;
        out += CommaChar;
    }
    // " (year)" after the name of the calendar form.
    void appendYearInParentheses(std::string& out) const {
        out += " (";
        out += year;
        out += ')';
    }

private:
    char monthDigits_[12];
};

// A surname in capitals: as given, or made in `held`.
std::string_view inCapitals(std::string& held, std::string_view surname, std::string_view capitals, bool unicode) {
    // A null pointer means that nobody has made the capitals yet; an empty view with data counts
    // as given. Otherwise the result points into `held`, which must then stay alive and unchanged
    // while the view is used.
    if (capitals.data() != nullptr) return capitals;
    held.clear();
    appendUpperCased(held, surname, unicode);
    return held;
}

// Appends a word after a blank, as joinWords does, in place.
void appendWord(std::string& text, std::string_view word) {
    // Skipping empty words keeps a missing given name from leaving two blanks in a row.
    if (word.empty()) return;
    if (!text.empty()) text += ' ';
    text += word;
}

// What fitName gives, with the identifier prefix of `identifier`.
void appendFittedName(std::string& out, const PersonName& person, int width, std::int16_t identifier,
                      const LineOptions& options) {
    const bool unicode = options.unicode;
    // The prefix is not counted in `width`, which limits the name alone. RIN 42 takes six columns
    // here, three of them leading blanks and one after the number.
    switch (identifier) {
        case run::kShowRin:
            appendRightAligned(out, person.rin, 5);
            out += ' ';
            break;
        case run::kShowIdNumber:
            out += person.idNumber;
            out += ' ';
            break;
        default: break;
    }

    // `surname` may point into this string, so it must live until the words are appended at the
    // end.
    std::string s;
    std::string_view surname;
    // The choice rests on the married surname's text, so a number that led to no text falls back
    // to the own surname. "(SMITH) JONES" then counts as one word of 13 characters when the name
    // is fitted.
    if (options.marriedNames && !person.marriedSurname.empty()) {
        std::string own, married;
        appendMarriedSurname(s, inCapitals(own, person.surname, person.surnameCapitals, unicode),
                             inCapitals(married, person.marriedSurname, person.marriedSurnameCapitals, unicode));
        surname = s;
    } else {
        surname = inCapitals(s, person.surname, person.surnameCapitals, unicode);
    }
    const auto measured = [&](std::string_view word) { return MeasuredWord{word, charactersOf(word, unicode)}; };
    NameWords words;
    for (std::size_t i = 0; i < words.given.size(); ++i) {
        words.given[i] = measured(person.given[i]);
        words.initials[i] = measured(initial(person.given[i], unicode));
    }
    words.surname = measured(surname);
    words.title = measured(person.title);
    appendFittedWords(out, words, width);
}

void appendIndexName(std::string& out, const PersonName& person, bool unicode) {
    // `out` may already hold the start of a line, so the trimming at the end must not reach back
    // past this point.
    const std::size_t start = out.size();
    std::string held;
    // Gives "SMITH, Anna Maria", or with a married surname "JONES, Anna Maria (SMITH)". The blank
    // after the comma comes from appendWord, so a person without given names or title ends at the
    // comma.
    out += person.hasMarriedSurname ? inCapitals(held, person.marriedSurname, person.marriedSurnameCapitals, unicode)
                                    : inCapitals(held, person.surname, person.surnameCapitals, unicode);
    out += ',';
    for (const auto& given : person.given) appendWord(out, given);
    appendWord(out, person.title);
    if (person.hasMarriedSurname) {
        out += " (";
        // `held` can be used again because the surname made in it above has already been copied to
        // `out`.
        out += inCapitals(held, person.surname, person.surnameCapitals, unicode);
        out += ')';
    }
    // Only the name's own trailing blanks go; its comma stops the cut.
    out.erase(std::max(start, out.find_last_not_of(' ') + 1));
}

void appendFittedSpouse(std::string& out, const std::optional<PersonName>& spouse, int width,
                        const LineOptions& options) {
    if (!spouse) {
        out += kUnknown;
        return;
    }
    // Spouses carry no identifier of their own, whatever the options say; the line shows the
    // number of the marriage instead.
    appendFittedName(out, *spouse, width, run::kShowNothing, options);
}

void appendSpouseIndexName(std::string& out, const std::optional<PersonName>& spouse, bool unicode) {
    if (spouse) {
        appendIndexName(out, *spouse, unicode);
    } else {
        out += kUnknown;
    }
}

}  // namespace

void appendUpperCased(std::string& out, std::string_view text, bool unicode) {
    if (unicode) {
        out += platform::unicodeUpperCased(text);
        return;
    }
    // Only the part added here is raised, byte for byte; what `out` held before stays as it was.
    const std::size_t start = out.size();
    out += text;
    for (std::size_t i = start; i < out.size(); ++i) out[i] = platform::upperCasedPc(out[i]);
}

void appendMarriedSurname(std::string& out, std::string_view own, std::string_view married) {
    out += '(';
    out += own;
    out += ") ";
    out += married;
}

std::size_t charactersOf(std::string_view text, bool unicode) {
    // In the PC character set a byte is a character. In UTF-8 only the bytes that begin one are
    // counted, so "Zoë" is 3 characters in 4 bytes.
    if (!unicode) return text.size();
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !platform::continuesUtf8(c); }));
}

std::string_view initial(std::string_view name, bool unicode) {
    // A first letter of several bytes is taken whole, as half of one would be broken UTF-8. The
    // result is a view into `name`, empty for an empty name.
    std::size_t length = name.empty() ? 0 : 1;
    if (unicode)
        while (length < name.size() && platform::continuesUtf8(name[length])) ++length;
    return name.substr(0, length);
}

// Ever shorter forms of the name; the first that fits is taken, and the
// surname alone when none does. Each is measured before one is written.
void appendFittedWords(std::string& out, const NameWords& words, int width) {
    // The order of the parts must match the order of the pointers in `parts`, which these values
    // index.
    enum Part { G1, G2, G3, I1, I2, I3, S, T, End };
    const MeasuredWord* const parts[] = {&words.given[0],    &words.given[1],    &words.given[2], &words.initials[0],
                                         &words.initials[1], &words.initials[2], &words.surname,  &words.title};
    // The title goes first, then the given names shrink to initials from the last to the first,
    // then the initials drop out from the last. Each row needs its End, because the unused places
    // after it are zero and would read as G1.
    static constexpr Part kCandidates[][6] = {
        {G1, G2, G3, S, T, End}, {G1, G2, G3, S, End}, {G1, G2, I3, S, End}, {G1, I2, I3, S, End},
        {I1, I2, I3, S, End},    {I1, I2, S, End},     {I1, S, End},
    };
    const auto lengthOf = [&](const Part* candidate) {
        std::size_t length = 0;
        for (const Part* part = candidate; *part != End; ++part) {
            const std::size_t word = parts[*part]->characters;
            // Empty parts count for nothing, and each later word costs one more for the blank
            // before it, just as the writing loop below does. The two must agree, or a line could
            // run past its width.
            if (word != 0) length += (length != 0 ? 1 : 0) + word;
        }
        return length;
    };
    for (const auto& candidate : kCandidates) {
        // With Anna, Maria, Luise, SCHMIDT and the title Dr in width 20, the forms measure 27, 24
        // and then 20, so "Anna Maria L SCHMIDT" is written. The width must not be negative, as
        // the cast would turn it into a huge limit.
        if (lengthOf(candidate) > static_cast<std::size_t>(width)) continue;
        bool first = true;
        for (const Part* part = candidate; *part != End; ++part) {
            const std::string_view word = parts[*part]->text;
            if (word.empty()) continue;
            if (!first) out += ' ';
            out += word;
            first = false;
        }
        return;
    }
    // The surname is not cut, so a long one can still run past the width.
    out += words.surname.text;
}

ColumnLayout columnLayout(std::int16_t eventKind, std::int16_t identifier) {
    const std::string date = "   Date    ";
    // The widths fill an 80-column screen for a birthday: with a RIN the line is 11 for the date,
    // 1 blank, 5 for the number, 1 blank and 62 for the name; without an identifier it is 11, 1
    // and 68. For a marriage the width applies to each spouse separately, so those lines can be
    // longer.
    if (eventKind == run::kBirthdays) {
        switch (identifier) {
            case run::kShowIdNumber: return {date + " ID Number " + " Name", 57};
            case run::kShowNothing: return {date + " Name", 68};
            default: return {date + "   RIN" + " Name", 62};
        }
    }
    if (identifier == run::kShowNothing) return {date + " Names", 68};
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
    std::string name;
    appendFittedName(name, person, width, options.identifier, options);
    return name;
}

std::string fitSpouseName(const std::optional<PersonName>& spouse, int width, const LineOptions& options) {
    std::string name;
    appendFittedSpouse(name, spouse, width, options);
    return name;
}

std::string indexName(const PersonName& person, bool unicode) {
    std::string name;
    appendIndexName(name, person, unicode);
    return name;
}

// The strings in `lines` are cleared and filled again, which lets one object serve event after
// event without new allocations. The text of an earlier event is gone after the call.
void composeEventLines(std::int32_t eventKey, const PersonName& person, const LineOptions& options, bool withIndex,
                       EventLines& lines) {
    const DateFields date(eventKey);
    std::string& line = lines.report;
    line.clear();
    switch (options.printOption) {
        // With RIN 42 this gives 5,3,1872,42,"SMITH, Anna Maria". The name takes its index form
        // here and is not fitted to a width.
        case run::kToCommaQuoteFile:
            date.appendCommaDate(line);
            if (options.identifier == run::kShowRin) {
                appendNumber(line, person.rin);
                line += CommaChar;
            }
            if (options.identifier == run::kShowIdNumber) {
                appendQuoted(line, trimmed(person.idNumber));
                line += CommaChar;
            }
            line += QuoteChar;
            appendIndexName(line, person, options.unicode);
            line += QuoteChar;
            break;
        case run::kToCalendarFile:
            date.appendCalendarDate(line, options.currentYear);
            line += QuoteChar;
            // The name gets 100 characters whatever nameWidth says, as no columns have to line up
            // here. The year of the event follows in parentheses because the date before it
            // carries the current year.
            appendFittedName(line, person, 100, options.identifier, options);
            date.appendYearInParentheses(line);
            line += QuoteChar;
            break;
        default:
            line += date.text;
            line += ' ';
            appendFittedName(line, person, options.nameWidth, options.identifier, options);
            break;
    }

    // Strings of an earlier event may still stand in lines.index; the count tells which of them
    // belong to this one, so it is reset before the early return.
    lines.indexCount = 0;
    if (!withIndex) return;
    std::string& entry = lines.index[0];
    entry.clear();
    appendIndexName(entry, person, options.unicode);
    if (options.identifier == run::kShowRin) {
        entry += " (";
        appendNumber(entry, person.rin);
        entry += ')';
    }
    if (options.identifier == run::kShowIdNumber) {
        entry += " (";
        entry += trimmed(person.idNumber);
        entry += ')';
    }
    // A full entry reads "SMITH, Anna Maria (42) -  5 Mar 1872"; the second blank after the dash
    // belongs to the right-aligned day.
    entry += " - ";
    entry += date.text;
    lines.indexCount = 1;
}

// Works like the form for one person, but writes both spouses in one line and makes two index
// entries, one under each of them.
void composeEventLines(std::int32_t eventKey, const Couple& couple, const LineOptions& options, bool withIndex,
                       EventLines& lines) {
    const DateFields date(eventKey);
    const bool showMrin = options.identifier == run::kShowRin;
    std::string& line = lines.report;
    line.clear();
    switch (options.printOption) {
        case run::kToCommaQuoteFile:
            date.appendCommaDate(line);
            if (showMrin) {
                appendNumber(line, couple.mrin);
                line += CommaChar;
            }
            line += QuoteChar;
            break;
        case run::kToCalendarFile:
            date.appendCalendarDate(line, options.currentYear);
            line += QuoteChar;
            break;
        default:
            line += date.text;
            // Six columns for the number match the blank and five digits of a birthday line.
            if (showMrin) appendRightAligned(line, couple.mrin, 6);
            // The mark takes the place of the blank before the names, so they start in the same
            // column with or without it.
            line += couple.divorced > 0 && options.showDivorced ? '*' : ' ';
            break;
    }
    // The fitted names of both spouses, which the index lines take again.
    const std::size_t husbandAt = line.size();
    appendFittedSpouse(line, couple.husband, options.nameWidth, options);
    // Positions are kept rather than views, since appending the rest of the line may move its
    // buffer.
    const std::size_t husbandEnd = line.size();
    line += kSpouseJoin;
    const std::size_t wifeAt = line.size();
    appendFittedSpouse(line, couple.wife, options.nameWidth, options);
    const std::size_t wifeEnd = line.size();
    // Closes the quote opened before the names; the calendar form puts the year inside it.
    switch (options.printOption) {
        case run::kToCommaQuoteFile: line += QuoteChar; break;
        case run::kToCalendarFile:
            date.appendYearInParentheses(line);
            line += QuoteChar;
            break;
        default: break;
    }

    lines.indexCount = 0;
    if (!withIndex) return;
    // The line is finished now, so views into it hold. They carry the fitted names alone, without
    // the quotes, date or year around them.
    const std::string_view husband = std::string_view(line).substr(husbandAt, husbandEnd - husbandAt);
    const std::string_view wife = std::string_view(line).substr(wifeAt, wifeEnd - wifeAt);
    // Both entries end alike; for MRIN 12 the tail is " - (12)  5 Mar 1872".
    const auto appendTail = [&](std::string& entry) {
        entry += " - ";
        if (showMrin) {
            entry += '(';
            appendNumber(entry, couple.mrin);
            entry += ") ";
        }
        entry += date.text;
        if (couple.divorced != 0) entry += kDivorceText;
    };
    // The spouse an entry is filed under comes surname first and the other as in the report line:
    // "SMITH, John and Anna JONES" here and "JONES, Anna and John SMITH" below. A spouse that is
    // not recorded still gets an entry, under "Unknown".
    std::string& underHusband = lines.index[0];
    underHusband.clear();
    appendSpouseIndexName(underHusband, couple.husband, options.unicode);
    underHusband += kSpouseJoin;
    underHusband += wife;
    appendTail(underHusband);
    std::string& underWife = lines.index[1];
    underWife.clear();
    appendSpouseIndexName(underWife, couple.wife, options.unicode);
    underWife += kSpouseJoin;
    underWife += husband;
    appendTail(underWife);
    lines.indexCount = 2;
}

// Makes its own buffers for each call, so a pass over many events does better to keep one
// EventLines and call composeEventLines.
std::string composeReportLine(std::int32_t eventKey, const PersonName& person, const LineOptions& options) {
    EventLines lines;
    composeEventLines(eventKey, person, options, false, lines);
    return std::move(lines.report);
}

std::string composeReportLine(std::int32_t eventKey, const Couple& couple, const LineOptions& options) {
    EventLines lines;
    composeEventLines(eventKey, couple, options, false, lines);
    return std::move(lines.report);
}

// The report line is composed as well and thrown away. The entries are copied into the vector
// because `lines` ends with this call.
std::vector<std::string> indexLines(std::int32_t eventKey, const PersonName& person, const LineOptions& options) {
    EventLines lines;
    composeEventLines(eventKey, person, options, true, lines);
    const auto index = lines.indexLines();
    return {index.begin(), index.end()};
}

std::vector<std::string> indexLines(std::int32_t eventKey, const Couple& couple, const LineOptions& options) {
    EventLines lines;
    // The report line is needed here even though it is not returned, as the entries take the
    // fitted spouse names out of it.
    composeEventLines(eventKey, couple, options, true, lines);
    const auto index = lines.indexLines();
    return {index.begin(), index.end()};
}

}  // namespace talverine::report
