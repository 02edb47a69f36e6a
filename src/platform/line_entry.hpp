#pragma once
// One typed line, as the DOS console reads it: the characters are echoed at
// the cursor, Backspace takes the last one back, Esc clears the line and
// Enter ends it. Keys that are not characters are ignored.

#include <string>

#include "platform/keyboard.hpp"
#include "platform/screen.hpp"

namespace talverine::platform {

inline constexpr std::size_t kMaxLineLength = 127;

// The field runs from the cursor to the end of its row; a longer line
// scrolls within it so the end of the text stays in view. The cursor is
// shown while the line is typed.
std::string readLine(Screen& screen, Keyboard& keyboard, std::size_t maxLength = kMaxLineLength);

}  // namespace talverine::platform
