#pragma once
// What the program has from cairo, Pango, libpaper and libcups: PDF
// documents, the machine's paper and printing through CUPS. Linked into
// the program, those libraries and theirs (glib, fontconfig, X11, gnutls,
// Kerberos ...) would cost every start milliseconds of dynamic linking,
// so they live in the program's one plug-in, talverine-print.so (print/),
// that a run loads when it first prints or draws
// (host/print_module_loader.hpp).
//
// The program and the module each carry the build's identity of this
// interface: the version and a hash of this header and of those it
// includes, made by CMake when the build is set up. A module whose
// identity differs was built from other sources and is refused unused.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/paper.hpp"
#include "platform/pdf_document.hpp"
#include "platform/printer.hpp"

namespace talverine::platform {

class PrintModule {
public:
    // The module's file; the text its build's identity is exported as; and
    // its entry, which gives its PrintModule.
    static constexpr std::string_view kFile = "talverine-print.so";
    static constexpr const char* kIdentitySymbol = "talverine_print_module_identity";
    static constexpr const char* kEntry = "talverine_print_module";

    // The paper the machine is set up for: libpaper's choice (PAPERSIZE,
    // PAPERCONF, /etc/papersize), A4 when it names none it knows.
    virtual Paper systemPaper() const = 0;

    // A PDF document whose first page is width x height; `title` goes into
    // the document's information.
    virtual std::unique_ptr<PdfDocument> pdfDocument(double width, double height, std::string_view title) const = 0;

    // The printer when none is set: the CUPS queue that lp would choose,
    // and `fallback` where no CUPS scheduler answers (print/cups_printer.hpp).
    // `endWanted` tells that the program is ending, `cancelWanted` that
    // the user gives up an output the printer does not take; either may be
    // empty.
    virtual std::unique_ptr<Printer> cupsPrinter(Printer& fallback, std::function<bool()> endWanted,
                                                 std::function<bool()> cancelWanted) const = 0;

protected:
    ~PrintModule() = default;
};

// The type of the module's entry.
using PrintModuleEntry = const PrintModule*();

}  // namespace talverine::platform
