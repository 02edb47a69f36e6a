/*
 * Edits one form field in place: editField makes a LineEditor for a single visit, and its loop
 * draws the text, waits for a key, and either leaves or lets act change the text and the cursor.
 * The edits go straight into the caller's string, so they stand even when the field is left with
 * F2. Insert mode and the cursor start afresh on each visit; of the editor's own state only the
 * armed clear in EditorState carries over to the next field.
 */
#include "search/field_editor.hpp"

#include <algorithm>
#include <optional>

namespace talverine::search {

namespace {

using platform::KeyCode;
namespace key = platform::key;

constexpr int kBeepHertz = 999;

void beep(platform::Speaker& speaker) { speaker.tone(kBeepHertz, 1); }

std::optional<EditExit> exitFor(KeyCode code) {
    switch (code) {
        case key::Enter:
        case key::Tab: return EditExit::Next;
        case key::ShiftTab: return EditExit::Previous;
        case key::Up: return EditExit::Up;
        case key::Down: return EditExit::Down;
        case key::F1: return EditExit::Search;
        case key::F2: return EditExit::Quit;
        default: return std::nullopt;
    }
}

class LineEditor {
public:
    LineEditor(platform::Platform& platform, EditorState& state, std::string& text, std::size_t maxLength)
        : platform_(platform), state_(state), text_(text), entry_(text), maxLength_(maxLength),
          row_(platform.screen.cursorRow()), col_(platform.screen.cursorCol()), shown_(text.size()) {}

    EditExit run() {
        for (;;) {
            draw();
            const KeyCode code = platform::waitKey(platform_.keyboard);
            if (const auto exit = exitFor(code)) {
                // With nothing but blanks, find_last_not_of gives npos, and npos + 1 wraps to 0,
                // so the whole text goes.
                text_.erase(text_.find_last_not_of(' ') + 1);
                return *exit;
            }
            act(code);
        }
    }

private:
    std::size_t length() const { return text_.size(); }
    std::size_t last() const { return length() == 0 ? 0 : length() - 1; }
    // Past the end of the text there is no blank under the cursor.
    bool blankAt(std::size_t at) const { return at < length() && text_[at] == ' '; }

    void draw() {
        platform::Screen& screen = platform_.screen;
        screen.showCursor(false);
        screen.writeAt(row_, col_, text_);
        // What is left of a longer text from before is blanked.
        if (shown_ > length()) screen.write(std::string(shown_ - length(), ' '));
        shown_ = length();
        screen.locate(row_, col_ + static_cast<int>(cursor_));
        screen.setCursorShape(insert_ ? kInsertCursor : kOverwriteCursor);
        screen.showCursor(true);
    }

    void act(KeyCode code) {
        switch (code) {
            case key::Ins: insert_ = !insert_; break;
            case key::Backspace:
                if (cursor_ > 0) removeAt(--cursor_);
                break;
            case key::Del:
                if (cursor_ < length()) removeAt(cursor_);
                break;
            case key::Left:
                if (cursor_ > 0) --cursor_;
                break;
            case key::Right:
                // Stops on the last character; in a text that is not empty, the place just past it
                // is reached by typing.
                if (cursor_ + 1 < length()) ++cursor_;
                break;
            case key::Home: cursor_ = 0; break;
            case key::End: cursor_ = last(); break;
            case key::CtrlRight: nextWord(); break;
            case key::CtrlLeft: previousWord(); break;
            case key::CtrlY:
                text_.assign(length(), ' ');
                cursor_ = 0;
                break;
            case key::CtrlQ: state_.pendingClear = true; break;
            case key::Esc:
                // The entry text may be shorter than what is on the screen; the next draw blanks
                // the rest through shown_.
                text_ = entry_;
                cursor_ = 0;
                insert_ = true;
                break;
            default:
                if (code >= 32 && code <= 255) {
                    type(static_cast<char>(code));
                } else {
                    beep(platform_.speaker);
                }
        }
    }

    // The text keeps its length: the characters after `at` close up and a
    // blank enters at the end.
    void removeAt(std::size_t at) {
        text_.erase(at, 1);
        text_.push_back(' ');
    }

    void nextWord() {
        if (cursor_ >= length()) return;
        while (cursor_ < last() && !blankAt(cursor_)) ++cursor_;
        while (cursor_ < last() && blankAt(cursor_)) ++cursor_;
    }

    // Passes over the rest of the current word, the blanks before it and the word before those,
    // then steps off the blank it stopped on. In ANN MARY LEE with the cursor at 10, the loops
    // stop at 8, 7 and 3, and the result is 4, the M.
    void previousWord() {
        while (cursor_ > 0 && !blankAt(cursor_)) --cursor_;
        while (cursor_ > 0 && blankAt(cursor_)) --cursor_;
        while (cursor_ > 0 && !blankAt(cursor_)) --cursor_;
        if (cursor_ != 0) ++cursor_;
    }

    void type(char c) {
        if (insert_) {
            text_.insert(cursor_, 1, c);
            // In a full field the last character drops off the end; with the cursor past the end
            // that is the new one, and the beep below tells of it.
            if (length() > maxLength_) text_.resize(maxLength_);
        } else if (cursor_ < length()) {
            text_[cursor_] = c;
        }
        if (cursor_ < length()) {
            ++cursor_;
        } else {
            beep(platform_.speaker);
        }
        // Ctrl+Q then y clears from the cursor to the end, the y included.
        if (c == 'y' && state_.pendingClear && cursor_ > 0) {
            // The step back lands on the y just typed. ABCD with the cursor at 1 becomes AyBCD in
            // insert mode, cursor 2; back at 1, the fill leaves A and four blanks.
            --cursor_;
            std::fill(text_.begin() + static_cast<std::ptrdiff_t>(cursor_), text_.end(), ' ');
        }
        // Any typed character drops the clear; cursor keys and deletions leave it armed.
        state_.pendingClear = false;
    }

    platform::Platform& platform_;
    EditorState& state_;
    std::string& text_;
    const std::string entry_;
    const std::size_t maxLength_;
    const int row_;
    const int col_;
    std::size_t shown_;
    std::size_t cursor_ = 0;
    bool insert_ = true;
};

}  // namespace

EditExit editField(platform::Platform& platform, EditorState& state, std::string& text, std::size_t maxLength) {
    return LineEditor(platform, state, text, maxLength).run();
}

}  // namespace talverine::search
