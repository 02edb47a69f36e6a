#pragma once
// The printer when none is set: the CUPS printer of the print module,
// loaded at the first output. Where the module cannot be loaded, the
// outputs go to `fallback` (lp, else LPT1.PRN), and notice() says why.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/print_module_loader.hpp"
#include "platform/printer.hpp"

namespace talverine::platform {

class LazyCupsPrinter final : public Printer {
public:
    // `endWanted` and `cancelWanted` are as CupsPrinter and SystemPrinter
    // take them; either may be empty.
    LazyCupsPrinter(PrintModuleLoader& loader, Printer& fallback, std::function<bool()> endWanted,
                    std::function<bool()> cancelWanted = {});

    bool begin() override;
    bool send(std::string_view bytes) override { return chosen().send(bytes); }
    bool end() override { return chosen().end(); }
    std::string problem() const override { return chosen().problem(); }
    bool cancelled() const override { return chosen().cancelled(); }
    std::filesystem::path file() const override { return chosen().file(); }

    // One line for the user once the program is done: that printing
    // through CUPS was not available, and where the outputs went instead;
    // empty when nothing went elsewhere.
    const std::string& notice() const { return notice_; }

private:
    Printer& chosen() const { return cups_ ? *cups_ : fallback_; }

    PrintModuleLoader& loader_;
    Printer& fallback_;
    std::function<bool()> endWanted_;
    std::function<bool()> cancelWanted_;
    std::unique_ptr<Printer> cups_;
    std::string notice_;
};

}  // namespace talverine::platform
