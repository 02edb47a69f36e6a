/*
 * Checks the search form: its layout, the moves between its 26 fields, what leaving a field does
 * and how the form ends. Keys are scripted in advance, and the fake keyboard throws when they run
 * out, so the screen, the cursor and the form can be read at a key wait. Field numbers count from
 * 1, while the criteria and texts arrays count from 0, so the birth date is field 7 but index 6.
 */
#include "search/search_form.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_harness.hpp"

namespace talverine::search {
namespace {

using platform::KeyCode;
using testing::PafFixture;
using testing::ScriptExhausted;
using testing::SearchHarness;
using testing::textAt;
using namespace platform::key;

TEST(DrawSearchForm, DrawsTheLabelsAndRules) {
    testing::FakePlatform fake;
    // Text is put below the form first, to show that drawing the form also clears a row that it
    // does not write to.
    fake.screen.writeAt(22, 1, "left over");
    drawSearchForm(fake.screen);
    const std::string equals(79, '='), hyphens(79, '-');
    const std::vector<std::string> rows = {
        std::string(30, ' ') + "Individual Search",
        equals,
        "Surname:                   Given1:                   Sex:",
        "Given2:                    Given3:                   Title:",
        hyphens,
        "Birth date:",
        "Place1:                            Place2:",
        "Place3:                            Place4:",
        hyphens,
        "Christening date:",
        "Place1:                            Place2:",
        "Place3:                            Place4:",
        hyphens,
        "Death date:",
        "Place1:                            Place2:",
        "Place3:                            Place4:",
        hyphens,
        "Burial date:",
        "Place1:                            Place2:",
        "Place3:                            Place4:",
        equals,
    };
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(testing::trimmedRow(fake.screen, int(i) + 1), rows[i]);
    EXPECT_EQ(testing::trimmedRow(fake.screen, 22), "");
}

TEST(DrawSearchForm, PutsEveryFieldOneBlankAfterItsLabelClearOfTheNext) {
    testing::FakePlatform fake;
    drawSearchForm(fake.screen);
    for (int number = 1; number <= kFieldCount; ++number) {
        const SearchField& field = searchField(number);
        // The two columns before a field hold the colon and a blank, and the field's own columns
        // must be blank. The Sex label ends in column 57, so its field starts in column 59.
        EXPECT_EQ(textAt(fake.screen, field.row, field.col - 2, 2), ": ") << number;
        EXPECT_EQ(textAt(fake.screen, field.row, field.col, field.width), std::string(field.width, ' ')) << number;
    }
}

// The field that is current after leaving field `from` with `leaving`.
int fieldAfter(int from, KeyCode leaving) {
    SearchHarness h;
    // The fields are passed over empty, so no name is looked up and no database is needed. With
    // the keys used up, the cursor rests on the new field, and its position is matched with the
    // field table.
    for (int i = 1; i < from; ++i) h.fake.keyboard.press(Tab);
    h.fake.keyboard.press(leaving);
    SearchForm form;
    EXPECT_THROW(fillSearchForm(h.services, h.context, h.dataDirectory, form, h.editor), ScriptExhausted);
    for (int number = 1; number <= kFieldCount; ++number) {
        const SearchField& field = searchField(number);
        if (field.row == h.fake.screen.cursorRow() && field.col == h.fake.screen.cursorCol()) return number;
    }
    return 0;
}

TEST(FillSearchForm, MovesBetweenFieldsByTheirTable) {
    const std::vector<int> next = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                   15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 1};
    const std::vector<int> previous = {26, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                       13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    // Up and Down are not mirror images. Down from Title, field 6, goes to the birth date, field
    // 7, but Up from there goes to Given2, field 4. Past the last or first row the moves wrap:
    // Down from 25 or 26 gives 1, and Up from 1 gives 25.
    const std::vector<int> up = {25, 26, 26, 1,  2,  3,  4,  7,  7,  8,  9,  10, 12,
                                 12, 13, 14, 15, 17, 17, 18, 19, 20, 22, 22, 23, 24};
    const std::vector<int> down = {4,  5,  6,  7,  7,  7,  8,  10, 11, 12, 12, 13, 15,
                                   16, 17, 17, 18, 20, 21, 22, 22, 23, 25, 26, 1,  1};
    for (int from = 1; from <= kFieldCount; ++from) {
        const auto at = static_cast<std::size_t>(from - 1);
        EXPECT_EQ(fieldAfter(from, Enter), next[at]) << "Enter from " << from;
        EXPECT_EQ(fieldAfter(from, ShiftTab), previous[at]) << "Shift+Tab from " << from;
        EXPECT_EQ(fieldAfter(from, Up), up[at]) << "Up from " << from;
        EXPECT_EQ(fieldAfter(from, Down), down[at]) << "Down from " << from;
    }
}

PafFixture smiths() {
    PafFixture db;
    db.person("John", "Smith").male().bornIn("Boston", "Suffolk");
    return db;
}

// The outcome of a scripted form. When waiting is true the form did not end, so end still has its
// starting value and means nothing, while form shows what had been entered by then.
struct Filled {
    FormEnd end = FormEnd::Quit;
    bool waiting = false;
    SearchForm form;
};

Filled fill(SearchHarness& h) {
    Filled filled;
    try {
        filled.end = fillSearchForm(h.services, h.context, h.dataDirectory, filled.form, h.editor);
    } catch (const ScriptExhausted&) {
        filled.waiting = true;
    }
    return filled;
}

bool noCriteria(const SearchCriteria& c) {
    return c.nameNumbers == decltype(c.nameNumbers){} && c.dates == decltype(c.dates){} && c.sex.empty();
}

TEST(FillSearchForm, StartsTheSearchFromAnUntouchedFormWithTheKeyHints) {
    SearchHarness h;
    h.fake.keyboard.press(F1);
    const Filled filled = fill(h);
    EXPECT_EQ(filled.end, FormEnd::Search);
    EXPECT_TRUE(noCriteria(filled.form.criteria));
    EXPECT_EQ(textAt(h.fake.screen, 25, 1, 24), "F1 - Search   F2 - Quit ");
    EXPECT_EQ(h.fake.screen.attrAt(25, 1), platform::makeAttribute(14, 4));
    // Column 12 is the gap after the F1 hint, so the highlight covers the hint and not the space
    // between the two.
    EXPECT_EQ(h.fake.screen.attrAt(25, 12), platform::makeAttribute(7, 1));
    EXPECT_EQ(h.fake.screen.attrAt(3, 10), platform::makeAttribute(7, 1));
}

TEST(FillSearchForm, LooksNamesUpAsTheirFieldsAreLeft) {
    SearchHarness h;
    h.open(smiths());
    // Surname, then birth Place2 reached by Down and Tab.
    h.fake.keyboard.type("smith").press({Down, Down, Down, Tab}).type("suffolk").press(F1);
    const Filled filled = fill(h);
    EXPECT_EQ(filled.end, FormEnd::Search);
    EXPECT_EQ(filled.form.criteria.nameNumbers[0], paf::findName(h.fake.disk, h.dataDirectory, "Smith"));
    EXPECT_NE(filled.form.criteria.nameNumbers[0], 0);
    // The three Downs went from field 1 to 4, 7 and 8, and Tab went on to 9, which is index 8.
    EXPECT_EQ(filled.form.criteria.nameNumbers[8], paf::findName(h.fake.disk, h.dataDirectory, "Suffolk"));
    EXPECT_EQ(filled.form.texts[0], "smith");
}

TEST(FillSearchForm, ReportsANameNotFoundAndEditsTheFieldAgain) {
    SearchHarness h;
    h.open(smiths());
    h.fake.keyboard.press(Tab).type("Nobody").press(F1);
    fill(h);
    EXPECT_EQ(h.row(23), "Name not found in NAME2.DAT.  Hit <Enter>");

    SearchHarness again;
    again.open(smiths());
    // A key other than Enter also dismisses the message. Given1 is then edited again from its
    // first column.
    again.fake.keyboard.press(Tab).type("Nobody").press({F1, 'x'});
    const Filled waiting = fill(again);
    EXPECT_TRUE(waiting.waiting) << "F1 did not start the search";
    EXPECT_EQ(again.row(23), "");
    EXPECT_EQ(again.fake.screen.cursorRow(), 3);
    EXPECT_EQ(again.fake.screen.cursorCol(), 36) << "still in Given1";

    SearchHarness emptied;
    emptied.open(smiths());
    // CtrlY empties the field, after which F1 can start the search. With the unknown name still
    // there the lookup would fail again.
    emptied.fake.keyboard.press(Tab).type("Nobody").press({Enter, 'x', CtrlY, F1});
    const Filled filled = fill(emptied);
    EXPECT_EQ(filled.end, FormEnd::Search);
    EXPECT_TRUE(noCriteria(filled.form.criteria));
}

TEST(FillSearchForm, TakesMOrFOrAnyNonLetterForTheSex) {
    struct Case {
        char typed;
        bool refused;
        std::string value;
    };
    // A small m is stored as M, and the digit passes as it is. Other letters are refused without a
    // tone or message: the F1 after them does not start the search, and the script runs out in the
    // Sex field.
    const Case cases[] = {{'m', false, "M"}, {'F', false, "F"}, {'x', true, ""}, {'D', true, ""}, {'1', false, "1"}};
    for (const Case& c : cases) {
        SearchHarness h;
        h.fake.keyboard.press({Tab, Tab, c.typed, F1});
        const Filled filled = fill(h);
        EXPECT_EQ(filled.waiting, c.refused) << c.typed;
        EXPECT_EQ(h.fake.speaker.tones, 0) << c.typed;
        EXPECT_EQ(h.row(23), "") << c.typed;
        if (c.refused) {
            EXPECT_EQ(h.fake.screen.cursorRow(), 3) << c.typed;
            EXPECT_EQ(h.fake.screen.cursorCol(), 59) << c.typed;
        } else {
            EXPECT_EQ(filled.form.criteria.sex, c.value) << c.typed;
        }
    }
}

TEST(FillSearchForm, WorksOutADateOnEveryLeavingKeyButF2) {
    const KeyCode leaving[] = {Enter, Tab, ShiftTab, Up, Down};
    for (const KeyCode key : leaving) {
        SearchHarness h;
        // Two Downs go from field 1 through 4 to 7, the birth date. The key under test leaves it,
        // and F1 is then pressed in an empty field, so the date must have been worked out by the
        // first key.
        h.fake.keyboard.press({Down, Down}).type("ABT 1850").press({key, F1});
        const Filled filled = fill(h);
        EXPECT_EQ(filled.end, FormEnd::Search) << key;
        EXPECT_EQ(filled.form.criteria.dates[6], parseDate("ABT 1850")) << key;
    }

    SearchHarness h;
    // F2 leaves the field without working out the date, and n returns to Surname, from where F1
    // starts the search. The text stays on the form while its criterion is still empty.
    h.fake.keyboard.press({Down, Down}).type("ABT 1850").press({F2, 'n', F1});
    const Filled filled = fill(h);
    EXPECT_EQ(filled.end, FormEnd::Search);
    EXPECT_EQ(filled.form.criteria.dates[6], paf::PafDate{}) << "the value stays what it was";
    EXPECT_EQ(filled.form.texts[6], "ABT 1850");
    EXPECT_EQ(textAt(h.fake.screen, 6, 13, 8), "ABT 1850");
}

TEST(FillSearchForm, AsksBeforeGivingUp) {
    SearchHarness h;
    h.fake.keyboard.press({Tab, Tab, Tab, F2});
    fill(h);
    EXPECT_EQ(h.row(23), "Are you sure? (Y/N)");

    SearchHarness no;
    // Enter, Esc and q are ignored at the question. N goes back to the first field, not to field 4
    // where F2 was pressed.
    no.fake.keyboard.press({Tab, Tab, Tab, F2, Enter, Esc, 'q', 'N'});
    EXPECT_TRUE(fill(no).waiting);
    EXPECT_EQ(no.row(23), "");
    EXPECT_EQ(no.fake.screen.cursorRow(), 3);
    EXPECT_EQ(no.fake.screen.cursorCol(), 10) << "back in Surname";

    SearchHarness yes;
    yes.fake.keyboard.press({Tab, F2, F1, 'y'});
    const Filled filled = fill(yes);
    EXPECT_FALSE(filled.waiting);
    EXPECT_EQ(filled.end, FormEnd::Quit);
}

TEST(ShowIndividual, WritesNamesSexAndPlacesButNoDates) {
    PafFixture db;
    // The two given names land in separate fields, and England is the fourth burial place level.
    // The birth date is set so that its empty row proves that dates are not written.
    db.person("John Henry", "Smith").male().title("Sir").born(1850, 1, 12).bornIn("Boston", "Suffolk")
        .buriedIn("", "", "", "England");
    SearchHarness h;
    h.open(db);
    drawSearchForm(h.fake.screen);
    const paf::IndividualRecord record = paf::readIndividual(*h.context.IndivFile, 1);
    showIndividual(h.fake.screen, h.context, record, paf::NameFile::open(h.fake.disk, h.dataDirectory));
    EXPECT_EQ(h.row(3), "Surname: Smith             Given1: John              Sex: M");
    EXPECT_EQ(h.row(4), "Given2: Henry              Given3:                   Title: Sir");
    EXPECT_EQ(h.row(6), "Birth date:");
    EXPECT_EQ(h.row(7), "Place1: Boston                     Place2: Suffolk");
    EXPECT_EQ(h.row(20), "Place3:                            Place4: England");
}

}  // namespace
}  // namespace talverine::search
