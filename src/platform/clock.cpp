#include "platform/clock.hpp"

#include <array>
#include <ctime>

namespace talverine::platform {

DateTime SystemClock::now() const {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour, local.tm_min, local.tm_sec};
}

std::string_view monthAbbrev(int month) {
    static constexpr std::array<std::string_view, 12> kWords{
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12) return {};
    return kWords[static_cast<std::size_t>(month - 1)];
}

}  // namespace talverine::platform
