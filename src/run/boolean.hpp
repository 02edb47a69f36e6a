#pragma once
// The program's booleans: 16-bit integers, -1 for true and 0 for false;
// toggling is the bitwise complement.

#include <cstdint>

namespace talverine::run {

using Boolean = std::int16_t;
inline constexpr Boolean kTrue = -1;
inline constexpr Boolean kFalse = 0;
constexpr Boolean toggled(Boolean value) { return static_cast<Boolean>(~value); }
constexpr Boolean asBoolean(bool value) { return value ? kTrue : kFalse; }

}  // namespace talverine::run
