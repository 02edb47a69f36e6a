#pragma once
// A PDF document drawn page by page: cairo's PDF surface, with text set by
// Pango in fonts that fontconfig finds. Sizes and places are in points
// (1/72 inch) from the top left corner of the page.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace talverine::platform {

struct FontStyle {
    std::string family;
    double size = 10;  // points
    bool bold = false;
};

class PdfDocument {
public:
    // The first page is width x height; `title` goes into the document's
    // information.
    PdfDocument(double width, double height, std::string_view title);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Ends the page drawn so far; what follows is drawn on a new page.
    void nextPage(double width, double height);

    // Draws what follows `scale` times its size, with the point (0, 0) at
    // x, y of the page; scale 1 at 0, 0 is the page itself.
    void setPlacement(double x, double y, double scale);

    // UTF-8 text in one line, the top of its line box at y, starting at x.
    // A text wider than maxWidth (when given) is cut and ends in an ellipsis.
    void text(double x, double y, std::string_view utf8, const FontStyle& font,
              std::optional<double> maxWidth = std::nullopt);
    // Lines of UTF-8 text separated by line feeds, one under the other from
    // y, each cut with an ellipsis at maxWidth: one layout for them all.
    void textLines(double x, double y, std::string_view lines, const FontStyle& font, double maxWidth);
    // The width of the text and the height of its line box.
    double textWidth(std::string_view utf8, const FontStyle& font);
    double lineHeight(const FontStyle& font);

    void line(double x1, double y1, double x2, double y2, double width);
    // A rectangle filled with a grey from 0 (black) to 1 (white).
    void fill(double x, double y, double width, double height, double grey);

    // The finished document; nothing when cairo could not make it (no
    // memory, a font it could not embed).
    std::optional<std::string> finish();

private:
    struct State;
    void useFont(const FontStyle& font);
    std::unique_ptr<State> state_;
};

}  // namespace talverine::platform
