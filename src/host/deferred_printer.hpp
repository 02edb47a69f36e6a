#pragma once
// A printer that is made only when an output first goes to it: finding the
// print command searches PATH, which a run that prints nothing need not do.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/printer.hpp"

namespace talverine::platform {

class DeferredPrinter final : public Printer {
public:
    using Make = std::function<std::unique_ptr<Printer>()>;

    explicit DeferredPrinter(Make make) : make_(std::move(make)) {}

    bool begin() override { return made().begin(); }
    bool send(std::string_view bytes) override { return made().send(bytes); }
    bool end() override { return made().end(); }
    std::string problem() const override { return printer_ ? printer_->problem() : std::string(); }
    bool cancelled() const override { return printer_ && printer_->cancelled(); }
    // Asked just before an output begins, so the printer is made for it.
    std::filesystem::path file() const override { return made().file(); }

private:
    Printer& made() const {
        if (!printer_) printer_ = make_();
        return *printer_;
    }

    Make make_;
    mutable std::unique_ptr<Printer> printer_;
};

}  // namespace talverine::platform
