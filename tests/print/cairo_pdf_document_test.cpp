#include <gtest/gtest.h>

#include <string>

#include "print/cairo_pdf_document.hpp"

namespace talverine::platform {
namespace {

// Names in their own letters are drawn where a font has them; where none
// has, the calendar draws the name in Latin letters instead of boxes.
TEST(CairoPdfDocument, TellsWhetherSomeFontHasEveryLetter) {
    CairoPdfDocument document(595, 842, "test");
    const FontStyle font{"DejaVu Sans", 10, false};
    for (const char* drawn : {"Guðrún KRISTJÁNSDÓTTIR", "Kateřina NOVÁKOVÁ", "Łukasz WÓJCIK", "ШАДРИН", "Ελένη"})
        EXPECT_TRUE(document.canDraw(drawn, font)) << drawn;
    // A character of the private use planes, which no font of the system
    // gives a meaning to.
    EXPECT_FALSE(document.canDraw("Anna \xF3\xB0\x80\x80", font));
}

}  // namespace
}  // namespace talverine::platform
