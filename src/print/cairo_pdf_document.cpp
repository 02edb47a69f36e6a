/*
 * Draws pages into a PDF held in memory: cairo's PDF surface hands its output to appendBytes,
 * which gathers it in State::bytes until finish() moves it out. One cairo context and one Pango
 * layout serve the whole document, so what a call sets on the layout (text, font, width) stays
 * until another call changes it. Text calls therefore set the layout up through layOut or useFont
 * first, then draw or measure it. finish() releases the layout and the context, so no drawing or
 * measuring may follow it.
 */
#include "print/cairo_pdf_document.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <new>
#include <string>

namespace talverine::platform {

namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct ObjectRelease {
    void operator()(void* object) const { g_object_unref(object); }
};
struct FontRelease {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
struct OptionsRelease {
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

// cairo calls this with the address of State::bytes as closure. No exception may pass through
// cairo's C code, so running out of memory becomes a status, which the surface keeps and finish()
// reads.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

// Rounds to the nearest Pango unit, 1024 to a point: 0.7 points are 716.8 units and give 717. The
// added half rounds correctly only for values that are not negative.
int pangoUnits(double points) { return static_cast<int>(points * PANGO_SCALE + 0.5); }

}  // namespace

// The order of the members matters: they are destroyed from the last to the first. A surface that
// finish() never closed writes its remaining output when it is destroyed, so bytes must outlive it
// and stands before it.
struct CairoPdfDocument::State {
    std::string bytes;
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface;
    std::unique_ptr<cairo_t, ContextRelease> context;
    std::unique_ptr<PangoLayout, ObjectRelease> layout;
    std::unique_ptr<PangoFontDescription, FontRelease> font;
    FontStyle fontStyle;
    bool finished = false;
};

CairoPdfDocument::CairoPdfDocument(double width, double height, std::string_view title)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    // The surface keeps the address of bytes; it stays valid because State lives on the heap.
    // Failures are not checked here: cairo gives back an object in an error state, and finish()
    // reads that state.
    s.surface.reset(cairo_pdf_surface_create_for_stream(appendBytes, &s.bytes, width, height));
    const std::string titleText(title);
    cairo_pdf_surface_set_metadata(s.surface.get(), CAIRO_PDF_METADATA_TITLE, titleText.c_str());
    cairo_pdf_surface_set_metadata(s.surface.get(), CAIRO_PDF_METADATA_CREATOR, "talverine");
    s.context.reset(cairo_create(s.surface.get()));
    s.layout.reset(pango_cairo_create_layout(s.context.get()));
    // Unhinted metrics: a character takes the same width at every size and
    // on every page, which lines of a fixed pitch rely on.
    const std::unique_ptr<cairo_font_options_t, OptionsRelease> options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    PangoContext* context = pango_layout_get_context(s.layout.get());
    pango_cairo_context_set_font_options(context, options.get());
    // Glyphs at their own advances, not rounded to whole points: even
    // spacing at small sizes, and a page that says each line's glyphs
    // once instead of each glyph's place.
    pango_context_set_round_glyph_positions(context, FALSE);
    // The font options and the rounding were changed after the layout was made, so it has to be
    // told to drop what it worked out from the old context.
    pango_layout_context_changed(s.layout.get());
}

CairoPdfDocument::~CairoPdfDocument() = default;

void CairoPdfDocument::nextPage(double width, double height) {
    // Ends the current page before the size is changed, so that the new size applies to the next
    // page only. cairo keeps its matrix from page to page, hence the reset of the placement.
    cairo_show_page(state_->context.get());
    cairo_pdf_surface_set_size(state_->surface.get(), width, height);
    setPlacement(0, 0, 1);
}

void CairoPdfDocument::setPlacement(double x, double y, double scale) {
    cairo_t* cr = state_->context.get();
    // Starts from the identity, so placements replace each other instead of adding up. The shift
    // comes before the scale and is not scaled itself: with x 10, y 20 and scale 2, the point (5,
    // 5) lands at (20, 30).
    cairo_identity_matrix(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    pango_cairo_update_layout(cr, state_->layout.get());
}

void CairoPdfDocument::useFont(const FontStyle& font) {
    State& s = *state_;
    // Setting a font makes Pango lay the text out anew, so the same font is not set twice. A field
    // added to FontStyle that alters the font must be compared here too.
    if (s.font && s.fontStyle.family == font.family && s.fontStyle.size == font.size && s.fontStyle.bold == font.bold)
        return;
    s.font.reset(pango_font_description_new());
    pango_font_description_set_family(s.font.get(), font.family.c_str());
    // An absolute size is in the units of the page; an ordinary one would also be scaled by the
    // font map's resolution.
    pango_font_description_set_absolute_size(s.font.get(), font.size * PANGO_SCALE);
    pango_font_description_set_weight(s.font.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(s.layout.get(), s.font.get());
    s.fontStyle = font;
}

void CairoPdfDocument::layOut(std::string_view utf8, const FontStyle& font, std::optional<double> maxWidth) {
    useFont(font);
    PangoLayout* layout = state_->layout.get();
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    // Both settings are made on every call, because the layout still has those of the text before;
    // -1 removes the width limit.
    pango_layout_set_width(layout, maxWidth ? pangoUnits(*maxWidth) : -1);
    pango_layout_set_ellipsize(layout, maxWidth ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
}

void CairoPdfDocument::text(double x, double y, std::string_view utf8, const FontStyle& font,
                            std::optional<double> maxWidth) {
    layOut(utf8, font, maxWidth);
    // The point is the top left corner of the layout, not the start of a baseline.
    cairo_move_to(state_->context.get(), x, y);
    pango_cairo_show_layout(state_->context.get(), state_->layout.get());
}

void CairoPdfDocument::textLines(double x, double y, std::string_view lines, const FontStyle& font,
                                 double maxWidth, std::span<const BoldSpan> bold) {
    // Each paragraph, a line of its own, is cut to one line.
    layOut(lines, font, maxWidth);
    PangoLayout* layout = state_->layout.get();
    if (!bold.empty()) {
        PangoAttrList* attributes = pango_attr_list_new();
        for (const BoldSpan& span : bold) {
            PangoAttribute* weight = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
            // Pango counts in bytes of the UTF-8 text, with the end left out: from 0 to 3 makes
            // the first three bytes bold.
            weight->start_index = static_cast<guint>(span.from);
            weight->end_index = static_cast<guint>(span.to);
            // The list takes over the attribute, so only the list is released below; the layout
            // holds its own reference to it.
            pango_attr_list_insert(attributes, weight);
        }
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    cairo_move_to(state_->context.get(), x, y);
    pango_cairo_show_layout(state_->context.get(), layout);
    // The layout serves every other text after this one.
    if (!bold.empty()) pango_layout_set_attributes(layout, nullptr);
}

double CairoPdfDocument::textWidth(std::string_view utf8, const FontStyle& font) {
    layOut(utf8, font, std::nullopt);
    PangoRectangle logical{};
    // The logical rectangle counts the advances of the glyphs, not just their ink. Of several
    // lines it gives the widest.
    pango_layout_get_extents(state_->layout.get(), nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

bool CairoPdfDocument::canDraw(std::string_view utf8, const FontStyle& font) {
    layOut(utf8, font, std::nullopt);
    // Pango falls back through every font fontconfig knows before it gives
    // up on a character.
    return pango_layout_get_unknown_glyphs_count(state_->layout.get()) == 0;
}

double CairoPdfDocument::lineHeight(const FontStyle& font) {
    useFont(font);
    PangoLayout* layout = state_->layout.get();
    pango_layout_set_text(layout, "X", 1);
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    return static_cast<double>(logical.height) / PANGO_SCALE;
}

void CairoPdfDocument::line(double x1, double y1, double x2, double y2, double width) {
    cairo_t* cr = state_->context.get();
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void CairoPdfDocument::fill(double x, double y, double width, double height, double grey) {
    cairo_t* cr = state_->context.get();
    // Saved and restored so that the grey does not colour the text and lines drawn later.
    cairo_save(cr);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

std::optional<std::string> CairoPdfDocument::finish() {
    State& s = *state_;
    if (s.finished) return std::nullopt;
    // Set before the work, so a finish that failed cannot be tried again.
    s.finished = true;
    cairo_show_page(s.context.get());
    // Read before the context is released: a drawing error stays in the context's status.
    const bool drawn = cairo_status(s.context.get()) == CAIRO_STATUS_SUCCESS;
    s.layout.reset();
    s.context.reset();
    // Writes the rest of the PDF through appendBytes, so the surface's status and the bytes are
    // final only after this.
    cairo_surface_finish(s.surface.get());
    if (!drawn || cairo_surface_status(s.surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return std::move(s.bytes);
}

}  // namespace talverine::platform
