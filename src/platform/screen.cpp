/*
 * Keeps a grid of character cells, a cursor and a current attribute that later writes and clears
 * use. Writing passes each byte through put, which may leave the cursor one row too low until
 * write brings it back. Changes to cells or cursor raise the generation count.
 */
#include "platform/screen.hpp"

#include <algorithm>

namespace talverine::platform {

namespace {
constexpr std::size_t cellIndex(int row, int col) {
    // Row 2, column 1 gives 80; row 25, column 80 gives 1999, the last cell.
    return static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1));
}
}  // namespace

Screen::Screen() { clear(); }

void Screen::setColors(int foreground, int background) {
    attr_ = makeAttribute(foreground, background);
}

void Screen::locate(int row, int col) {
    row_ = std::clamp(row, 1, kScreenRows);
    col_ = std::clamp(col, 1, kScreenCols);
    ++generation_;
}

void Screen::put(std::uint8_t ch) {
    // True only after the last cell was filled within the same write; the remaining bytes are
    // dropped.
    if (row_ > kScreenRows) return;
    cells_[cellIndex(row_, col_)] = Cell{ch, attr_};
    if (++col_ > kScreenCols) {
        col_ = 1;
        ++row_;
    }
}

void Screen::write(std::string_view text) {
    for (char c : text) put(static_cast<std::uint8_t>(c));
    // The cursor never rests outside the screen; after the last cell it
    // stays on the last column.
    if (row_ > kScreenRows) {
        // The next write without a locate therefore overwrites the last cell.
        row_ = kScreenRows;
        col_ = kScreenCols;
    }
    ++generation_;
}

void Screen::writeAt(int row, int col, std::string_view text) {
    locate(row, col);
    write(text);
}

void Screen::clear() {
    cells_.fill(Cell{' ', attr_});
    row_ = 1;
    col_ = 1;
    ++generation_;
}

void Screen::showCursor(bool visible) {
    cursorVisible_ = visible;
    ++generation_;
}

void Screen::setCursorShape(CursorShape shape) {
    shape_ = shape;
    ++generation_;
}

std::string Screen::rowText(int row) const {
    std::string text(kScreenCols, ' ');
    for (int col = 1; col <= kScreenCols; ++col)
        text[static_cast<std::size_t>(col - 1)] = static_cast<char>(at(row, col).ch);
    return text;
}

}  // namespace talverine::platform
