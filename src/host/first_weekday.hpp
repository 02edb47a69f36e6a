#pragma once
// The day a week starts on where the user lives.

namespace talverine::platform {

// 0 for Sunday to 6 for Saturday: the first weekday of the locale that
// LC_ALL, LC_TIME or LANG name; Monday for the C and POSIX locales, which
// say nothing of where the user lives, and where the locale is not
// installed.
int firstWeekday();

}  // namespace talverine::platform
