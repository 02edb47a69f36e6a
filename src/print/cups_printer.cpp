/*
 * Gathers the bytes of an output between begin() and end() and prints them as one CUPS job, or
 * hands them to the fallback printer when no scheduler answers. begin() makes that choice, and the
 * other steps and the reports on them follow it until the next begin(). Failures on the CUPS way
 * pass through fail(), which keeps the text for problem().
 */
#include "print/cups_printer.hpp"

#include <utility>

#include "print/cups_queue.hpp"
#include "print/printed_pdf.hpp"
#include "print/system_paper.hpp"

namespace talverine::platform {

CupsPrinter::CupsPrinter(Printer& fallback, std::function<bool()> endWanted)
    : fallback_(fallback), endWanted_(std::move(endWanted)) {}

CupsPrinter::~CupsPrinter() = default;

bool CupsPrinter::begin() {
    queue_.reset();
    output_.clear();
    failed_ = false;
    cancelled_ = false;
    problem_.clear();
    // Asked at each output: queues come and go while the program runs.
    CupsQueue::Found found = CupsQueue::find();
    viaFallback_ = !found.schedulerAnswered;
    if (viaFallback_) return fallback_.begin();
    if (!found.queue) return fail(std::move(found.problem));
    queue_ = std::move(found.queue);
    return true;
}

bool CupsPrinter::send(std::string_view bytes) {
    if (viaFallback_) return fallback_.send(bytes);
    if (failed_) return false;
    if (!queue_) return fail("no printed output was begun");
    output_.append(bytes);
    return true;
}

bool CupsPrinter::end() {
    if (viaFallback_) return fallback_.end();
    if (failed_ || !queue_) return false;
    // Taken out of the object, so a second end() without a new begin() finds no queue and gives
    // false.
    const std::unique_ptr<CupsQueue> queue = std::move(queue_);
    const std::string output = std::move(output_);
    output_.clear();
    // An output ended as the program ends may be unfinished: not printed.
    if (endWanted_ && endWanted_()) return fail("printing was stopped");
    // Both wishes stop the wait, but only the user's is recorded, so that cancelled() can tell it
    // from the program's ending.
    const auto giveUp = [this] {
        if (cancelWanted_ && cancelWanted_()) cancelled_ = true;
        return cancelled_ || (endWanted_ && endWanted_());
    };
    std::string problem;
    if (queue->raw()) {
        problem = queue->print("application/vnd.cups-raw", output, giveUp);
    } else {
        const auto pdf = printedPdf(output, queue->defaultPaper().value_or(systemPaper()), "talverine");
        if (!pdf) return fail("the printed pages could not be drawn for " + queue->name());
        problem = queue->print("application/pdf", *pdf, giveUp);
    }
    // Comes before the look at problem, which after a cancel holds only the queue's own words for
    // a job given up.
    if (cancelled_) return fail("printing was cancelled");
    return problem.empty() || fail(std::move(problem));
}

std::string CupsPrinter::problem() const { return viaFallback_ ? fallback_.problem() : problem_; }

bool CupsPrinter::cancelled() const { return viaFallback_ ? fallback_.cancelled() : cancelled_; }

bool CupsPrinter::fail(std::string problem) {
    failed_ = true;
    problem_ = std::move(problem);
    return false;
}

}  // namespace talverine::platform
