#include "gedcom/dates.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/ascii.hpp"

namespace talverine::gedcom {

namespace {

using paf::DateModifier;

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

std::optional<int> indexIn(const auto& table, std::string_view word) {
    for (std::size_t m = 0; m < table.size(); ++m) {
        if (table[m] == word) return static_cast<int>(m + 1);
    }
    return std::nullopt;
}

// The month number of a word in its calendar: 1-12 for the Gregorian and
// Julian months, the place in their own tables for the Hebrew (TSH first)
// and French months; nothing for a word that is no month.
std::optional<int> monthOf(std::string word, Calendar calendar) {
    if (word.size() > 1 && (word.back() == '.' || word.back() == ',')) word.pop_back();
    if (calendar == Calendar::Hebrew) return indexIn(kHebrewMonths, word);
    if (calendar == Calendar::French) return indexIn(kFrenchMonths, word);
    if (word.size() >= 3) {
        for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
            if (kMonthNames[m].starts_with(word)) return static_cast<int>(m + 1);
        }
    }
    return std::nullopt;
}

std::optional<int> numberOf(std::string_view digits, std::size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A dual year (1731/32, of a calendar whose year began in March) is the
// later year, the one of a year that begins in January: the year part
// after the slash must name the year after the first.
std::optional<int> yearOf(std::string_view word) {
    const std::size_t slash = word.find('/');
    const auto year = numberOf(word.substr(0, slash), 4);
    if (!year || slash == std::string_view::npos) return year;
    const std::string_view tail = word.substr(slash + 1);
    const auto digits = numberOf(tail, 4);
    if (!digits) return std::nullopt;
    int unit = 1;
    for (std::size_t i = 0; i < tail.size(); ++i) unit *= 10;
    int later = *year - *year % unit + *digits;
    if (later <= *year) later += unit;
    if (later != *year + 1) return std::nullopt;
    return later;
}

bool isBeforeChrist(std::string_view word) {
    return word == "B.C." || word == "BC" || word == "B.C" || word == "BCE" || word == "B.C.E.";
}

std::string withoutDot(std::string word) {
    if (word.size() > 1 && word.back() == '.') word.pop_back();
    return word;
}

// Day numbers counted from a fixed day, for moving between calendars.
long gregorianDayNumber(long year, long month, long day) {
    const long a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

long julianDayNumber(long year, long month, long day) {
    const long a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - 32083;
}

struct Ymd {
    int year, month, day;
};

Ymd gregorianOf(long dayNumber) {
    const long f = dayNumber + 1401 + (((4 * dayNumber + 274277) / 146097) * 3) / 4 - 38;
    const long e = 4 * f + 3, g = (e % 1461) / 4, h = 5 * g + 2;
    const long day = (h % 153) / 5 + 1, month = (h / 153 + 2) % 12 + 1;
    return {static_cast<int>(e / 1461 - 4716 + (14 - month) / 12), static_cast<int>(month), static_cast<int>(day)};
}

// The French Republican year 1 began on 22 September 1792. Years 3, 7 and
// 11 had the sixth complementary day; later years follow the Gregorian rule.
bool frenchLeap(long year) {
    if (year < 15) return year == 3 || year == 7 || year == 11;
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::optional<long> frenchDayNumber(int year, int month, int day) {
    const int monthDays = month == 13 ? (frenchLeap(year) ? 6 : 5) : 30;
    if (day > monthDays) return std::nullopt;
    long number = gregorianDayNumber(1792, 9, 22);
    for (int y = 1; y < year; ++y) number += frenchLeap(y) ? 366 : 365;
    return number + (month - 1) * 30 + (day - 1);
}

// The Hebrew calendar, its months numbered from Nisan as 1; Tishri (7)
// begins the year.
bool hebrewLeap(long year) { return (7 * year + 1) % 19 < 7; }

long hebrewElapsedDays(long year) {
    const long months = (235 * year - 234) / 19;
    const long parts = 12084 + 13753 * months;
    const long days = months * 29 + parts / 25920;
    return (3 * (days + 1)) % 7 < 3 ? days + 1 : days;
}

long hebrewNewYear(long year) {
    const long before = hebrewElapsedDays(year - 1), now = hebrewElapsedDays(year), after = hebrewElapsedDays(year + 1);
    const long delay = after - now == 356 ? 2 : now - before == 382 ? 1 : 0;
    // 1 Tishri of year 1, counted as the Gregorian day numbers are.
    constexpr long kEpoch = 347998;
    return kEpoch + now + delay;
}

int hebrewMonthDays(long year, int month) {
    const long yearDays = hebrewNewYear(year + 1) - hebrewNewYear(year);
    if (month == 2 || month == 4 || month == 6 || month == 10 || month == 13) return 29;
    if (month == 12 && !hebrewLeap(year)) return 29;
    if (month == 8 && yearDays % 10 != 5) return 29;
    if (month == 9 && yearDays % 10 == 3) return 29;
    return 30;
}

std::optional<long> hebrewDayNumber(int year, int tableMonth, int day) {
    // The table runs TSH .. ELL: Tishri (7) .. Adar (12), Adar II (13), Nisan (1) .. Elul (6).
    static constexpr int kMonth[] = {7, 8, 9, 10, 11, 12, 13, 1, 2, 3, 4, 5, 6};
    int month = kMonth[tableMonth - 1];
    if (month == 13 && !hebrewLeap(year)) month = 12;
    if (day > hebrewMonthDays(year, month)) return std::nullopt;
    long number = hebrewNewYear(year);
    const int last = hebrewLeap(year) ? 13 : 12;
    if (month < 7) {
        for (int m = 7; m <= last; ++m) number += hebrewMonthDays(year, m);
        for (int m = 1; m < month; ++m) number += hebrewMonthDays(year, m);
    } else {
        for (int m = 7; m < month; ++m) number += hebrewMonthDays(year, m);
    }
    return number + day - 1;
}

// A date of another calendar as the Gregorian date it names.
DateReading convertedDate(Calendar calendar, int year, int month, int day, DateModifier modifier) {
    DateReading reading{DateOutcome::NotUnderstood, {}, true};
    const bool whole = day > 0 && month > 0;
    const int firstMonth = month > 0 ? month : 1;
    std::optional<long> number;
    switch (calendar) {
    case Calendar::French: number = frenchDayNumber(year, firstMonth, whole ? day : 1); break;
    case Calendar::Hebrew: number = hebrewDayNumber(year, firstMonth, whole ? day : 1); break;
    case Calendar::Julian: number = julianDayNumber(year, firstMonth, whole ? day : 1); break;
    default: return reading;
    }
    if (!number) return reading;
    const Ymd gregorian = gregorianOf(*number);
    if (gregorian.year < 1 || gregorian.year > 4095) return reading;
    reading.outcome = DateOutcome::Read;
    reading.date = whole ? paf::packDate(gregorian.year, gregorian.month, gregorian.day, modifier)
                         : paf::packDate(gregorian.year, 0, 0, DateModifier::About);
    return reading;
}

// 14/11/1931, 14.11.1931 and 1931-11-14 as day, month and year.
std::optional<Ymd> numericDate(std::string_view word, bool dayFirst) {
    for (const char separator : {'/', '.', '-'}) {
        const std::size_t one = word.find(separator);
        if (one == std::string_view::npos) continue;
        const std::size_t two = word.find(separator, one + 1);
        if (two == std::string_view::npos || word.find(separator, two + 1) != std::string_view::npos) return std::nullopt;
        const auto a = numberOf(word.substr(0, one), 4), b = numberOf(word.substr(one + 1, two - one - 1), 2),
                   c = numberOf(word.substr(two + 1), 4);
        if (!a || !b || !c) return std::nullopt;
        if (separator == '-') {
            if (one < 3) return std::nullopt;
            return Ymd{*a, *b, *c};
        }
        if (one > 2 || two - one > 3 || word.size() - two - 1 < 3) return std::nullopt;
        if (separator == '.' || dayFirst || *a > 12) return Ymd{*c, *b, *a};
        return Ymd{*c, *a, *b};
    }
    return std::nullopt;
}

// The days of a month of the Gregorian or the Julian calendar; year 0
// stands for a leap year.
int daysIn(int month, int year, Calendar calendar) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month != 2 || year == 0) return kDays[month - 1];
    const bool leap = calendar == Calendar::Julian ? year % 4 == 0
                                                   : year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return leap ? 29 : 28;
}

// Day, month and year of one date without a modifier.
DateReading readPlainDate(const std::vector<std::string>& body, Calendar calendar, DateModifier modifier,
                          const DateOptions& options) {
    DateReading reading{DateOutcome::NotUnderstood, {}};
    if (body.size() >= 2 && isBeforeChrist(body.back())) {
        reading.outcome = DateOutcome::BeforeChrist;
        return reading;
    }
    // Parts left out are 0; a part given must be a real one.
    std::optional<int> day = 0, month = 0, year = 0;
    bool hasDay = false, hasYear = true;
    switch (body.size()) {
    case 1:
        if (const auto numeric = numericDate(body[0], options.dayFirst)) {
            day = numeric->day;
            month = numeric->month;
            year = numeric->year;
            hasDay = true;
            if (*month < 1 || *month > 12) return reading;
        } else {
            year = yearOf(body[0]);
        }
        break;
    case 2:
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
    if (!day || !month || !year) return reading;
    // Hebrew years run to 5800 and beyond; the Gregorian year they become
    // must fit.
    const bool convert = calendar == Calendar::French || calendar == Calendar::Hebrew ||
                         (calendar == Calendar::Julian && options.julianToGregorian && hasDay && *month > 0);
    const int lastYear = convert ? 9999 : 4095;
    if ((hasDay && (*day < 1 || *day > 31)) || (hasYear && (*year < 1 || *year > lastYear))) return reading;
    // No 30 February, 31 April or 29 February of a common year. A day and
    // month without a year may be any day of the month.
    const bool monthsOfTwelve = calendar != Calendar::French && calendar != Calendar::Hebrew;
    if (monthsOfTwelve && hasDay && *month > 0 && *day > daysIn(*month, hasYear ? *year : 0, calendar)) return reading;
    if (convert) {
        if (!hasYear) return reading;
        return convertedDate(calendar, *year, *month, *day, modifier);
    }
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

// GEDCOM 7 names the calendar by a word of its own before the date.
std::optional<Calendar> calendarWord(std::string_view word) {
    if (word == "GREGORIAN") return Calendar::Gregorian;
    if (word == "JULIAN") return Calendar::Julian;
    if (word == "HEBREW") return Calendar::Hebrew;
    if (word == "FRENCH_R") return Calendar::French;
    return std::nullopt;
}

DateCalendar publicCalendar(Calendar calendar) {
    switch (calendar) {
    case Calendar::Gregorian: return DateCalendar::Gregorian;
    case Calendar::Julian: return DateCalendar::Julian;
    case Calendar::Hebrew: return DateCalendar::Hebrew;
    case Calendar::French: return DateCalendar::French;
    default: return DateCalendar::Other;
    }
}

}  // namespace

DateReading readDate(std::string_view text, const DateOptions& options) {
    // A phrase in parentheses says nothing PAF can keep.
    const std::size_t phrase = text.find('(');
    const bool hasPhrase = phrase != std::string_view::npos;
    std::vector<std::string> all = platform::upperCasedWords(text.substr(0, phrase), " \t\n\r");
    if (all.empty()) return {hasPhrase ? DateOutcome::NotUnderstood : DateOutcome::Empty, {}};

    // Calendar escapes (@#DJULIAN@, @#DFRENCH R@) and GEDCOM 7's calendar
    // words (JULIAN, FRENCH_R): the first names the calendar of the date
    // that is kept.
    std::optional<Calendar> calendar;
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (const auto word = calendarWord(all[i])) {
            if (!calendar) calendar = word;
            continue;
        }
        if (!all[i].starts_with("@#")) {
            tokens.push_back(all[i]);
            continue;
        }
        std::string name = all[i].substr(2);
        while (!name.ends_with('@') && i + 1 < all.size()) name += " " + all[++i];
        if (!name.ends_with('@') || !name.starts_with('D')) return {DateOutcome::NotUnderstood, {}};
        if (!calendar) calendar = calendarNamed(name.substr(1, name.size() - 2));
    }
    if (tokens.empty()) return {DateOutcome::NotUnderstood, {}};

    DateModifier modifier = DateModifier::Plain;
    DateQualifier qualifier = DateQualifier::Exact;
    std::string_view endWord;  // the word that ends the kept date of a range
    const std::string first = withoutDot(tokens.front());
    bool hasModifier = true;
    if (first == "ABT" || first == "ABOUT" || first == "CA" || first == "C" || first == "CIRCA") {
        modifier = DateModifier::About;
        qualifier = DateQualifier::About;
    } else if (first == "CAL" || first == "EST") {
        modifier = DateModifier::About;
        qualifier = first == "CAL" ? DateQualifier::Calculated : DateQualifier::Estimated;
    } else if (first == "BEF" || first == "BEFORE" || first == "TO") {
        modifier = DateModifier::Before;
        qualifier = DateQualifier::Before;
    } else if (first == "AFT" || first == "AFTER") {
        modifier = DateModifier::After;
        qualifier = DateQualifier::After;
    } else if (first == "BET" || first == "BETWEEN") {
        modifier = DateModifier::After;
        qualifier = DateQualifier::Between;
        endWord = "AND";
    } else if (first == "FROM") {
        qualifier = DateQualifier::Period;
        endWord = "TO";
    } else if (first != "INT") {
        hasModifier = false;
    }
    std::vector<std::string> body(tokens.begin() + (hasModifier ? 1 : 0), tokens.end());
    if (!endWord.empty()) {
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (body[i] == endWord || body[i] == "-") {
                body.resize(i);
                break;
            }
        }
    }
    DateReading reading = readPlainDate(body, calendar.value_or(Calendar::Gregorian), modifier, options);
    reading.qualifier = qualifier;
    reading.calendar = publicCalendar(calendar.value_or(Calendar::Gregorian));
    return reading;
}

std::optional<int> yearIn(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i - start < 3 || i - start > 4) continue;
        const int year = *numberOf(text.substr(start, i - start), 4);
        if (year >= 1 && year <= 4095) return year;
    }
    return std::nullopt;
}

}  // namespace talverine::gedcom
