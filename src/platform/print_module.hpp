#pragma once
// What the program has from cairo, Pango, libpaper and libcups: PDF
// documents, the machine's paper and printing through CUPS. Linked into
// the program, those libraries and theirs (glib, fontconfig, X11, gnutls,
// Kerberos ...) would cost every start milliseconds of dynamic linking,
// so they live in a module of their own, talverine-print.so, that a run
// loads when it first needs them (module_loader.hpp).

#include <functional>
#include <memory>
#include <string_view>

#include "platform/module_loader.hpp"
#include "platform/paper.hpp"
#include "platform/pdf_document.hpp"
#include "platform/printer.hpp"

namespace talverine::platform {

class PrintModule {
public:
    // The module's file, and the one function it exports, by this name: its
    // PrintModule, or nullptr when it was built for another version of this
    // interface than the one it is given. The version changes with every
    // change to this class, so that a module left from another build is
    // refused, not called.
    static constexpr std::string_view kFile = "talverine-print.so";
    static constexpr std::string_view kName = "print module";
    static constexpr const char* kEntry = "talverine_print_module";
    static constexpr int kInterface = 1;

    // The paper the machine is set up for: libpaper's choice (PAPERSIZE,
    // PAPERCONF, /etc/papersize), A4 when it names none it knows.
    virtual Paper systemPaper() const = 0;

    // A PDF document whose first page is width x height; `title` goes into
    // the document's information.
    virtual std::unique_ptr<PdfDocument> pdfDocument(double width, double height, std::string_view title) const = 0;

    // The printer when none is set: the CUPS queue that lp would choose,
    // and `fallback` where no CUPS scheduler answers (cups_printer.hpp).
    // `endWanted` tells that the program is ending, `cancelWanted` that
    // the user gives up an output the printer does not take; either may be
    // empty.
    virtual std::unique_ptr<Printer> cupsPrinter(Printer& fallback, std::function<bool()> endWanted,
                                                 std::function<bool()> cancelWanted) const = 0;

protected:
    ~PrintModule() = default;
};

using PrintModuleLoader = ModuleLoader<PrintModule>;

}  // namespace talverine::platform
