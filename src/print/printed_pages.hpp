#pragma once
// The sheets a PC printer makes of the bytes it is sent: lines at 6 lines
// per inch, characters at 10 per inch, or 17 in compressed print. CR goes
// back to the start of the line, LF on to the next line, a form feed on to
// a new page; byte 15 switches compressed print on and byte 18 off. The
// other control bytes take no room; every other byte is the character of
// the PC character set.

#include <string>
#include <string_view>
#include <vector>

#include "platform/paper.hpp"

namespace talverine::platform {

inline constexpr double kLinePitch = kPointsPerInch / 6;
inline constexpr double kNormalPitch = kPointsPerInch / 10;
inline constexpr double kCompressedPitch = kPointsPerInch / 17;

// Characters of one pitch that follow each other on a line, in UTF-8,
// without leading or trailing blanks.
struct PrintedRun {
    int line = 0;    // from 0 at the top of the page
    double x = 0;    // points from the left edge of the printed area
    bool compressed = false;
    std::string text;
};

struct PrintedPage {
    std::vector<PrintedRun> runs;
    int lines = 0;     // down to the last line that holds a character
    double width = 0;  // points to the right edge of the rightmost character
};

// The pages in the bytes. Form feeds end pages; whatever follows the last
// one is a page only if it holds a character, so an output that ends with
// a form feed (and compressed print off) gives no empty sheet after it.
std::vector<PrintedPage> printedPages(std::string_view bytes);

// Where a page stands on the paper: at the top left of what the printer
// can print (a quarter inch from each edge at least), at its own size, or
// made smaller as a whole when the paper cannot hold it.
struct PagePlacement {
    double x = 0;
    double y = 0;
    double scale = 1;
};
PagePlacement placePage(const PrintedPage& page, const Paper& paper);

}  // namespace talverine::platform
