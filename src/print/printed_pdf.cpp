/*
 * Lays printed bytes out as a PDF, drawing the runs from printedPages at the position and scale
 * that placePage gives. Both fonts are measured on the document itself, so it must exist before
 * they are sized.
 */
#include "print/printed_pdf.hpp"

#include "print/cairo_pdf_document.hpp"
#include "print/printed_pages.hpp"

namespace talverine::platform {

namespace {

constexpr std::string_view kPrinterFont = "DejaVu Sans Mono";

// The size at which the font's characters stand `pitch` points apart.
FontStyle fontAtPitch(PdfDocument& pdf, double pitch) {
    // Takes width to grow evenly with size: ten zeros 600 wide at size 100 make 60 a character, so
    // a pitch of 6 gives size 10.
    FontStyle font{std::string(kPrinterFont), 100};
    const double advance = pdf.textWidth("0000000000", font) / 10;  // of one character at size 100
    font.size = 100 * pitch / advance;
    return font;
}

}  // namespace

std::optional<std::string> printedPdf(std::string_view bytes, const Paper& paper, std::string_view title) {
    const std::vector<PrintedPage> pages = printedPages(bytes);
    CairoPdfDocument pdf(paper.width, paper.height, title);
    const FontStyle normal = fontAtPitch(pdf, kNormalPitch);
    const FontStyle compressed = fontAtPitch(pdf, kCompressedPitch);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The first page uses the sheet the document was created with.
        if (i > 0) pdf.nextPage(paper.width, paper.height);
        const PrintedPage& page = pages[i];
        const PagePlacement place = placePage(page, paper);
        pdf.setPlacement(place.x, place.y, place.scale);
        for (const PrintedRun& run : page.runs)
            pdf.text(run.x, run.line * kLinePitch, run.text, run.compressed ? compressed : normal);
    }
    return pdf.finish();
}

}  // namespace talverine::platform
