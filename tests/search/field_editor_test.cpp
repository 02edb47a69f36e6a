/*
 * Feeds keys to editField and checks the text, cursor, cursor shape and tones that result. There
 * are two ways to observe it: let the script run out, which shows the field in mid-edit through
 * the exception, or press a leaving key, which returns an EditExit and trims the text. The field
 * starts where the screen cursor stands at the call. EditorState is passed in by the caller, so a
 * clear armed with Ctrl+Q can reach the next field.
 */
#include "search/field_editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.hpp"

namespace talverine::search {
namespace {

using platform::KeyCode;
using testing::FakePlatform;
using testing::ScriptExhausted;
using testing::textAt;
using namespace platform::key;

constexpr int kRow = 5;
constexpr int kCol = 10;

// What the editor shows while it waits for the key after the script.
struct Seen {
    std::string text;  // as edited, before leaving trims it
    int offset;        // of the cursor within the field
    // False means the overwrite shape, since editUntilWait accepts no third one.
    bool insertShape;
    int tones;
};

// The text is this function's own copy, which editField changes through a reference. When the keys
// run out the exception leaves editField early, so the copy still has the trailing blanks that a
// leaving key would trim.
Seen editUntilWait(FakePlatform& fake, EditorState& state, std::string text, std::size_t max,
                   const std::vector<KeyCode>& keys) {
    auto platform = fake.services();
    for (const KeyCode k : keys) fake.keyboard.press(k);
    // Must come before the call, as the offset returned below is counted from this column.
    fake.screen.locate(kRow, kCol);
    EXPECT_THROW(editField(platform, state, text, max), ScriptExhausted);
    EXPECT_TRUE(fake.screen.cursorVisible());
    EXPECT_EQ(fake.screen.cursorRow(), kRow);
    const platform::CursorShape shape = fake.screen.cursorShape();
    const bool insert = shape.startLine == kInsertCursor.startLine && shape.endLine == kInsertCursor.endLine;
    // Without this check an unknown shape would pass for overwrite mode.
    EXPECT_TRUE(insert || (shape.startLine == kOverwriteCursor.startLine && shape.endLine == kOverwriteCursor.endLine));
    return {text, fake.screen.cursorCol() - kCol, insert, fake.speaker.tones};
}

// Starts from a new platform and a new state, so neither tones nor a pending clear come in from an
// earlier case.
Seen editUntilWait(std::string text, std::size_t max, const std::vector<KeyCode>& keys) {
    FakePlatform fake;
    EditorState state;
    return editUntilWait(fake, state, std::move(text), max, keys);
}

std::vector<KeyCode> typed(std::string_view text) { return {text.begin(), text.end()}; }

TEST(EditField, ActsOnEachKeyOfItsTable) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t max;
        std::vector<KeyCode> keys;
        std::string edited;
        int offset;
        bool insertShape;
        int tones;
    };
    // Some rows traced: in "ab" with Ins, End, x, y, End goes to offset 1, x replaces b and moves
    // to 2, and y has nothing to replace and beeps. In "abcd" two Rights lead to offset 2 and
    // Backspace removes b; a blank at the end keeps the length at 4. In "abc def ghi" End stands
    // at 10 inside ghi, and Ctrl+Left goes to 4, not to 8. For Ctrl+Q then y the result is five
    // long, one more than "abcd": the y lengthens the text before all from offset 1 is blanked.
    const Case cases[] = {
        {"typing appends in insert mode", "", 17, typed("abc"), "abc", 3, true, 0},
        {"insert puts the character before the cursor", "abc", 17, {Right, 'X'}, "aXbc", 2, true, 0},
        {"moves in an empty field stay at 0", "", 17, {Right, End, CtrlRight, CtrlLeft, Left, Home}, "", 0, true, 0},
        {"overwrite replaces", "abc", 17, {Ins, 'X'}, "Xbc", 1, false, 0},
        {"an empty field takes nothing in overwrite", "", 17, {Ins, 'a', 'b'}, "", 0, false, 2},
        {"nothing is added past the end in overwrite", "ab", 17, {Ins, End, 'x', 'y'}, "ax", 2, false, 1},
        {"Ins twice is insert again", "ab", 17, {Ins, Ins, 'x'}, "xab", 1, true, 0},
        {"a full field cuts the last character off", "n", 1, {'x'}, "x", 1, true, 0},
        {"at the end of a full field typing beeps", "n", 1, {'x', 'z'}, "x", 1, true, 1},
        {"insert at the last place of a full field", "abcde", 5, {End, 'X', 'Y'}, "abcdX", 5, true, 1},
        {"Backspace closes up and keeps the length", "abcd", 17, {Right, Right, Backspace}, "acd ", 1, true, 0},
        {"Backspace at 0 does nothing", "abcd", 17, {Backspace}, "abcd", 0, true, 0},
        {"Del closes up under the cursor", "abcd", 17, {Right, Del}, "acd ", 1, true, 0},
        {"Del past the end does nothing", "", 17, {'a', Del}, "a", 1, true, 0},
        {"Left stops at 0", "abc", 17, {Right, Left, Left}, "abc", 0, true, 0},
        {"Right stops at the last character", "abc", 17, {Right, Right, Right, Right}, "abc", 2, true, 0},
        {"End goes to the last character", "abc", 17, {End}, "abc", 2, true, 0},
        {"Home goes to 0", "abc", 17, {End, Home}, "abc", 0, true, 0},
        {"Ctrl+Right to the next word", "ab  cd ef", 17, {CtrlRight}, "ab  cd ef", 4, true, 0},
        {"Ctrl+Right twice", "ab  cd ef", 17, {CtrlRight, CtrlRight}, "ab  cd ef", 7, true, 0},
        {"Ctrl+Right stops at the last character", "ab  cd ef", 17, {CtrlRight, CtrlRight, CtrlRight}, "ab  cd ef", 8,
         true, 0},
        {"Ctrl+Right past the end stays", "", 17, {'a', 'b', CtrlRight}, "ab", 2, true, 0},
        {"Ctrl+Left to the word before the cursor's word", "abc def ghi", 17, {End, CtrlLeft}, "abc def ghi", 4, true,
         0},
        {"Ctrl+Left from a word's start", "abc def ghi", 17, {End, CtrlLeft, CtrlLeft}, "abc def ghi", 0, true, 0},
        {"Ctrl+Left from a blank", "abc def ghi", 17, {CtrlRight, CtrlRight, Left, CtrlLeft}, "abc def ghi", 4, true,
         0},
        {"Ctrl+Y blanks the text", "abc", 17, {Right, CtrlY}, "   ", 0, true, 0},
        {"Esc gives back the entry text in insert mode", "ab", 17, {End, 'x', 'y', Ins, Esc}, "ab", 0, true, 0},
        {"Ctrl+Q then y clears from the cursor", "abcd", 17, {Right, CtrlQ, 'y'}, "a    ", 1, true, 0},
        {"Ctrl+Q then Y types the Y", "abcd", 17, {Right, CtrlQ, 'Y'}, "aYbcd", 2, true, 0},
        {"another character drops the clear", "abcd", 17, {Right, CtrlQ, 'x', 'y'}, "axybcd", 3, true, 0},
        {"keys without a meaning beep", "ab", 17, {platform::scanKey(61), PgUp, PgDn, 1, 31, '\n'}, "ab", 0, true, 6},
    };
    for (const Case& c : cases) {
        const Seen seen = editUntilWait(c.text, c.max, c.keys);
        EXPECT_EQ(seen.text, c.edited) << c.what;
        EXPECT_EQ(seen.offset, c.offset) << c.what;
        EXPECT_EQ(seen.insertShape, c.insertShape) << c.what;
        EXPECT_EQ(seen.tones, c.tones) << c.what;
    }
}

TEST(EditField, BeepsAt999HertzForOneTick) {
    FakePlatform fake;
    EditorState state;
    // F10 has no meaning in the editor, so it brings out the error tone.
    editUntilWait(fake, state, "", 17, {F10});
    EXPECT_EQ(fake.speaker.tones, 1);
    EXPECT_EQ(fake.speaker.lastHertz, 999);
    EXPECT_EQ(fake.speaker.lastTicks, 1);
    // Tones and beeps are counted apart; the editor must use the tone.
    EXPECT_EQ(fake.speaker.beeps, 0);
}

TEST(EditField, LeavesWithEachLeavingKeyAndTrimsTrailingBlanks) {
    const std::pair<KeyCode, EditExit> cases[] = {
        {Enter, EditExit::Next}, {Tab, EditExit::Next},   {ShiftTab, EditExit::Previous}, {Up, EditExit::Up},
        {Down, EditExit::Down},  {F1, EditExit::Search},  {F2, EditExit::Quit},
    };
    for (const auto& [leaving, exit] : cases) {
        FakePlatform fake;
        auto platform = fake.services();
        EditorState state;
        // Blanks on both sides show that only the trailing ones are trimmed.
        std::string text = "  ab  ";
        fake.keyboard.press(leaving);
        fake.screen.locate(kRow, kCol);
        EXPECT_EQ(editField(platform, state, text, 17), exit) << leaving;
        EXPECT_EQ(text, "  ab") << leaving;
        EXPECT_EQ(fake.speaker.tones, 0);
    }
}

TEST(EditField, CtrlYThenEnterLeavesAnEmptyText) {
    FakePlatform fake;
    auto platform = fake.services();
    EditorState state;
    std::string text = "SMITH";
    // Ctrl+Y alone leaves five blanks, which the trimming on Enter reduces to an empty text.
    fake.keyboard.press({CtrlY, Enter});
    EXPECT_EQ(editField(platform, state, text, 17), EditExit::Next);
    EXPECT_EQ(text, "");
}

TEST(EditField, WritesTheTextAtTheCursorAndBlanksWhatAShorterTextLeaves) {
    FakePlatform fake;
    EditorState state;
    // The dots show which columns the editor touches. The window read below covers columns 9 to
    // 15, one before the field and six from its start.
    fake.screen.writeAt(kRow, 1, std::string(30, '.'));
    editUntilWait(fake, state, "ab", 17, {End, 'x', 'y', 'z'});
    // The five characters fill columns 10 to 14. The dot in column 15 survives, so the editor does
    // not paint all 17 places of the field.
    EXPECT_EQ(textAt(fake.screen, kRow, kCol - 1, 7), ".axyzb.");

    FakePlatform again;
    again.screen.writeAt(kRow, 1, std::string(30, '.'));
    editUntilWait(again, state, "ab", 17, {End, 'x', 'y', 'z', Esc});
    // Esc brings back two characters, and the three columns the longer text had covered must turn
    // blank.
    EXPECT_EQ(textAt(again.screen, kRow, kCol - 1, 7), ".ab   .");
}

TEST(EditField, PendingClearOutlivesTheCallAndClearsTheNextField) {
    FakePlatform fake;
    auto platform = fake.services();
    EditorState state;
    std::string first = "abc";
    // Enter leaves without disarming the clear, and the text of this field stays whole.
    fake.keyboard.press({CtrlQ, Enter});
    EXPECT_EQ(editField(platform, state, first, 17), EditExit::Next);
    EXPECT_EQ(first, "abc");
    EXPECT_TRUE(state.pendingClear);

    std::string second = "SMITH";
    // The cursor starts at offset 0, so the clear takes the whole text, the y included, and
    // trimming leaves nothing.
    fake.keyboard.press({'y', Enter});
    editField(platform, state, second, 17);
    EXPECT_EQ(second, "");
    EXPECT_FALSE(state.pendingClear);

    // Only the first character after Ctrl+Q clears.
    std::string third = "JONES";
    fake.keyboard.press({'y', Enter});
    editField(platform, state, third, 17);
    // The clear was used up in the second field, so here the y is an ordinary character inserted
    // at the start.
    EXPECT_EQ(third, "yJONES");
}

}  // namespace
}  // namespace talverine::search
