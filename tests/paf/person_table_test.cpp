/*
 * Checks that a PersonTable survives being turned into text by tableText and read back by
 * parseTable, and that damaged text gives no table at all. Both tests start from sampleTable. The
 * second edits the good text in one place at a time, so it depends on how tableText spells its
 * counts and fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "paf/person_table.hpp"

namespace talverine::paf {
namespace {

PersonTable sampleTable() {
    PersonTable table;
    TreePerson guðrún;
    guðrún.uid = "A1B2C3D4E5F6";
    guðrún.xref = "I1";
    guðrún.given = "Guðrún";
    guðrún.surname = "Kristjánsdóttir";
    guðrún.surnameCapitals = "KRISTJÁNSDÓTTIR";
    guðrún.nickname = "Gunna";
    guðrún.birth = {DateQualifier::About, DateCalendar::Julian};
    // A tab, a line break and a backslash inside values must come back as they were, though tabs
    // also separate fields in the text.
    TreePerson odd;
    odd.xref = "I\\2";
    odd.given = "tab\there";
    odd.surname = "line\nend";
    odd.title = "Dr.";
    odd.suffix = "Jr.";
    odd.died = true;
    odd.death = {DateQualifier::Period, DateCalendar::Other};
    // The blank person in the middle must keep its place, so that odd is still number 3 after
    // reading.
    table.people = {guðrún, TreePerson{}, odd};
    table.families = {TreeFamily{"F-UID", "F1", {DateQualifier::Between, DateCalendar::Gregorian}}};
    return table;
}

TEST(PersonTable, ReadsBackWhatItWrites) {
    const PersonTable table = sampleTable();
    const auto read = parseTable(tableText(table));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, table);
    ASSERT_NE(read->person(3), nullptr);
    EXPECT_EQ(read->person(3)->surname, "line\nend");
    EXPECT_EQ(read->person(4), nullptr);
    EXPECT_EQ(read->person(0), nullptr);
    EXPECT_EQ(read->family(1)->marriage.qualifier, DateQualifier::Between);
    EXPECT_EQ(read->family(2), nullptr);
}

// Anything but a whole table of this version is no table: the record
// texts serve then.
TEST(PersonTable, WhatIsNotAWholeTableIsRefused) {
    const std::string text = tableText(sampleTable());
    // Changes the first occurrence. If from is not in the text, find gives npos and replace
    // throws, so a changed format breaks the test instead of slipping by.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const std::string cases[] = {
        "",
        text.substr(0, text.size() / 2),
        replaced("table 1", "table 2"),
        replaced("people 3", "people 4"),
        replaced("people 3", "people 99999"),
        replaced("families 1", "families x"),
        replaced("\t1\t", "\t2\t"),
        replaced("F-UID", "F\\qUID"),
        replaced("\t11\t", "\t91\t"),
        text + "extra\n",
    };
    for (const std::string& c : cases) EXPECT_FALSE(parseTable(c)) << c;
}

}  // namespace
}  // namespace talverine::paf
