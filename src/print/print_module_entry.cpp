// The print module's entry: the PrintModule of cairo, Pango, libpaper and
// libcups, for the program to load, and the identity of the build that made
// it, which the program checks before it calls anything.

#include <type_traits>
#include <utility>

#include "platform/print_module.hpp"
#include "print/cairo_pdf_document.hpp"
#include "print/cups_printer.hpp"
#include "print/system_paper.hpp"

namespace talverine::platform {

namespace {

class LibraryPrintModule final : public PrintModule {
public:
    Paper systemPaper() const override { return platform::systemPaper(); }

    std::unique_ptr<PdfDocument> pdfDocument(double width, double height, std::string_view title) const override {
        return std::make_unique<CairoPdfDocument>(width, height, title);
    }

    std::unique_ptr<Printer> cupsPrinter(Printer& fallback, std::function<bool()> endWanted,
                                         std::function<bool()> cancelWanted) const override {
        auto printer = std::make_unique<CupsPrinter>(fallback, std::move(endWanted));
        printer->cancelWhen(std::move(cancelWanted));
        return printer;
    }
};

}  // namespace

}  // namespace talverine::platform

extern "C" {

__attribute__((visibility("default"))) extern const char talverine_print_module_identity[] =
    TALVERINE_PRINT_MODULE_IDENTITY;

__attribute__((visibility("default"))) const talverine::platform::PrintModule* talverine_print_module() {
    static const talverine::platform::LibraryPrintModule module;
    return &module;
}

}  // extern "C"

static_assert(std::is_same_v<decltype(talverine_print_module), talverine::platform::PrintModuleEntry>,
              "the entry is what the program looks it up as");
