#pragma once
// One printed output on its way to the printer: text broken at the line
// width, CR LF line ends and control bytes, sent in pieces of a few KiB.

#include <string>
#include <string_view>

#include "platform/printer.hpp"

namespace talverine::report {

namespace printer_byte {
inline constexpr char CompressedOn = 15;
inline constexpr char CompressedOff = 18;
inline constexpr char FormFeed = 12;
}  // namespace printer_byte

class PrinterStream {
public:
    explicit PrinterStream(platform::Printer& printer) : printer_(printer) {}

    // Columns per printed line: 80 in normal print, 137 in compressed.
    void setWidth(int columns) { width_ = columns; }

    // Bytes for the current line. Every byte, control bytes included, takes
    // one column; a byte that would stand past the width starts a new
    // printed line first, so a line of exactly the width stays one line.
    void put(std::string_view bytes);
    // Blanks up to `column` (1-based): the next byte stands there.
    void tab(int column);
    // Ends the current line with CR LF.
    void endLine();

    // Sends what is held; false once the printer has refused anything.
    bool flush();
    bool failed() const { return failed_; }

private:
    void putByte(char byte);

    platform::Printer& printer_;
    std::string pending_;
    int width_ = 80;
    int column_ = 0;  // bytes on the current printed line
    bool failed_ = false;
};

}  // namespace talverine::report
