/*
 * Reads keys and edits one line of text on the screen. readLine() takes its keys from waitKey(),
 * changes the text and redraws the whole field from the cell where the cursor stood at the start.
 */
#include "platform/line_entry.hpp"

#include <algorithm>

namespace talverine::platform {

KeyCode waitKey(Keyboard& keyboard) {
    for (;;) {
        if (auto key = keyboard.poll(std::chrono::milliseconds(1000))) return *key;
    }
}

std::string readLine(Screen& screen, Keyboard& keyboard, std::size_t maxLength) {
    const int row = screen.cursorRow();
    const int col = screen.cursorCol();
    // The last column is kept for the cursor.
    const auto width = static_cast<std::size_t>(std::max(1, kScreenCols - col));
    std::string text;
    std::size_t shown = 0;  // characters drawn last time, to blank what is left over

    auto redraw = [&] {
        // Keeps the tail in view: with a width of 10 and 13 characters typed, first is 3 and
        // characters 3 to 12 are drawn.
        const std::size_t first = text.size() > width ? text.size() - width : 0;
        const std::string_view visible = std::string_view(text).substr(first);
        screen.writeAt(row, col, visible);
        // After Esc on five shown characters, five blanks are written; they move the cursor on, so
        // it is put back behind the text.
        if (shown > visible.size()) {
            screen.write(std::string(shown - visible.size(), ' '));
            screen.locate(row, col + static_cast<int>(visible.size()));
        }
        shown = visible.size();
    };

    // The cursor shows where typing goes while the line is read.
    const bool cursorWasVisible = screen.cursorVisible();
    screen.showCursor(true);
    for (;;) {
        const KeyCode key = waitKey(keyboard);
        if (key == key::Enter) {
            screen.showCursor(cursorWasVisible);
            return text;
        }
        if (key == key::Backspace) {
            if (!text.empty()) text.pop_back();
        } else if (key == key::Esc) {
            text.clear();
        } else if (key >= 32 && key <= 255 && text.size() < maxLength) {
            // Keys without a character are multiples of 256, so the limit of 255 keeps them out.
            text.push_back(static_cast<char>(key));
        } else {
            continue;
        }
        redraw();
    }
}

}  // namespace talverine::platform
