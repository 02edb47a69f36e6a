#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "batch/upcoming.hpp"

namespace talverine::batch {
namespace {

constexpr std::int32_t key(int month, int day, int year) { return month * 1000000 + day * 10000 + year; }

TEST(Upcoming, DaysToTheNextAnniversary) {
    const struct {
        platform::DateTime today;
        std::int32_t event;
        int days;
    } cases[] = {
        {{2026, 3, 5}, key(3, 5, 1980), 0},
        {{2026, 3, 5}, key(3, 6, 1980), 1},
        {{2026, 3, 5}, key(3, 4, 1980), 364},
        {{2026, 12, 30}, key(1, 2, 1900), 3},      // across the year's end
        {{2027, 2, 27}, key(2, 29, 1904), 1},      // on 28 February in other years
        {{2027, 2, 28}, key(2, 29, 1904), 0},
        {{2027, 3, 1}, key(2, 29, 1904), 365},     // 29 February 2028
        {{2028, 2, 28}, key(2, 29, 1904), 1},      // a leap year has the day itself
        {{2026, 6, 30}, key(6, 31, 1900), 0},      // a day past its month's end counts on the last
    };
    for (const auto& c : cases) EXPECT_EQ(daysToAnniversary(c.event, c.today), c.days) << c.event;
    EXPECT_FALSE(daysToAnniversary(key(13, 1, 1900), {2026, 3, 5}));
}

TEST(Upcoming, TheCalendarOrderTurnsToStartToday) {
    // Calendar order, as the sort gives it; equal days keep their order.
    const std::vector<std::int32_t> keys = {key(1, 1, 1950), key(1, 3, 1900), key(2, 28, 1970), key(2, 29, 1960),
                                            key(12, 30, 1990), key(12, 30, 1930), key(12, 31, 1980)};
    const struct {
        platform::DateTime today;
        int days;
        std::vector<std::size_t> order;
    } cases[] = {
        {{2026, 12, 30}, 5, {4, 5, 6, 0, 1}},
        {{2026, 12, 30}, 1, {4, 5}},
        {{2026, 12, 31}, 366, {6, 0, 1, 2, 3, 4, 5}},
        {{2027, 2, 28}, 1, {2, 3}},
        {{2028, 2, 28}, 1, {2}},
        {{2028, 2, 28}, 2, {2, 3}},
        {{2026, 6, 1}, 30, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upcomingOrder(keys, c.today, c.days), c.order)
            << c.today.year << "-" << c.today.month << "-" << c.today.day << " within " << c.days;
    }
}

}  // namespace
}  // namespace talverine::batch
