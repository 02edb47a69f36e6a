/*
 * Packs and unpacks the bit fields of stored dates, folds decoded dates into sortable keys and
 * counts days to find weekdays. A stored date passes through decodeDate into DateParts and through
 * eventKey into one integer, which formatEventDate splits again for printing. The calendar
 * functions take plain numbers, and nothing here keeps state between calls.
 */
#include "paf/date.hpp"

#include <algorithm>
#include <charconv>

#include "platform/clock.hpp"

namespace talverine::paf {

namespace {

int yearOf(const PafDate& date) { return date.bytes[0] * 16 + (date.bytes[1] >> 4); }
int dayOf(const PafDate& date) { return (date.bytes[2] >> 2) & 0x1F; }

// A value that does not fit its bit field, or is negative, is packed as 0
// rather than spilling into the neighbouring field.
int fitted(int value, int limit) { return value < 0 || value >= limit ? 0 : value; }

}  // namespace

DateParts decodeDate(const PafDate& date) {
    // Codes above 12, 13 for "SEE NOTE" among them, become month 0; only monthCodeOf still tells
    // them apart.
    const int month = monthCodeOf(date);
    return DateParts{static_cast<std::int16_t>(dayOf(date)),
                     static_cast<std::int16_t>(month > 12 ? 0 : month),
                     static_cast<std::int16_t>(yearOf(date))};
}

PafDate packDate(int year, int monthCode, int day, DateModifier modifier) {
    const int y = fitted(year, 4096);
    const int m = fitted(monthCode, 32);
    const int d = fitted(day, 32);
    const int mod = static_cast<int>(modifier) & 3;
    PafDate date;
    // Year and month straddle byte borders: 24 May 1900, Plain, gives 118, then 12 * 16 + 2 = 194,
    // then 128 + 96 + 2 = 226.
    date.bytes[0] = static_cast<std::uint8_t>(y / 16);
    date.bytes[1] = static_cast<std::uint8_t>((y % 16) * 16 + m / 2);
    date.bytes[2] = static_cast<std::uint8_t>((m % 2) * 128 + d * 4 + mod);
    date.bytes[3] = 0;
    return date;
}

int monthCodeOf(const PafDate& date) { return (date.bytes[1] & 0x0F) * 2 + (date.bytes[2] >> 7); }

DateModifier modifierOf(const PafDate& date) { return static_cast<DateModifier>(date.bytes[2] & 3); }

// Decoded years stay below 10000 and days below 100, so the fields never overlap: 24 May 1900
// gives 5241900.
std::int32_t eventKey(const DateParts& parts) {
    return std::int32_t{parts.month} * 1000000 + std::int32_t{parts.day} * 10000 + std::int32_t{parts.year};
}

std::string formatEventDate(std::int32_t key) {
    const std::int32_t month = key / 1000000;
    const std::int32_t rest = key % 1000000;
    // Written into one buffer: a report formats a date for every event.
    char text[32];
    // Index 0 stays free for the blank a one-digit day needs: "4 May" is 5 characters, under the 6
    // tested below.
    char* end = std::to_chars(text + 1, text + sizeof text, rest / 10000).ptr;
    *end++ = ' ';
    const std::string_view word = platform::monthAbbrev(month);
    end = std::copy(word.begin(), word.end(), end);
    // The day stands right-aligned in two characters before the month.
    const char* start = end - (text + 1) < 6 ? text : text + 1;
    text[0] = ' ';
    *end++ = ' ';
    end = std::to_chars(end, text + sizeof text, rest % 10000).ptr;
    return std::string(start, static_cast<std::size_t>(end - start));
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    switch (month) {
        case 2: return isLeapYear(year) ? 29 : 28;
        case 4:
        case 6:
        case 9:
        case 11: return 30;
        default: return 31;
    }
}

std::int64_t daysFromCivil(int year, int month, int day) {
    // Years are counted from March, so a leap day comes last and shifts no other month.
    const int y = month <= 2 ? year - 1 : year;
    // Division truncates toward zero; taking off 399 first puts year -1 in era -1, keeping
    // yearOfEra within 0 to 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days; 719468 is the count reached for 1 January 1970, which
    // thus gives 0.
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

std::string_view weekdayAbbrev(int year, int month, int day) {
    static constexpr std::string_view kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // 1 January 1970 was a Thursday.
    const std::int64_t days = daysFromCivil(year, month, day);
    // The inner steps keep the remainder non-negative before 1970: day -1 gives 6, then index 3,
    // "Wed".
    return kWeekdays[((days % 7 + 7) % 7 + 4) % 7];
}

}  // namespace talverine::paf
