#pragma once
// The printer when none is set: the CUPS queue that lp would choose. A raw
// queue gets the PC bytes as they are; a queue with a driver gets a PDF of
// the printed pages on its default paper (the machine's when it does not
// say). Each output is one job, followed until the printer has taken it.
// Where no CUPS scheduler answers, `fallback` takes the outputs.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/printer.hpp"

namespace talverine::platform {

class CupsQueue;

class CupsPrinter final : public Printer {
public:
    // `endWanted` tells, while the program waits for a job, that it is
    // ending: the wait then stops.
    CupsPrinter(Printer& fallback, std::function<bool()> endWanted);
    ~CupsPrinter() override;
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;

    bool begin() override;
    bool send(std::string_view bytes) override;
    bool end() override;
    std::string problem() const override;
    bool cancelled() const override;
    std::filesystem::path file() const override { return fallback_.file(); }

    // Asked a few times a second while the program waits for a job: true
    // gives the output up, and the job is cancelled.
    void cancelWhen(std::function<bool()> wanted) { cancelWanted_ = std::move(wanted); }

private:
    bool fail(std::string problem);

    Printer& fallback_;
    std::function<bool()> endWanted_;
    std::function<bool()> cancelWanted_;
    bool cancelled_ = false;
    bool viaFallback_ = false;
    std::unique_ptr<CupsQueue> queue_;
    std::string output_;  // the bytes of the output begun
    bool failed_ = false;
    std::string problem_;
};

}  // namespace talverine::platform
