/*
 * Checks that firstWeekday gives 1, Monday, for neutral or unknown locales, changing LC_ALL for
 * the whole process and then putting it back.
 */
#include "host/first_weekday.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace talverine::platform {
namespace {

TEST(Weekdays, StartOnMondayWhereTheLocaleSaysNothing) {
    const char* kept = std::getenv("LC_ALL");
    // Copied because setenv may invalidate getenv's pointer.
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
