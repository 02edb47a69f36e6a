#pragma once
// A PDF document drawn page by page. Sizes and places are in points
// (1/72 inch) from the top left corner of the page. The print module draws
// it with cairo and Pango (cairo_pdf_document.hpp).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace talverine::platform {

struct FontStyle {
    std::string family;
    double size = 10;  // points
    bool bold = false;
};

// Bytes `from` to `to` of a text, set in bold.
struct BoldSpan {
    std::size_t from = 0;
    std::size_t to = 0;
};

class PdfDocument {
public:
    virtual ~PdfDocument() = default;

    // Ends the page drawn so far; what follows is drawn on a new page.
    virtual void nextPage(double width, double height) = 0;

    // Draws what follows `scale` times its size, with the point (0, 0) at
    // x, y of the page; scale 1 at 0, 0 is the page itself.
    virtual void setPlacement(double x, double y, double scale) = 0;

    // UTF-8 text in one line, the top of its line box at y, starting at x.
    // A text wider than maxWidth (when given) is cut and ends in an ellipsis.
    virtual void text(double x, double y, std::string_view utf8, const FontStyle& font,
                      std::optional<double> maxWidth = std::nullopt) = 0;
    // Lines of UTF-8 text separated by line feeds, one under the other from
    // y, each cut with an ellipsis at maxWidth, the spans in bold: one
    // layout for them all.
    virtual void textLines(double x, double y, std::string_view lines, const FontStyle& font, double maxWidth,
                           std::span<const BoldSpan> bold = {}) = 0;
    // The width of the text and the height of its line box.
    virtual double textWidth(std::string_view utf8, const FontStyle& font) = 0;
    // Whether some installed font has a glyph for every character of the
    // text: what none has would be drawn as an empty box.
    virtual bool canDraw(std::string_view utf8, const FontStyle& font) = 0;
    virtual double lineHeight(const FontStyle& font) = 0;

    virtual void line(double x1, double y1, double x2, double y2, double width) = 0;
    // A rectangle filled with a grey from 0 (black) to 1 (white).
    virtual void fill(double x, double y, double width, double height, double grey) = 0;

    // The finished document; nothing when it could not be made (no memory,
    // a font that could not be embedded).
    virtual std::optional<std::string> finish() = 0;
};

}  // namespace talverine::platform
