/*
 * Works out the first weekday from the user's time locale, read through glibc's own langinfo
 * items, and falls back to Monday when the locale tells nothing usable.
 */
#include "host/first_weekday.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstring>

#include "platform/clock.hpp"

namespace talverine::platform {

namespace {

constexpr int kMonday = 1;

// Owns a locale object apart from the process's global locale, which stays unchanged.
class TimeLocale {
public:
    TimeLocale() : locale_(::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {}
    ~TimeLocale() {
        if (locale_ != static_cast<locale_t>(0)) ::freelocale(locale_);
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    locale_t get() const { return locale_; }

private:
    locale_t locale_;
};

}  // namespace

int firstWeekday() {
    const TimeLocale locale;
    if (locale.get() == static_cast<locale_t>(0)) return kMonday;
    const char* name = ::nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), locale.get());
    if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
        std::strncmp(name, "C.", 2) == 0)
        return kMonday;
    // glibc gives a date that is day 1 of its week count, and which day of
    // that count the week starts on (1 for that date itself).
    const auto weekStart = static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(::nl_langinfo_l(_NL_TIME_WEEK_1STDAY, locale.get())));
    // The item is a single byte holding the number, not text, so its first char is read directly.
    const int firstDay = ::nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, locale.get())[0];
    if (firstDay < 1 || firstDay > 7) return kMonday;
    // The date is packed as yyyymmdd: 19971130 splits into 1997, 11 and 30, a Sunday. With start 0
    // and firstDay 2, the result is (0 + 2 - 1) % 7 = 1, Monday.
    const int start = weekdayOf(static_cast<int>(weekStart / 10000), static_cast<int>(weekStart / 100 % 100),
                                static_cast<int>(weekStart % 100));
    return (start + firstDay - 1) % 7;
}

}  // namespace talverine::platform
