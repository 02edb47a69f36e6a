#pragma once

#include <string_view>

namespace talverine::platform {

struct DateTime {
    int year = 0;
    int month = 0;   // 1 to 12
    int day = 0;     // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
};

// The day of the week of a date of the Gregorian calendar: 0 for Sunday to
// 6 for Saturday.
int weekdayOf(int year, int month, int day);

// The three-letter word of a month, "Jan" to "Dec"; any other number gives
// the empty text.
std::string_view monthAbbrev(int month);

}  // namespace talverine::platform
