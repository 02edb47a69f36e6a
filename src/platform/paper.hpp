#pragma once
// Sheets of paper, measured in PDF points (1/72 inch).

#include <string>

namespace talverine::platform {

inline constexpr double kPointsPerInch = 72.0;

struct Paper {
    std::string name;  // as libpaper or the printer names it ("a4", "na_letter_8.5x11in")
    double width = 0;
    double height = 0;
    // What the printer cannot print on, at each edge; 0 when it does not say.
    double marginLeft = 0;
    double marginRight = 0;
    double marginTop = 0;
    double marginBottom = 0;
};

}  // namespace talverine::platform
