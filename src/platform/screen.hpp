#pragma once
// The 80 x 25 text screen of a PC colour adapter, kept in memory. The
// program draws only here; the terminal front (or a test) reads it back.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talverine::platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// PC text attribute: blink in bit 7, background in bits 4-6, foreground in
// bits 0-3.
using Attribute = std::uint8_t;

constexpr Attribute makeAttribute(int foreground, int background) {
    // A foreground of 16 or more is the blinking form of foreground - 16.
    const int blink = foreground >= 16 ? 0x80 : 0;
    return static_cast<Attribute>(blink | ((background & 7) << 4) | (foreground & 15));
}

struct Cell {
    std::uint8_t ch = ' ';  // a byte of the PC character set (code page 437)
    Attribute attr = makeAttribute(7, 0);
};

struct CursorShape {
    int startLine = 6;  // scan lines of the character cell, 0 (top) to 7
    int endLine = 7;
};

class Screen {
public:
    Screen();

    void setColors(int foreground, int background);
    Attribute attribute() const { return attr_; }

    // Rows and columns count from 1. Positions outside the screen are clamped.
    void locate(int row, int col);
    int cursorRow() const { return row_; }
    int cursorCol() const { return col_; }

    // Writes bytes of the PC character set at the cursor in the current
    // attribute and leaves the cursor after them. Text that passes column 80
    // goes on at column 1 of the next row; past the last cell it is dropped.
    void write(std::string_view text);
    void writeAt(int row, int col, std::string_view text);

    // Fills the whole screen with blanks in the current attribute and puts
    // the cursor at row 1, column 1.
    void clear();

    void showCursor(bool visible);
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorShape(CursorShape shape);
    CursorShape cursorShape() const { return shape_; }

    // Positions outside the screen are clamped.
    const Cell& at(int row, int col) const {
        row = row < 1 ? 1 : (row > kScreenRows ? kScreenRows : row);
        col = col < 1 ? 1 : (col > kScreenCols ? kScreenCols : col);
        return cells_[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
    }
    std::string rowText(int row) const;   // the 80 character bytes of a row
    Attribute attrAt(int row, int col) const { return at(row, col).attr; }

    // Changes on every modification, so a renderer can skip unchanged frames.
    std::uint64_t generation() const { return generation_; }

private:
    void put(std::uint8_t ch);

    std::array<Cell, kScreenRows * kScreenCols> cells_{};
    Attribute attr_ = makeAttribute(7, 0);
    int row_ = 1;
    int col_ = 1;
    bool cursorVisible_ = true;
    CursorShape shape_{};
    std::uint64_t generation_ = 0;
};

}  // namespace talverine::platform
