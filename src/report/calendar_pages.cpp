#include "report/calendar_pages.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "paf/date.hpp"
#include "platform/clock.hpp"
#include "platform/pdf_document.hpp"

namespace talverine::report {

namespace {

using platform::FontStyle;
using platform::PdfDocument;

constexpr std::array<std::string_view, 12> kMonthNames{"January", "February", "March",     "April",
                                                       "May",     "June",     "July",      "August",
                                                       "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                        "Thursday", "Friday", "Saturday"};
constexpr std::string_view kFamily = "DejaVu Sans";
constexpr double kMargin = 36;
constexpr double kPadding = 3;
constexpr double kDayNumberSize = 10;
// A cell sets its events at the first size that holds them all, from the
// largest down to the least that is still readable on the wall.
constexpr double kEntrySize = 7.5;
constexpr double kLeastEntrySize = 5;
constexpr double kSizeStep = 0.5;
// The events that no cell holds stand under the grid, in columns.
constexpr double kListSize = 6;
constexpr int kListColumns = 4;
// Pango measures a layout's text again for each of its lines: a column is
// set in layouts of a few lines each, not in one.
constexpr std::size_t kLinesPerLayout = 8;
// The grid's share of the month page when a list follows it.
constexpr double kGridShareWithList = 0.7;
constexpr double kLightGrey = 0.92;
constexpr double kRule = 0.6;

FontStyle font(double size, bool bold = false) { return FontStyle{std::string(kFamily), size, bold}; }

// The number after the names, a blank between them; "born" and "married"
// in brackets.
void appendYears(std::string& text, const CalendarEvent& event) {
    if (event.years.empty()) return;
    const bool word = event.years == "born" || event.years == "married";
    text += word ? " (" : " ";
    text += event.years;
    if (word) text += ')';
}

// One day's cell as it is drawn: its events at one size, the first `shown`
// of them, then "+N more" when some are left for the list.
struct CellPlan {
    double size = kEntrySize;
    std::size_t shown = 0;
};

// An event listed under the grid.
struct ListedEvent {
    int day = 0;
    const CalendarEvent* event = nullptr;
};

class CalendarDrawing {
public:
    CalendarDrawing(const CalendarYear& calendar, double width, double height, const platform::PrintModule& drawing)
        : calendar_(calendar), width_(width), height_(height),
          pdf_(drawing.pdfDocument(width, height, calendar.title + " " + std::to_string(calendar.year))) {}

    std::optional<std::string> draw() {
        titlePage();
        for (int month = 1; month <= 12; ++month) monthPages(month);
        return pdf_->finish();
    }

private:
    double lineHeight(double size, bool bold = false) {
        const auto key = std::make_pair(size, bold);
        const auto found = lineHeights_.find(key);
        if (found != lineHeights_.end()) return found->second;
        return lineHeights_[key] = pdf_->lineHeight(font(size, bold));
    }

    void centred(double y, std::string_view text, const FontStyle& style) {
        pdf_->text((width_ - pdf_->textWidth(text, style)) / 2, y, text, style);
    }

    // Appends the longest form of the event's names that, with its years,
    // is no wider than `width`; the shortest when none is, which the line
    // then cuts.
    void appendLongestThatFits(const CalendarEvent& event, const FontStyle& style, double width) {
        const std::vector<std::string>& forms = drawnNames(event, style);
        for (const std::string& names : forms) {
            candidate_ = names;
            appendYears(candidate_, event);
            if (&names == &forms.back() || pdf_->textWidth(candidate_, style) <= width) break;
        }
        lines_ += candidate_;
    }

    // The names in their own letters where some font has them all, else
    // in Latin letters: never empty boxes.
    const std::vector<std::string>& drawnNames(const CalendarEvent& event, const FontStyle& style) {
        if (event.latinNames.empty() || pdf_->canDraw(event.names.front(), style)) return event.names;
        return event.latinNames;
    }

    void titlePage() {
        double y = height_ * 0.25;
        const FontStyle year = font(72, true), title = font(28), note = font(14);
        centred(y, std::to_string(calendar_.year), year);
        y += lineHeight(72, true) + 12;
        centred(y, calendar_.title, title);
        y += lineHeight(28) + 24;
        for (const std::string& line : calendar_.notes) {
            centred(y, line, note);
            y += lineHeight(14) + 4;
        }
    }

    std::string monthTitle(int month) const {
        return std::string(kMonthNames[static_cast<std::size_t>(month - 1)]) + " " + std::to_string(calendar_.year);
    }

    const std::vector<CalendarEvent>& events(int month, int day) const {
        return calendar_.days[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(day - 1)];
    }

    // How each day of the month is drawn in cells of this height; the
    // events no cell holds go to `listed`.
    std::vector<CellPlan> planCells(int month, int days, double cellHeight, std::vector<ListedEvent>& listed) {
        std::vector<CellPlan> plans(static_cast<std::size_t>(days));
        const double room = cellHeight - 2 * kPadding - lineHeight(kDayNumberSize, true);
        for (int day = 1; day <= days; ++day) {
            const std::vector<CalendarEvent>& dayEvents = events(month, day);
            CellPlan& plan = plans[static_cast<std::size_t>(day - 1)];
            std::size_t lines = 0;
            for (plan.size = kEntrySize;; plan.size -= kSizeStep) {
                lines = room > 0 ? static_cast<std::size_t>(room / lineHeight(plan.size)) : 0;
                if (lines >= dayEvents.size() || plan.size <= kLeastEntrySize) break;
            }
            // The last line that would show an event says how many more
            // there are instead.
            plan.shown = lines >= dayEvents.size() ? dayEvents.size() : (lines > 0 ? lines - 1 : 0);
            for (std::size_t i = plan.shown; i < dayEvents.size(); ++i) listed.push_back({day, &dayEvents[i]});
        }
        return plans;
    }

    void monthPages(int month) {
        pdf_->nextPage(width_, height_);
        const int year = calendar_.year;
        const int days = paf::daysInMonth(year, month);
        const int firstColumn = (platform::weekdayOf(year, month, 1) - calendar_.firstWeekday + 7) % 7;
        const int weeks = (firstColumn + days + 6) / 7;
        const double cellWidth = (width_ - 2 * kMargin) / 7;

        double y = kMargin;
        pdf_->text(kMargin, y, monthTitle(month), font(22, true));
        y += lineHeight(22, true) + 6;
        for (int column = 0; column < 7; ++column) {
            const auto weekday = static_cast<std::size_t>((calendar_.firstWeekday + column) % 7);
            pdf_->text(kMargin + column * cellWidth + kPadding, y, kWeekdayNames[weekday], font(9, true),
                      cellWidth - 2 * kPadding);
        }
        y += lineHeight(9, true) + 3;

        const double room = height_ - kMargin - y;
        double gridHeight = room;
        std::vector<ListedEvent> listed;
        std::vector<CellPlan> plans = planCells(month, days, gridHeight / weeks, listed);
        if (!listed.empty()) {
            listed.clear();
            gridHeight = room * kGridShareWithList;
            plans = planCells(month, days, gridHeight / weeks, listed);
        }
        drawGrid(month, plans, y, cellWidth, gridHeight / weeks, firstColumn, weeks);
        if (!listed.empty()) drawList(month, listed, y + gridHeight + 10);
    }

    void drawGrid(int month, const std::vector<CellPlan>& plans, double top, double cellWidth, double cellHeight,
                  int firstColumn, int weeks) {
        const int days = static_cast<int>(plans.size());
        for (int cell = 0; cell < weeks * 7; ++cell) {
            const double x = kMargin + (cell % 7) * cellWidth;
            const double y = top + (cell / 7) * cellHeight;
            const int day = cell - firstColumn + 1;
            if (day < 1 || day > days) {
                pdf_->fill(x, y, cellWidth, cellHeight, kLightGrey);
                continue;
            }
            pdf_->text(x + kPadding, y + kPadding, std::to_string(day), font(kDayNumberSize, true));
            const CellPlan& plan = plans[static_cast<std::size_t>(day - 1)];
            const std::vector<CalendarEvent>& dayEvents = events(month, day);
            if (dayEvents.empty()) continue;
            const FontStyle entryFont = font(plan.size);
            lines_.clear();
            for (std::size_t i = 0; i < plan.shown; ++i) {
                if (i > 0) lines_ += '\n';
                appendLongestThatFits(dayEvents[i], entryFont, cellWidth - 2 * kPadding);
            }
            if (plan.shown < dayEvents.size()) {
                if (plan.shown > 0) lines_ += '\n';
                lines_ += '+';
                lines_ += std::to_string(dayEvents.size() - plan.shown);
                lines_ += " more";
            }
            pdf_->textLines(x + kPadding, y + kPadding + lineHeight(kDayNumberSize, true), lines_, entryFont,
                           cellWidth - 2 * kPadding);
        }
        const double right = kMargin + 7 * cellWidth, bottom = top + weeks * cellHeight;
        for (int row = 0; row <= weeks; ++row)
            pdf_->line(kMargin, top + row * cellHeight, right, top + row * cellHeight, kRule);
        for (int column = 0; column <= 7; ++column)
            pdf_->line(kMargin + column * cellWidth, top, kMargin + column * cellWidth, bottom, kRule);
    }

    // The events no cell held, day by day in columns under the grid, and
    // on further pages of the month while they last.
    void drawList(int month, const std::vector<ListedEvent>& listed, double top) {
        const double columnWidth = (width_ - 2 * kMargin) / kListColumns;
        const double lineStep = lineHeight(kListSize);
        const std::string heading = "More events of " + monthTitle(month);
        std::size_t next = 0;
        while (next < listed.size()) {
            pdf_->text(kMargin, top, heading, font(8, true));
            const double first = top + lineHeight(8, true) + 2;
            const auto perColumn = static_cast<std::size_t>(std::max(1.0, (height_ - kMargin - first) / lineStep));
            for (int column = 0; column < kListColumns && next < listed.size(); ++column) {
                const double x = kMargin + column * columnWidth;
                for (std::size_t line = 0; line < perColumn && next < listed.size(); line += kLinesPerLayout) {
                    lines_.clear();
                    for (std::size_t i = line; i < std::min(perColumn, line + kLinesPerLayout) && next < listed.size();
                         ++i, ++next) {
                        if (i > line) lines_ += '\n';
                        lines_ += std::to_string(listed[next].day);
                        lines_ += "  ";
                        lines_ += drawnNames(*listed[next].event, font(kListSize)).front();
                        appendYears(lines_, *listed[next].event);
                    }
                    pdf_->textLines(x, first + line * lineStep, lines_, font(kListSize), columnWidth - 2 * kPadding);
                }
            }
            if (next < listed.size()) {
                pdf_->nextPage(width_, height_);
                pdf_->text(kMargin, kMargin, monthTitle(month) + ", continued", font(22, true));
                top = kMargin + lineHeight(22, true) + 6;
            }
        }
    }

    const CalendarYear& calendar_;
    const double width_;
    const double height_;
    const std::unique_ptr<PdfDocument> pdf_;
    std::map<std::pair<double, bool>, double> lineHeights_;
    std::string lines_;
    std::string candidate_;
};

}  // namespace

std::optional<std::string> wallCalendarPdf(const CalendarYear& calendar, const platform::Paper& paper,
                                           const platform::PrintModule& drawing) {
    return CalendarDrawing(calendar, std::max(paper.width, paper.height), std::min(paper.width, paper.height),
                           drawing)
        .draw();
}

}  // namespace talverine::report
