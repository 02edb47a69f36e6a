#pragma once
// Key codes as the PC keyboard gives them: an ordinary key is its character
// code (1 to 255); a key that sends no character is 256 times its scan code.

#include <cstdint>

namespace talverine::platform {

using KeyCode = std::int32_t;

constexpr KeyCode scanKey(int scanCode) { return scanCode * 256; }

namespace key {
inline constexpr KeyCode Backspace = 8;
inline constexpr KeyCode Tab = 9;
inline constexpr KeyCode Enter = 13;
inline constexpr KeyCode CtrlQ = 17;
inline constexpr KeyCode CtrlY = 25;
inline constexpr KeyCode Esc = 27;

inline constexpr KeyCode ShiftTab = scanKey(15);
inline constexpr KeyCode F1 = scanKey(59);
inline constexpr KeyCode F2 = scanKey(60);
inline constexpr KeyCode F10 = scanKey(68);
inline constexpr KeyCode Home = scanKey(71);
inline constexpr KeyCode Up = scanKey(72);
inline constexpr KeyCode PgUp = scanKey(73);
inline constexpr KeyCode Left = scanKey(75);
inline constexpr KeyCode Right = scanKey(77);
inline constexpr KeyCode End = scanKey(79);
inline constexpr KeyCode Down = scanKey(80);
inline constexpr KeyCode PgDn = scanKey(81);
inline constexpr KeyCode Ins = scanKey(82);
inline constexpr KeyCode Del = scanKey(83);
inline constexpr KeyCode CtrlLeft = scanKey(115);
inline constexpr KeyCode CtrlRight = scanKey(116);

// F1 to F10 are scan codes 59 to 68.
constexpr KeyCode function(int n) { return scanKey(58 + n); }
}  // namespace key

}  // namespace talverine::platform
