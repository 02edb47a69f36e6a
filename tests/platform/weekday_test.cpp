#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "platform/first_weekday.hpp"

namespace talverine::platform {
namespace {

TEST(Weekdays, AreThoseOfTheGregorianCalendar) {
    const struct {
        int year, month, day, weekday;
    } cases[] = {
        {2027, 1, 1, 5},    // a Friday
        {2000, 2, 29, 2},   // a Tuesday in a leap year of a century
        {1900, 3, 1, 4},    // a Thursday after a century's common February
        {1583, 1, 1, 6},    // the first whole year of the calendar, a Saturday
        {9999, 12, 31, 5},  // the last day a calendar year can have
    };
    for (const auto& c : cases)
        EXPECT_EQ(weekdayOf(c.year, c.month, c.day), c.weekday) << c.year << "-" << c.month << "-" << c.day;
}

TEST(Weekdays, StartOnMondayWhereTheLocaleSaysNothing) {
    const char* kept = std::getenv("LC_ALL");
    const std::optional<std::string> earlier = kept ? std::optional<std::string>(kept) : std::nullopt;
    for (const char* locale : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        ::setenv("LC_ALL", locale, 1);
        EXPECT_EQ(firstWeekday(), 1) << locale;
    }
    if (earlier)
        ::setenv("LC_ALL", earlier->c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace talverine::platform
