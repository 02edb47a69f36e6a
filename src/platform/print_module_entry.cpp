// The print module's entry: the PrintModule of cairo, Pango, libpaper and
// libcups, for the program to load.

#include <type_traits>
#include <utility>

#include "platform/cairo_pdf_document.hpp"
#include "platform/cups_printer.hpp"
#include "platform/print_module.hpp"
#include "platform/system_paper.hpp"

namespace talverine::platform {

namespace {

class LibraryPrintModule final : public PrintModule {
public:
    // Without platform:: the name would find this member, which would call itself without end.
    Paper systemPaper() const override { return platform::systemPaper(); }

    std::unique_ptr<PdfDocument> pdfDocument(double width, double height, std::string_view title) const override {
        return std::make_unique<CairoPdfDocument>(width, height, title);
    }

    std::unique_ptr<Printer> cupsPrinter(Printer& fallback, std::function<bool()> endWanted,
                                         std::function<bool()> cancelWanted) const override {
        auto printer = std::make_unique<CupsPrinter>(fallback, std::move(endWanted));
        // Set while the type is still CupsPrinter; the caller gets it as a plain Printer, which it
        // owns.
        printer->cancelWhen(std::move(cancelWanted));
        return printer;
    }
};

}  // namespace

}  // namespace talverine::platform

// C linkage keeps the name unmangled, so that dlsym finds it under kEntry.
extern "C" __attribute__((visibility("default"))) const talverine::platform::PrintModule* talverine_print_module(
    int interfaceVersion) {
    // Static, so the pointer handed out stays good after the return.
    static const talverine::platform::LibraryPrintModule module;
    // A program asking for interface 2 while kInterface is 1 gets nullptr, before any virtual call
    // could go through a mismatched class.
    return interfaceVersion == talverine::platform::PrintModule::kInterface ? &module : nullptr;
}

// The loader casts an untyped pointer to ModuleEntry, so a wrong signature can be caught at
// compile time here but not there.
static_assert(std::is_same_v<decltype(talverine_print_module),
                             talverine::platform::ModuleEntry<talverine::platform::PrintModule>>,
              "the entry is what the program looks it up as");
