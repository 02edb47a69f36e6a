/*
 * Asks for the CUPS module only when a print job begins, and keeps a notice of where output went
 * instead when there is none.
 */
#include "host/lazy_cups_printer.hpp"

#include <filesystem>
#include <string>
#include <utility>

namespace talverine::platform {

LazyCupsPrinter::LazyCupsPrinter(PrintModuleLoader& loader, Printer& fallback, std::function<bool()> endWanted,
                                 std::function<bool()> cancelWanted)
    : loader_(loader), fallback_(fallback), endWanted_(std::move(endWanted)), cancelWanted_(std::move(cancelWanted)) {}

bool LazyCupsPrinter::begin() {
    // A printer once made is kept for later jobs; without one, each begin asks the loader again.
    if (!cups_) {
        if (const PrintModule* module = loader_.module()) {
            cups_ = module->cupsPrinter(fallback_, endWanted_, cancelWanted_);
        } else if (notice_.empty()) {
            // Reached only while the notice is empty, so repeated failures keep the first text.
            const std::filesystem::path file = fallback_.file();
            notice_ = "printing through CUPS is not available (" + loader_.problem() + "); printed output went to " +
                      (file.empty() ? std::string("the print command lp") : file.string());
        }
    }
    return chosen().begin();
}

}  // namespace talverine::platform
