/*
 * Turns the bytes sent to a printer into pages of positioned text runs, and works out how such a
 * page fits on a sheet. PageReader walks the bytes once, holding the print position, the pitch and
 * the run being gathered; a run joins its page when a move, a change of pitch or the end of the
 * bytes closes it. placePage needs only the extent that the reading recorded in the page.
 */
#include "print/printed_pages.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.hpp"

namespace talverine::platform {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kFormFeed = 12;
constexpr char kCompressedOn = 15;
constexpr char kCompressedOff = 18;
constexpr double kLeastMargin = kPointsPerInch / 4;

// Reads the bytes into pages, one character at a time.
class PageReader {
public:
    // Good for one call: the pages are moved out and the print position is not reset.
    std::vector<PrintedPage> read(std::string_view bytes) {
        for (const char byte : bytes) take(byte);
        endRun();
        if (page_.lines > 0) pages_.push_back(std::move(page_));
        return std::move(pages_);
    }

private:
    void take(char byte) {
        const auto code = static_cast<std::uint8_t>(byte);
        switch (byte) {
            case kCarriageReturn: endRun(); x_ = 0; return;
            // The column stays, so text after a lone line feed starts below the point where the
            // last text stopped.
            case kLineFeed: endRun(); ++line_; return;
            case kFormFeed:
                // The run must join its page before the page is moved away. Compressed print
                // carries over to the next page.
                endRun();
                pages_.push_back(std::move(page_));
                page_ = PrintedPage{};
                line_ = 0;
                x_ = 0;
                return;
            case kCompressedOn: switchPitch(true); return;
            case kCompressedOff: switchPitch(false); return;
            default: break;
        }
        // Tested on the unsigned code, since a char from 128 up can be negative.
        if (code < 32) return;
        const double pitch = compressed_ ? kCompressedPitch : kNormalPitch;
        // Two blanks, AB, a blank and C give one run that starts two pitches in and holds "AB C".
        // Blanks that no character follows are dropped and do not widen the page.
        if (byte == ' ') {
            if (!run_.text.empty()) blanks_ += ' ';
        } else {
            if (run_.text.empty()) {
                run_.line = line_;
                run_.x = x_;
                run_.compressed = compressed_;
            }
            run_.text += blanks_;
            blanks_.clear();
            appendUtf8(run_.text, cp437ToUnicode(code));
            page_.lines = std::max(page_.lines, line_ + 1);
            page_.width = std::max(page_.width, x_ + pitch);
        }
        x_ += pitch;
    }

    void switchPitch(bool compressed) {
        if (compressed == compressed_) return;
        endRun();
        compressed_ = compressed;
    }

    void endRun() {
        if (!run_.text.empty()) page_.runs.push_back(std::move(run_));
        run_ = PrintedRun{};
        blanks_.clear();
    }

    std::vector<PrintedPage> pages_;
    PrintedPage page_;
    PrintedRun run_;
    std::string blanks_;  // blanks inside the run, kept until a character follows
    int line_ = 0;
    double x_ = 0;
    bool compressed_ = false;
};

}  // namespace

std::vector<PrintedPage> printedPages(std::string_view bytes) { return PageReader().read(bytes); }

PagePlacement placePage(const PrintedPage& page, const Paper& paper) {
    const double left = std::max(paper.marginLeft, kLeastMargin);
    const double top = std::max(paper.marginTop, kLeastMargin);
    const double width = paper.width - left - std::max(paper.marginRight, kLeastMargin);
    const double height = paper.height - top - std::max(paper.marginBottom, kLeastMargin);
    double scale = 1;
    // The smaller ratio wins, so both directions fit: 66 lines take 11 inches, and where 10.5 can
    // be printed the page shrinks to about 0.95.
    if (page.width > width) scale = std::min(scale, width / page.width);
    if (page.lines * kLinePitch > height) scale = std::min(scale, height / (page.lines * kLinePitch));
    // Margins that exceed the paper would give a negative scale; it stops at zero.
    return {left, top, std::max(scale, 0.0)};
}

}  // namespace talverine::platform
