#include "report/calendar_pages.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "paf/date.hpp"
#include "platform/clock.hpp"
#include "platform/pdf_document.hpp"
#include "report/line_forms.hpp"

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
constexpr double kDayNumberSize = 12;
// A cell sets its events at the largest size that holds them all, an event
// too long for its line going on to a second; a cell of a few events no
// smaller than is easily read on the wall, a crowded one down to the least
// that is still readable.
constexpr double kLargestEntrySize = 12;
constexpr double kReadableEntrySize = 9;
constexpr std::size_t kFewEntries = 5;
constexpr double kLeastEntrySize = 7;
constexpr double kSizeStep = 0.5;
// Before the second line of an event that takes two.
constexpr std::string_view kContinued = "  ";
// The events that no cell holds stand under the grid, in columns.
constexpr double kListSize = 7;
constexpr int kListColumns = 4;
// The grid's share of the month page when a list follows it.
constexpr double kGridShareWithList = 0.7;
constexpr double kLightGrey = 0.92;
constexpr double kRule = 0.6;
// The signs of a wedding and a death, and what stands for them where no
// font has them.
// The signs of a font that has no marriage sign or cross.
constexpr std::string_view kPlainWeddingSign = "oo", kPlainDeathSign = "+";
// Text is measured once, at this size, and scaled: unhinted glyphs at
// their own advances take a width in proportion to the size.
constexpr double kMeasuredSize = 12;

FontStyle font(double size, bool bold = false) { return FontStyle{std::string(kFamily), size, bold}; }

// The number after the names; a word in its place ("born", "married",
// "died") in brackets.
std::string yearsText(const CalendarEvent& event) {
    if (event.years == "born" || event.years == "married" || event.years == "died") return "(" + event.years + ")";
    return event.years;
}

// One event as a cell sets it: its names on one line or across two, the
// years after them.
struct EntryLines {
    std::string first;   // with the sign
    std::string second;  // with kContinued before it, or only that; empty on one line
    std::size_t lines() const { return second.empty() ? 1 : 2; }
};

// One day's cell as it is drawn: its first events at one size, then
// "+N more" when some are left for the list.
struct CellPlan {
    double size = kLargestEntrySize;
    std::vector<EntryLines> entries;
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
          pdf_(drawing.pdfDocument(width, height, calendar.title + " " + std::to_string(calendar.year))) {
        const FontStyle style = font(kLargestEntrySize);
        const auto drawable = [&](OccasionKind kind, std::string_view plain) {
            return pdf_->canDraw(kindSign(kind), style) ? kindSign(kind) : plain;
        };
        weddingSign_ = drawable(OccasionKind::Wedding, kPlainWeddingSign);
        deathSign_ = drawable(OccasionKind::Death, kPlainDeathSign);
    }

    std::optional<std::string> draw() {
        // Draws without calling nextPage, on the page the new document starts with; monthPages
        // begins with nextPage, so it has to come after this.
        titlePage();
        for (int month = 1; month <= 12; ++month) monthPages(month);
        return pdf_->finish();
    }

private:
    // Measures each size and weight once and then answers from the map, since planCells asks again
    // for every day and every size it tries.
    double lineHeight(double size, bool bold = false) {
        const auto key = std::make_pair(size, bold);
        const auto found = lineHeights_.find(key);
        if (found != lineHeights_.end()) return found->second;
        return lineHeights_[key] = pdf_->lineHeight(font(size, bold));
    }

    // The width of text at `size`: the sum of its words, each measured once
    // in the document.
    double width(std::string_view text, double size, bool bold = false) {
        std::map<std::string, double, std::less<>>& widths = bold ? boldWidths_ : widths_;
        double sum = 0;
        for (std::size_t from = 0;;) {
            const std::size_t blank = text.find(' ', from);
            const std::string_view word = text.substr(from, blank == std::string_view::npos ? blank : blank - from);
            if (!word.empty()) {
                auto found = widths.find(word);
                if (found == widths.end())
                    found = widths.emplace(word, pdf_->textWidth(word, font(kMeasuredSize, bold)) / kMeasuredSize).first;
                sum += found->second;
            }
            if (blank == std::string_view::npos) break;
            sum += spaceWidth();
            from = blank + 1;
        }
        return sum * size;
    }

    double spaceWidth() {
        if (spaceWidth_ == 0) spaceWidth_ = pdf_->textWidth(" ", font(kMeasuredSize)) / kMeasuredSize;
        return spaceWidth_;
    }

    void centred(double y, std::string_view text, const FontStyle& style) {
        pdf_->text((width_ - pdf_->textWidth(text, style)) / 2, y, text, style);
    }

    // The names in their own letters where some font has them all, else
    // in Latin letters: never empty boxes.
    const std::vector<std::string>& drawnNames(const CalendarEvent& event) {
        if (event.latinNames.empty() || pdf_->canDraw(event.names.front(), font(kListSize))) return event.names;
        return event.latinNames;
    }

    // The sign of the event's kind and a blank, where the calendar holds
    // more than one kind; a birthday has none.
    std::string_view signOf(const CalendarEvent& event) const {
        if (!calendar_.mixedKinds) return {};
        switch (event.kind) {
            case OccasionKind::Wedding: return weddingSign_;
            case OccasionKind::Death: return deathSign_;
            case OccasionKind::Birthday: break;
        }
        return {};
    }

    std::string signed_(const CalendarEvent& event, std::string_view names) const {
        std::string text(signOf(event));
        if (!text.empty()) text += ' ';
        text += names;
        return text;
    }

    // The room the years take after the names at `size`.
    double yearsWidth(const CalendarEvent& event, double size) {
        const std::string years = yearsText(event);
        return years.empty() ? 0 : (spaceWidth() * size + width(years, size, true));
    }

    // The names with the years after them on one line of `room`, or across
    // two where `maxLines` allows; nothing when they do not fit.
    std::optional<EntryLines> fitForm(const CalendarEvent& event, std::string_view names, double size, double room,
                                      std::size_t maxLines) {
        const double years = yearsWidth(event, size);
        std::string first = signed_(event, names);
        if (width(first, size) + years <= room) return EntryLines{std::move(first), {}};
        if (maxLines < 2) return std::nullopt;
        // The longest first line that leaves the rest room on the second.
        for (std::size_t blank = first.rfind(' '); blank != std::string::npos && blank > 0;
             blank = first.rfind(' ', blank - 1)) {
            std::string second = std::string(kContinued) + first.substr(blank + 1);
            if (width(std::string_view(first).substr(0, blank), size) <= room && width(second, size) + years <= room) {
                first.resize(blank);
                return EntryLines{std::move(first), std::move(second)};
            }
        }
        // Else the years alone on the second.
        if (width(first, size) <= room) return EntryLines{std::move(first), std::string(kContinued)};
        return std::nullopt;
    }

    // The event in at most `maxLines` lines of `room`: the longest form of
    // its names that fits on one line or across two, the years always
    // after them; the shortest form cut to leave room for them where none
    // fits.
    EntryLines fitEntry(const CalendarEvent& event, double size, double room, std::size_t maxLines) {
        const std::vector<std::string>& forms = drawnNames(event);
        for (const std::string& names : forms)
            if (auto lines = fitForm(event, names, size, room, maxLines)) return std::move(*lines);
        const double years = yearsWidth(event, size);
        std::string first = signed_(event, forms.back());
        if (maxLines < 2 || first.find(' ') == std::string::npos) return {cut(first, size, room - years), {}};
        // The first line as long as it may be, the rest cut on the second.
        std::size_t blank = first.find(' ');
        for (std::size_t next = first.find(' ', blank + 1);
             next != std::string::npos && width(std::string_view(first).substr(0, next), size) <= room;
             next = first.find(' ', next + 1))
            blank = next;
        std::string second = cut(std::string(kContinued) + first.substr(blank + 1), size, room - years);
        first.resize(blank);
        return {cut(first, size, room), std::move(second)};
    }

    // The text as it is, or cut to end in an ellipsis within `room`.
    std::string cut(std::string text, double size, double room) {
        if (width(text, size) <= room) return text;
        const std::string_view ellipsis = "\xE2\x80\xA6";  // U+2026
        while (!text.empty()) {
            do text.pop_back();
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80);
            if (!text.empty()) text.pop_back();  // the first byte of the character
            if (width(text + std::string(ellipsis), size) <= room) break;
        }
        return text + std::string(ellipsis);
    }

    void titlePage() {
        double y = height_ * 0.22;
        const FontStyle year = font(72, true), title = font(28), note = font(16);
        centred(y, std::to_string(calendar_.year), year);
        y += lineHeight(72, true) + 12;
        centred(y, calendar_.title, title);
        y += lineHeight(28) + 28;
        for (const std::string& line : calendar_.notes) {
            centred(y, line, note);
            y += lineHeight(16) + 6;
        }
        // The key: what an entry of a cell says, and each sign.
        y += 18;
        centred(y, "Each day: the names, then the number in bold", font(16, true));
        y += lineHeight(16, true) + 6;
        if (!calendar_.mixedKinds) return;
        const std::string signs = std::string(weddingSign_) + "  a wedding      " + std::string(deathSign_) +
                                  "  a death      no sign  a birthday";
        centred(y, signs, note);
    }

    std::string monthTitle(int month) const {
        return std::string(kMonthNames[static_cast<std::size_t>(month - 1)]) + " " + std::to_string(calendar_.year);
    }

    // Takes month and day counted from 1. Callers stay within the month's real length, so an event
    // stored under a day the year lacks, such as 29 February 2023, is not drawn or listed.
    const std::vector<CalendarEvent>& events(int month, int day) const {
        return calendar_.days[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(day - 1)];
    }

    std::size_t linesIn(double room, double size) {
        return room > 0 ? static_cast<std::size_t>(room / lineHeight(size)) : 0;
    }

    // The lines the event takes at the fewest: two where its shortest form
    // with the years is too long for one, so that it is never cut.
    std::size_t fewestLines(const CalendarEvent& event, double size, double room) {
        return width(signed_(event, drawnNames(event).back()), size) + yearsWidth(event, size) <= room ? 1 : 2;
    }

    // How a day's events are set in a cell with room for text `room` wide
    // and `height` high.
    CellPlan planCell(const std::vector<CalendarEvent>& dayEvents, double room, double height) {
        CellPlan plan;
        const std::size_t n = dayEvents.size();
        const double least = n <= kFewEntries ? kReadableEntrySize : kLeastEntrySize;
        // The largest size that holds every event with its names whole.
        for (plan.size = kLargestEntrySize; plan.size >= least; plan.size -= kSizeStep) {
            const std::size_t lines = linesIn(height, plan.size);
            if (n > lines) continue;
            plan.entries.clear();
            std::size_t used = 0;
            for (std::size_t i = 0; i < n && used <= lines; ++i) {
                auto entry = fitForm(dayEvents[i], drawnNames(dayEvents[i]).front(), plan.size, room, 2);
                if (!entry) {
                    used = lines + 1;
                    break;
                }
                used += entry->lines();
                plan.entries.push_back(std::move(*entry));
            }
            if (used <= lines) return plan;
        }
        // Else at the least size as many as the lines hold, each in the
        // lines its shortest form takes, the first ones on two lines while
        // the lines left hold the rest; the last line says how many more.
        plan.size = least;
        plan.entries.clear();
        const std::size_t lines = linesIn(height, plan.size);
        std::vector<std::size_t> fewest;
        std::size_t needed = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t f = fewestLines(dayEvents[i], plan.size, room);
            if (needed + f > lines) break;
            fewest.push_back(f);
            needed += f;
        }
        const bool more = fewest.size() < n;
        for (; more && !fewest.empty() && needed + 1 > lines; fewest.pop_back()) needed -= fewest.back();
        const std::size_t budget = more && lines > 0 ? lines - 1 : lines;
        std::size_t used = 0;
        for (std::size_t i = 0; i < fewest.size(); ++i) {
            needed -= fewest[i];
            const std::size_t spare = budget - used - needed;
            plan.entries.push_back(fitEntry(dayEvents[i], plan.size, room, spare >= 2 ? 2 : 1));
            used += plan.entries.back().lines();
        }
        return plan;
    }

    // How each day of the month is drawn in cells of this size; the events
    // no cell holds go to `listed`.
    std::vector<CellPlan> planCells(int month, int days, double cellWidth, double cellHeight,
                                    std::vector<ListedEvent>& listed) {
        std::vector<CellPlan> plans;
        plans.reserve(static_cast<std::size_t>(days));
        const double room = cellHeight - 2 * kPadding - lineHeight(kDayNumberSize, true);
        for (int day = 1; day <= days; ++day) {
            const std::vector<CalendarEvent>& dayEvents = events(month, day);
            plans.push_back(planCell(dayEvents, cellWidth - 2 * kPadding, room));
            for (std::size_t i = plans.back().entries.size(); i < dayEvents.size(); ++i)
                listed.push_back({day, &dayEvents[i]});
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
        pdf_->text(kMargin, y, monthTitle(month), font(24, true));
        y += lineHeight(24, true) + 6;
        for (int column = 0; column < 7; ++column) {
            const auto weekday = static_cast<std::size_t>((calendar_.firstWeekday + column) % 7);
            pdf_->text(kMargin + column * cellWidth + kPadding, y, kWeekdayNames[weekday], font(10, true),
                       cellWidth - 2 * kPadding);
        }
        y += lineHeight(10, true) + 3;

        const double room = height_ - kMargin - y;
        double gridHeight = room;
        std::vector<ListedEvent> listed;
        std::vector<CellPlan> plans = planCells(month, days, cellWidth, gridHeight / weeks, listed);
        if (!listed.empty()) {
            listed.clear();
            gridHeight = room * kGridShareWithList;
            plans = planCells(month, days, cellWidth, gridHeight / weeks, listed);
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
            lines_.clear();
            bold_.clear();
            for (std::size_t i = 0; i < plan.entries.size(); ++i) {
                if (i > 0) lines_ += '\n';
                const EntryLines& entry = plan.entries[i];
                lines_ += entry.first;
                if (!entry.second.empty()) {
                    lines_ += '\n';
                    lines_ += entry.second;
                }
                const std::string years = yearsText(dayEvents[i]);
                if (years.empty()) continue;
                lines_ += ' ';
                bold_.push_back({lines_.size(), lines_.size() + years.size()});
                lines_ += years;
            }
            if (plan.entries.size() < dayEvents.size()) {
                if (!plan.entries.empty()) lines_ += '\n';
                lines_ += '+';
                lines_ += std::to_string(dayEvents.size() - plan.entries.size());
                lines_ += " more";
            }
            pdf_->textLines(x + kPadding, y + kPadding + lineHeight(kDayNumberSize, true), lines_, font(plan.size),
                            cellWidth - 2 * kPadding, bold_);
        }
        const double right = kMargin + 7 * cellWidth, bottom = top + weeks * cellHeight;
        for (int row = 0; row <= weeks; ++row)
            pdf_->line(kMargin, top + row * cellHeight, right, top + row * cellHeight, kRule);
        for (int column = 0; column <= 7; ++column)
            pdf_->line(kMargin + column * cellWidth, top, kMargin + column * cellWidth, bottom, kRule);
    }

    // The event's line in the list: its day, then the longest form of its
    // names that the column holds with the years. False when even the
    // shortest is too long, for the line to be cut.
    bool appendListed(const ListedEvent& listed, double room) {
        const CalendarEvent& event = *listed.event;
        const std::string years = yearsText(event);
        const std::size_t before = lines_.size();
        lines_ += std::to_string(listed.day);
        lines_ += "  ";
        const std::size_t names = lines_.size();
        for (const std::string& form : drawnNames(event)) {
            lines_.resize(names);
            lines_ += signOf(event);
            if (lines_.size() > names) lines_ += ' ';
            lines_ += form;
            if (!years.empty()) {
                lines_ += ' ';
                lines_ += years;
            }
            // No character of the font is wider than its size: most lines
            // need no measuring.
            const std::string_view line = std::string_view(lines_).substr(before);
            if (static_cast<double>(charactersOf(line, true)) * kListSize <= room || width(line, kListSize) <= room)
                return true;
        }
        return false;
    }

    // The events no cell held, day by day in columns under the grid, and
    // on further pages of the month while they last.
    void drawList(int month, const std::vector<ListedEvent>& listed, double top) {
        const double columnWidth = (width_ - 2 * kMargin) / kListColumns;
        const double lineStep = lineHeight(kListSize);
        const std::string heading = "More events of " + monthTitle(month);
        std::size_t next = 0;
        while (next < listed.size()) {
            pdf_->text(kMargin, top, heading, font(9, true));
            const double first = top + lineHeight(9, true) + 2;
            const auto perColumn = static_cast<std::size_t>(std::max(1.0, (height_ - kMargin - first) / lineStep));
            for (int column = 0; column < kListColumns && next < listed.size(); ++column) {
                const double x = kMargin + column * columnWidth;
                // A layout of its own for each line: Pango measures a
                // layout's text again for each of its lines.
                for (std::size_t line = 0; line < perColumn && next < listed.size(); ++line, ++next) {
                    lines_.clear();
                    // A line that fits is set without a width: Pango then
                    // has no line to break or cut.
                    const double room = columnWidth - 2 * kPadding;
                    const bool fits = appendListed(listed[next], room);
                    pdf_->text(x, first + line * lineStep, lines_, font(kListSize),
                               fits ? std::nullopt : std::optional<double>(room));
                }
            }
            if (next < listed.size()) {
                pdf_->nextPage(width_, height_);
                pdf_->text(kMargin, kMargin, monthTitle(month) + ", continued", font(24, true));
                top = kMargin + lineHeight(24, true) + 6;
            }
        }
    }

    const CalendarYear& calendar_;
    const double width_;
    const double height_;
    const std::unique_ptr<PdfDocument> pdf_;
    std::string_view weddingSign_;
    std::string_view deathSign_;
    std::map<std::pair<double, bool>, double> lineHeights_;
    std::map<std::string, double, std::less<>> widths_;
    std::map<std::string, double, std::less<>> boldWidths_;
    double spaceWidth_ = 0;
    std::string lines_;
    std::vector<platform::BoldSpan> bold_;
};

}  // namespace

std::optional<std::string> wallCalendarPdf(const CalendarYear& calendar, const platform::Paper& paper,
                                           const platform::PrintModule& drawing) {
    // The longer side becomes the width whichever way the paper is given: 595 by 842 and 842 by
    // 595 both give a sheet 842 wide.
    return CalendarDrawing(calendar, std::max(paper.width, paper.height), std::min(paper.width, paper.height),
                           drawing)
        .draw();
}

}  // namespace talverine::report
