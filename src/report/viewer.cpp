#include <algorithm>
#include <string>

#include "report/destinations.hpp"
#include "report/line_store.hpp"
#include "ui/furniture.hpp"

namespace talverine::report {

namespace {

// The last row that lines may use; the key hint stands on row 25.
constexpr int kLastLineRow = 24;

// Screen rows a line takes: a text longer than 80 characters goes on on
// the row after.
int rowsFor(std::string_view text) {
    return std::max<int>(1, static_cast<int>((text.size() + platform::kScreenCols - 1) / platform::kScreenCols));
}

}  // namespace

void showLines(run::Run& run, std::string_view heading, const LineStore& lines) {
    const std::int32_t count = lines.count();
    platform::Platform& platform = run.platform;
    platform::Screen& screen = platform.screen;
    const std::int32_t pageLines = run.context.ScreenPageLines;
    const auto startPage = [&] {
        ui::setColors(screen, run.context.NormalColors);
        screen.clear();
        screen.writeAt(1, 1, heading);
    };

    startPage();
    std::int32_t top = 0;  // the line before the first one shown
    std::int32_t rows = 1;
    int nextRow = 2;
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::string text = lines.line(i);
        screen.writeAt(nextRow, 1, text);
        nextRow += rowsFor(text);
        ++rows;
        // A page also ends early when long lines leave no room for the next.
        const bool pageFull =
            rows >= pageLines || i == count || nextRow + rowsFor(lines.line(i + 1)) - 1 > kLastLineRow;
        if (!pageFull) continue;

        screen.writeAt(25, 1, ui::KeyHint);
        const std::int32_t lastPageTop = std::max(count - pageLines + 1, 0);
        bool moved = false;
        while (!moved) {
            moved = true;
            switch (ui::getKey(platform)) {
                case platform::key::PgUp: i = std::max(top - pageLines + 1, 0); break;
                case platform::key::PgDn:
                    if (i >= count) i = lastPageTop;
                    break;
                case platform::key::Down: i = std::min(top + 1, count - 1); break;
                case platform::key::Up: i = std::max(top - 1, 0); break;
                case platform::key::Home: i = 0; break;
                case platform::key::End: i = lastPageTop; break;
                case platform::key::Esc: return;
                default: moved = false; break;
            }
        }
        startPage();
        top = i;
        rows = 1;
        nextRow = 2;
    }
}

}  // namespace talverine::report
