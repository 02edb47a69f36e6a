#pragma once
// The packed 4-byte date of the PAF records, its decoding, and the event key
// that orders events by month, day and year.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talverine::paf {

// Bytes b1 b2 b3 b4 as stored. b1..b3 hold, from the most significant bit:
// year (12 bits), month code (5), day (5), modifier (2); b4 is not decoded.
struct PafDate {
    std::array<std::uint8_t, 4> bytes{};
    friend bool operator==(const PafDate&, const PafDate&) = default;
    // Byte by byte, as unsigned bytes: chronological order.
    friend auto operator<=>(const PafDate&, const PafDate&) = default;
};

// Month code 13 is a date given as "SEE NOTE".
inline constexpr int kSeeNoteMonth = 13;

enum class DateModifier : std::uint8_t { Before = 0, About = 1, Plain = 2, After = 3 };

// Day, month and year, 0 meaning not given.
struct DateParts {
    std::int16_t day = 0;
    std::int16_t month = 0;
    std::int16_t year = 0;
    friend bool operator==(const DateParts&, const DateParts&) = default;
};

DateParts decodeDate(const PafDate& date);

// The inverse of the decoding: a day of 32 or more and a year of 4096 or
// more are packed as 0; byte 4 is 0.
PafDate packDate(int year, int monthCode, int day, DateModifier modifier);

// Month code and modifier exactly as stored.
int monthCodeOf(const PafDate& date);
DateModifier modifierOf(const PafDate& date);

// month x 1000000 + day x 10000 + year.
std::int32_t eventKey(const DateParts& parts);

// The Gregorian calendar, carried back before its start as calendar
// programs count.
bool isLeapYear(int year);
// The days of a month, 1 to 12, in a year.
int daysInMonth(int year, int month);
// Days since 1 January 1970 of a date of that calendar.
std::int64_t daysFromCivil(int year, int month, int day);
// "Sun", "Mon" ... "Sat".
std::string_view weekdayAbbrev(int year, int month, int day);

// "dd Mon yyyy" with the day right-aligned in two characters, for reports.
std::string formatEventDate(std::int32_t eventKey);

}  // namespace talverine::paf
