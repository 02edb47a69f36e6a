#pragma once
// One line of text edited in place on the screen, at the cursor position
// the caller leaves, with insert and overwrite, word moves, clearing and
// the keys that leave the field.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.hpp"

namespace talverine::search {

// How a field was left; the values are those the search form acts on.
enum class EditExit : std::int16_t { Next = 0, Previous = -2, Up = 1, Down = -1, Search = 100, Quit = -100 };

// What the editor keeps from one field to the next: Ctrl+Q arms a clear
// that the next typed character carries out (or drops), in whatever field
// it is typed.
struct EditorState {
    bool pendingClear = false;
};

// The cursor shapes of the two typing modes (scan lines of the cell).
inline constexpr platform::CursorShape kInsertCursor{6, 7};
inline constexpr platform::CursorShape kOverwriteCursor{1, 7};

// Edits `text` (at most `maxLength` characters grow by insertion) at the
// cursor's position in the colours in force, until a leaving key. On return
// the text has lost its trailing blanks.
EditExit editField(platform::Platform& platform, EditorState& state, std::string& text, std::size_t maxLength);

}  // namespace talverine::search
