#pragma once
// A PDF document drawn by cairo's PDF surface, with text set by Pango in
// fonts that fontconfig finds.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pdf_document.hpp"

namespace talverine::platform {

class CairoPdfDocument final : public PdfDocument {
public:
    // The first page is width x height; `title` goes into the document's
    // information.
    CairoPdfDocument(double width, double height, std::string_view title);
    ~CairoPdfDocument() override;
    CairoPdfDocument(const CairoPdfDocument&) = delete;
    CairoPdfDocument& operator=(const CairoPdfDocument&) = delete;

    void nextPage(double width, double height) override;
    void setPlacement(double x, double y, double scale) override;
    void text(double x, double y, std::string_view utf8, const FontStyle& font,
              std::optional<double> maxWidth = std::nullopt) override;
    void textLines(double x, double y, std::string_view lines, const FontStyle& font, double maxWidth,
                   std::span<const BoldSpan> bold = {}) override;
    double textWidth(std::string_view utf8, const FontStyle& font) override;
    bool canDraw(std::string_view utf8, const FontStyle& font) override;
    double lineHeight(const FontStyle& font) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void fill(double x, double y, double width, double height, double grey) override;
    std::optional<std::string> finish() override;

private:
    struct State;
    void useFont(const FontStyle& font);
    // Sets the text in the font into the one layout, its lines cut with an
    // ellipsis at maxWidth when given, else never broken.
    void layOut(std::string_view utf8, const FontStyle& font, std::optional<double> maxWidth);
    std::unique_ptr<State> state_;
};

}  // namespace talverine::platform
