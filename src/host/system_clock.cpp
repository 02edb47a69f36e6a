/*
 * Reads the system time and gives it as local calendar fields.
 */
#include "host/system_clock.hpp"

#include <ctime>

namespace talverine::platform {

DateTime SystemClock::now() const {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year 95 and tm_mon 0 become 1995 and 1.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace talverine::platform
