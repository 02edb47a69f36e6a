/*
 * Reads a GEDCOM date value into the single packed date and modifier that PAF stores. readDate
 * drops a phrase in parentheses, takes out calendar escapes, turns a leading word such as ABT or
 * BET into a modifier and cuts a range to its first date. The words left go to readPlainDate,
 * which accepts a year, a month with a year, a day with a month, or all three. Text that does not
 * fit is reported through the outcome and not guessed at.
 */
#include "gedcom/dates.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/ascii.hpp"

namespace talverine::gedcom {

namespace {

using paf::DateModifier;

// Only Hebrew and French change how a month is read; no date is converted from one calendar to
// another.
enum class Calendar { Gregorian, Julian, Hebrew, French, Other };

constexpr std::array<std::string_view, 12> kMonthNames = {
    "JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER",
};
constexpr std::array<std::string_view, 13> kHebrewMonths = {
    "TSH", "CSH", "KSL", "TVT", "SHV", "ADR", "ADS", "NSN", "IYR", "SVN", "TMZ", "AAV", "ELL",
};
constexpr std::array<std::string_view, 13> kFrenchMonths = {
    "VEND", "BRUM", "FRIM", "NIVO", "PLUV", "VENT", "GERM", "FLOR", "PRAI", "MESS", "THER", "FRUC", "COMP",
};

// Upper-cases as it splits, so the comparisons in the rest of the code need only upper-case words.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty()) out.push_back(std::move(word));
            // A moved-from string has no specified content, so it must be cleared before it
            // collects the next word.
            word.clear();
        } else {
            word.push_back(platform::upperCased(c));
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

// Month code 1-12, 0 for a month of another calendar; nothing for a word
// that is no month.
std::optional<int> monthOf(std::string_view word, Calendar calendar) {
    // Any beginning of at least three letters is accepted: "SEPT" gives 9. Three letters tell all
    // twelve apart, while "JU" could be June or July.
    if (word.size() >= 3) {
        for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
            if (kMonthNames[m].starts_with(word)) return static_cast<int>(m + 1);
        }
    }
    const auto known = [&](const auto& table) {
        for (std::string_view name : table) {
            if (name == word) return true;
        }
        return false;
    };
    // The month is recognised but has no code among 1 to 12, so 0 stands for it and the rest of
    // the date can still be kept.
    if (calendar == Calendar::Hebrew && known(kHebrewMonths)) return 0;
    if (calendar == Calendar::French && known(kFrenchMonths)) return 0;
    return std::nullopt;
}

std::optional<int> numberOf(std::string_view digits, std::size_t maxDigits) {
    // The limit on digits also keeps the sum below from overflowing, as callers pass at most 4.
    if (digits.empty() || digits.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> yearOf(std::string_view word) {
    // A dual year (1750/51) keeps its first year.
    if (const std::size_t slash = word.find('/'); slash != std::string_view::npos) {
        // The part after the slash is only checked to be a number of one to four digits and then
        // dropped: "1750/51" gives 1750, "1750/X" gives nothing.
        if (!numberOf(word.substr(slash + 1), 4)) return std::nullopt;
        word = word.substr(0, slash);
    }
    return numberOf(word, 4);
}

bool isBeforeChrist(std::string_view word) {
    return word == "B.C." || word == "BC" || word == "B.C" || word == "BCE" || word == "B.C.E.";
}

std::string withoutDot(std::string word) {
    if (word.size() > 1 && word.back() == '.') word.pop_back();
    return word;
}

// Day, month and year of one date without a modifier.
DateReading readPlainDate(const std::vector<std::string>& body, Calendar calendar, DateModifier modifier) {
    // Starts as not understood, so the early returns for a bad date need no further setting.
    DateReading reading{DateOutcome::NotUnderstood, {}};
    // Comes before the parts are read, so "44 BC" is reported as before Christ. A lone "BC" has no
    // date in front and ends as not understood.
    if (body.size() >= 2 && isBeforeChrist(body.back())) {
        reading.outcome = DateOutcome::BeforeChrist;
        return reading;
    }
    // Parts left out are 0; a part given must be a real one.
    std::optional<int> day = 0, month = 0, year = 0;
    bool hasDay = false, hasYear = true;
    switch (body.size()) {
    case 1:
        year = yearOf(body[0]);
        break;
    case 2:
        // A first word of one or two digits is a day: "12 MAR" is day 12 of month 3, while "MAR
        // 1850" takes the other branch.
        if (numberOf(body[0], 2)) {
            // Day and month without a year: PAF can keep a birthday alone.
            day = numberOf(body[0], 2);
            month = monthOf(body[1], calendar);
            hasDay = true;
            hasYear = false;
        } else {
            month = monthOf(body[0], calendar);
            year = yearOf(body[1]);
        }
        break;
    case 3:
        day = numberOf(body[0], 2);
        month = monthOf(body[1], calendar);
        year = yearOf(body[2]);
        hasDay = true;
        break;
    default:
        return reading;
    }
    // An empty optional means a part was given but could not be read; 0 means it was left out,
    // which is allowed.
    if (!day || !month || !year) return reading;
    // The flags keep a part left out, which is 0, from failing the range. A day or year written as
    // 0 is refused.
    if ((hasDay && (*day < 1 || *day > 31)) || (hasYear && (*year < 1 || *year > 4095))) return reading;
    reading.outcome = DateOutcome::Read;
    reading.date = paf::packDate(*year, *month, *day, modifier);
    return reading;
}

Calendar calendarNamed(std::string_view name) {
    if (name == "GREGORIAN") return Calendar::Gregorian;
    if (name == "JULIAN") return Calendar::Julian;
    if (name == "HEBREW") return Calendar::Hebrew;
    if (name == "FRENCH R") return Calendar::French;
    return Calendar::Other;
}

}  // namespace

DateReading readDate(std::string_view text) {
    // A phrase in parentheses says nothing PAF can keep.
    const std::size_t phrase = text.find('(');
    const bool hasPhrase = phrase != std::string_view::npos;
    std::vector<std::string> all = words(text.substr(0, phrase));
    // Blank text counts as no date, while a phrase alone is text that could not be used; the
    // converter counts only the latter.
    if (all.empty()) return {hasPhrase ? DateOutcome::NotUnderstood : DateOutcome::Empty, {}};

    // Calendar escapes (@#DJULIAN@, @#DFRENCH R@): the first names the
    // calendar of the date that is kept.
    std::optional<Calendar> calendar;
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!all[i].starts_with("@#")) {
            tokens.push_back(all[i]);
            continue;
        }
        // Splitting at blanks has broken "@#DFRENCH R@" in two, so the words are joined again up
        // to the closing '@'. An escape never closed makes the whole date not understood.
        std::string name = all[i].substr(2);
        while (!name.ends_with('@') && i + 1 < all.size()) name += " " + all[++i];
        if (!name.ends_with('@') || !name.starts_with('D')) return {DateOutcome::NotUnderstood, {}};
        // From "DFRENCH R@" this takes "FRENCH R", without the D and the closing sign.
        if (!calendar) calendar = calendarNamed(name.substr(1, name.size() - 2));
    }
    if (tokens.empty()) return {DateOutcome::NotUnderstood, {}};

    DateModifier modifier = DateModifier::Plain;
    std::string_view endWord;  // the word that ends the kept date of a range
    const std::string first = withoutDot(tokens.front());
    bool hasModifier = true;
    if (first == "ABT" || first == "ABOUT" || first == "CAL" || first == "EST" || first == "CA" || first == "C" ||
        first == "CIRCA") {
        modifier = DateModifier::About;
    } else if (first == "BEF" || first == "BEFORE" || first == "TO") {
        modifier = DateModifier::Before;
    } else if (first == "AFT" || first == "AFTER") {
        modifier = DateModifier::After;
    } else if (first == "BET" || first == "BETWEEN") {
        // "BET 1850 AND 1860" keeps 1850 with the modifier After, since the end of the range is
        // cut off below.
        modifier = DateModifier::After;
        endWord = "AND";
    } else if (first == "FROM") {
        // The modifier stays Plain: "FROM 1850 TO 1860" is kept as 1850. TO as the first word is
        // handled above as Before.
        endWord = "TO";
    } else if (first != "INT") {
        // INT skips this line, so it is removed like a modifier but leaves the date plain.
        hasModifier = false;
    }
    std::vector<std::string> body(tokens.begin() + (hasModifier ? 1 : 0), tokens.end());
    if (!endWord.empty()) {
        // A range without its end word keeps the whole body, so "BET 1850" is still read as after
        // 1850.
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (body[i] == endWord) {
                body.resize(i);
                break;
            }
        }
    }
    // A modifier with nothing behind it leaves an empty body, which readPlainDate reports as not
    // understood.
    return readPlainDate(body, calendar.value_or(Calendar::Gregorian), modifier);
}

}  // namespace talverine::gedcom
