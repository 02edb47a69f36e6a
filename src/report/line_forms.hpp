#pragma once
// The texts of one event in every form the report has: the fitted name, the
// index name, the report line of each destination and the index lines.
// Everything here works on names already looked up, so it reads no file.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talverine::report {

// One person of an event with the texts of its name numbers, in the PC
// character set or, for the UTF-8 forms, in UTF-8.
// The name texts are views of texts held elsewhere (NameLookup keeps them
// for its pass), as the same few thousand come back event after event.
struct PersonName {
    std::int32_t rin = 0;
    std::array<std::string_view, 3> given;
    std::string_view surname;
    std::string_view title;
    // The married surname of a woman: its number was not 0 (the text may
    // still be empty when the number leads nowhere).
    bool hasMarriedSurname = false;
    std::string_view marriedSurname;
    std::string idNumber;  // the 10 characters as stored
    // The two surnames in capitals as the lines show them, when whoever
    // gave the names made them already (views without data otherwise).
    std::string_view surnameCapitals;
    std::string_view marriedSurnameCapitals;
};

// A wedding anniversary: the marriage and its spouses; a spouse that is not
// recorded is nothing.
struct Couple {
    std::int32_t mrin = 0;
    std::int32_t divorced = 0;  // nonzero: divorced
    std::optional<PersonName> husband;
    std::optional<PersonName> wife;
};

// The run options and values that shape the lines of one pass.
struct LineOptions {
    std::int16_t printOption = 1;
    std::int16_t identifier = 1;
    bool marriedNames = false;
    bool showDivorced = false;
    int nameWidth = 62;
    int currentYear = 0;
    // The texts are UTF-8 (NameLookup gave them so): surnames are
    // upper-cased by Unicode's rules and widths count characters.
    bool unicode = false;
};

struct ColumnLayout {
    std::string header;
    int nameWidth = 0;
};

// The column header and the name width of a run's lines.
ColumnLayout columnLayout(std::int16_t eventKind, std::int16_t identifier);

// a and b with one blank between them; an empty one leaves no gap.
std::string joinWords(std::string_view a, std::string_view b);

// The longest form of the name that fits in `width` (the surname alone when
// nothing does), after the identifier prefix of options.identifier.
std::string fitName(const PersonName& person, int width, const LineOptions& options);

// The fitted name of a spouse as a marriage line shows it: in `width`,
// without identifier prefix; "Unknown" for a spouse that is not recorded.
std::string fitSpouseName(const std::optional<PersonName>& spouse, int width, const LineOptions& options);

// A word of a name and its length in characters.
struct MeasuredWord {
    std::string_view text;
    std::size_t characters = 0;
};

// The words a fitted name is chosen from, measured by whoever holds them:
// a pass that meets the same names again and again measures each once.
struct NameWords {
    std::array<MeasuredWord, 3> given;
    std::array<MeasuredWord, 3> initials;
    MeasuredWord surname;  // as shown: in capitals, after the own one in parentheses when married
    MeasuredWord title;
};

// The longest form of the name that fits in `width`, the surname alone
// when nothing does, appended to out: fitName without its prefix.
void appendFittedWords(std::string& out, const NameWords& words, int width);

// A surname as the names show it: in PC text with the capitals of the PC
// character set; in UTF-8 by Unicode's rules.
void appendUpperCased(std::string& out, std::string_view text, bool unicode);

// The surname a name shows under the married names: "(OWN) MARRIED", both
// already in capitals.
void appendMarriedSurname(std::string& out, std::string_view own, std::string_view married);

// The characters of a text: its bytes in PC text, its code points in UTF-8.
std::size_t charactersOf(std::string_view text, bool unicode);

// The first character of a name, all of its bytes in UTF-8.
std::string_view initial(std::string_view name, bool unicode);

// "SURNAME, Given names Title", under the married surname when there is
// one, with the own surname in parentheses after it.
std::string indexName(const PersonName& person, bool unicode = false);

// The report line of an event, before it is cut to the 120 characters of
// the line store.
std::string composeReportLine(std::int32_t eventKey, const PersonName& person, const LineOptions& options);
std::string composeReportLine(std::int32_t eventKey, const Couple& couple, const LineOptions& options);

// The raw index lines of an event: one for a birthday, one under each
// spouse for a marriage.
std::vector<std::string> indexLines(std::int32_t eventKey, const PersonName& person, const LineOptions& options);
std::vector<std::string> indexLines(std::int32_t eventKey, const Couple& couple, const LineOptions& options);

// The report line of one event and its index lines, as the functions above
// give them. A pass keeps one of these for all its events, so the texts
// reuse their buffers.
struct EventLines {
    std::string report;
    std::array<std::string, 2> index;
    std::size_t indexCount = 0;

    std::span<const std::string> indexLines() const { return std::span(index).first(indexCount); }
};

// Fills lines for one event, the date and the names worked out once for
// all of its texts; the index lines only when withIndex.
void composeEventLines(std::int32_t eventKey, const PersonName& person, const LineOptions& options, bool withIndex,
                       EventLines& lines);
void composeEventLines(std::int32_t eventKey, const Couple& couple, const LineOptions& options, bool withIndex,
                       EventLines& lines);

}  // namespace talverine::report
