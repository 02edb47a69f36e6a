#include "search/search_form.hpp"

#include <initializer_list>
#include <utility>

#include "platform/ascii.hpp"
#include "ui/furniture.hpp"

namespace talverine::search {

namespace {

// Labels placed at their columns (from 1), blanks between them.
std::string labelLine(std::initializer_list<std::pair<std::size_t, std::string_view>> labels) {
    std::string line;
    for (const auto& [col, label] : labels) {
        line.resize(col - 1, ' ');
        line += label;
    }
    return line;
}

void writeLines(platform::Screen& screen, int row, std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) screen.writeAt(row++, 1, line);
}

int following(const SearchField& field, EditExit exit) {
    switch (exit) {
        case EditExit::Previous: return field.previous;
        case EditExit::Up: return field.up;
        case EditExit::Down: return field.down;
        default: return field.next;
    }
}

// Works out the value of field `number` from its text; false when the text
// is refused and the field is to be edited again.
bool takeValue(platform::Platform& platform, std::string_view dataDirectory, int number, const std::string& text,
               SearchCriteria& criteria) {
    const auto at = static_cast<std::size_t>(number - 1);
    switch (searchField(number).kind) {
        case FieldKind::Name: {
            paf::RecordNumber found = 0;
            if (!text.empty()) {
                found = paf::findName(platform.disk, dataDirectory, text);
                if (found == 0) {
                    reportNameNotFound(platform);
                    return false;
                }
            }
            criteria.nameNumbers[at] = found;
            return true;
        }
        case FieldKind::Sex: {
            const std::string sex = platform::upperCased(text);
            // A sex character that is not a letter may be what a database
            // holds; a letter other than M or F is a typing slip.
            if (sex.size() == 1 && sex[0] >= 'A' && sex[0] <= 'Z' && sex[0] != 'M' && sex[0] != 'F') return false;
            criteria.sex = sex;
            return true;
        }
        case FieldKind::Date:
            criteria.dates[at] = text.empty() ? paf::PafDate{} : parseDate(text);
            return true;
    }
    return true;
}

// "Are you sure? (Y/N)": true for Y; for N the question is blanked again.
bool confirmQuit(platform::Platform& platform) {
    platform.screen.writeAt(23, 1, "Are you sure? (Y/N)");
    for (;;) {
        const platform::KeyCode key = platform::waitKey(platform.keyboard);
        if (key == 'Y' || key == 'y') return true;
        if (key == 'N' || key == 'n') {
            platform.screen.writeAt(23, 1, std::string(60, ' '));
            return false;
        }
    }
}

}  // namespace

void drawSearchForm(platform::Screen& screen) {
    const std::string doubleRule(79, '=');
    const std::string rule(79, '-');
    const std::string places12 = labelLine({{1, "Place1:"}, {36, "Place2:"}});
    const std::string places34 = labelLine({{1, "Place3:"}, {36, "Place4:"}});
    screen.clear();
    writeLines(screen, 1,
               {std::string(30, ' ') + "Individual Search", doubleRule,
                labelLine({{1, "Surname:"}, {28, "Given1:"}, {54, "Sex:"}}),
                labelLine({{1, "Given2:"}, {28, "Given3:"}, {54, "Title:"}}), rule,
                "Birth date:", places12, places34, rule,
                "Christening date:", places12, places34, rule,
                "Death date:", places12, places34, rule,
                "Burial date:", places12, places34, doubleRule});
}

void showIndividual(platform::Screen& screen, const run::RunContext& context, const paf::IndividualRecord& record,
                    const std::optional<paf::NameFile>& names) {
    ui::setColors(screen, context.NormalColors);
    for (int number = 1; number <= kFieldCount; ++number) {
        const SearchField& field = searchField(number);
        if (field.kind != FieldKind::Name || !names) continue;
        // A text that fills its whole record runs on into the next bytes;
        // it is cut to the field so it does not cover the next label.
        std::string text = names->text(nameNumberFor(record, number));
        if (text.size() > field.width) text.resize(field.width);
        screen.writeAt(field.row, field.col, text);
    }
    const SearchField& sex = searchField(3);
    screen.writeAt(sex.row, sex.col, std::string(1, record.sex));
}

FormEnd fillSearchForm(platform::Platform& platform, const run::RunContext& context, std::string_view dataDirectory,
                       SearchForm& form, EditorState& editor) {
    platform::Screen& screen = platform.screen;
    ui::setColors(screen, context.NormalColors);
    drawSearchForm(screen);
    ui::setColors(screen, context.AlertColors);
    screen.writeAt(25, 1, "F1 - Search");
    screen.writeAt(25, 15, "F2 - Quit");
    ui::setColors(screen, context.NormalColors);

    int current = 1;
    for (;;) {
        const SearchField& field = searchField(current);
        std::string& text = form.texts[static_cast<std::size_t>(current - 1)];
        ui::setColors(screen, context.NormalColors);
        screen.locate(field.row, field.col);
        const EditExit exit = editField(platform, editor, text, field.width);
        if (exit == EditExit::Quit) {
            // The text typed stays; its value is worked out only when the
            // field is next left with another key.
            if (confirmQuit(platform)) return FormEnd::Quit;
            current = 1;
            continue;
        }
        if (!takeValue(platform, dataDirectory, current, text, form.criteria)) continue;
        if (exit == EditExit::Search) return FormEnd::Search;
        current = following(field, exit);
    }
}

}  // namespace talverine::search
