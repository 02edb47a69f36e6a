/*
 * Works out weekdays and month names from fixed tables, checking that the month is 1 to 12 before
 * indexing.
 */
#include "platform/clock.hpp"

#include <array>

namespace talverine::platform {

int weekdayOf(int year, int month, int day) {
    // Sakamoto's rule: the year counted from March, so that 29 February
    // ends it.
    static constexpr std::array<int, 12> kMonthOffset{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    if (month < 3) --year;
    // 29 February 2024 counts under 2023: 2023 + 505 - 20 + 5 + 3 + 29 = 2545, remainder 4,
    // Thursday.
    return (year + year / 4 - year / 100 + year / 400 + kMonthOffset[static_cast<std::size_t>(month - 1)] + day) % 7;
}

std::string_view monthAbbrev(int month) {
    // The views point at string literals, so a result stays valid after the call.
    static constexpr std::array<std::string_view, 12> kWords{
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12) return {};
    return kWords[static_cast<std::size_t>(month - 1)];
}

}  // namespace talverine::platform
