#include <gtest/gtest.h>

#include "platform/clock.hpp"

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

}  // namespace
}  // namespace talverine::platform
