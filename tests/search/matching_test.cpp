/*
 * Checks how typed dates and search criteria become a match, and how the individual search walks a
 * database with them. The parseDate tests compare packed dates part by part, and the
 * matchIndividual tests set criteria against a hand-made record. The searchIndividual tests script
 * the keyboard through a helper, which notes either the RIN returned or that the script ran out at
 * a key wait. Keys queued before the helper is called are read ahead of those passed to it.
 */
#include "search/matching.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/individual_search.hpp"
#include "search/search_harness.hpp"

namespace talverine::search {
namespace {

using paf::DateModifier;
using platform::KeyCode;
using testing::PafFixture;
using testing::ScriptExhausted;
using testing::SearchHarness;
using namespace platform::key;

// The modifiers have a fixed rank whatever order they are typed in: BEF wins over ABT and AFT, and
// ABT wins over AFT. Letter case does not matter, and a part that is not found is packed as 0.
TEST(ParseDate, PacksTheDayMonthYearAndModifierItFinds) {
    struct Case {
        const char* text;
        int year;
        int month;
        int day;
        DateModifier modifier;
    };
    // In 1850 JAN the blank after 1850 makes it the day, which is over 31 and so packs as 0, and
    // no digits are left for the year. A bare 1850 has no blank after it and becomes the year. A
    // part beyond its limit does not spoil the others: 31 JAN 4096 keeps day 31.
    const Case cases[] = {
        {"12 JAN 1850", 1850, 1, 12, DateModifier::Plain},
        {"JAN 12 1850", 1850, 1, 12, DateModifier::Plain},
        {"ABT 12 JAN 1850", 1850, 1, 12, DateModifier::About},
        {"BEF 1850", 1850, 0, 0, DateModifier::Before},
        {"AFT JAN 1850", 1850, 1, 0, DateModifier::After},
        {"12 SEPT 1750/51", 1750, 9, 12, DateModifier::Plain},
        {"1850", 1850, 0, 0, DateModifier::Plain},
        {"SEE NOTE", 0, 13, 0, DateModifier::Plain},
        {"SEENOTE", 0, 13, 0, DateModifier::Plain},
        {"3 march 1900", 1900, 3, 3, DateModifier::Plain},
        {"25 DECEMBER 1999", 1999, 12, 25, DateModifier::Plain},
        {"abt 1850", 1850, 0, 0, DateModifier::About},
        {"ABT BEF AFT 1850", 1850, 0, 0, DateModifier::Before},
        {"AFT ABT 1850", 1850, 0, 0, DateModifier::About},
        // Month words are tried in month order, not in the order typed.
        {"MAY MAR", 0, 3, 0, DateModifier::Plain},
        // A number counts as the day only when a blank follows it.
        {"JAN 12", 12, 1, 0, DateModifier::Plain},
        {"12TH JAN 1850", 1850, 1, 12, DateModifier::Plain},
        // The year is looked for only after the day.
        {"1850 JAN", 0, 1, 0, DateModifier::Plain},
        // Beyond the limits a part is packed as 0.
        {"32 JAN 1850", 1850, 1, 0, DateModifier::Plain},
        {"31 JAN 4096", 0, 1, 31, DateModifier::Plain},
        {"31 JAN 4095", 4095, 1, 31, DateModifier::Plain},
        {"99999999999 JAN 99999999999", 0, 1, 0, DateModifier::Plain},
        {"NEVER", 0, 0, 0, DateModifier::Plain},
    };
    for (const Case& c : cases) {
        const paf::PafDate date = parseDate(c.text);
        const paf::DateParts parts = paf::decodeDate(date);
        EXPECT_EQ(parts.year, c.year) << c.text;
        // The raw month code is compared because SEE NOTE is stored as 13, past December.
        EXPECT_EQ(paf::monthCodeOf(date), c.month) << c.text;
        EXPECT_EQ(parts.day, c.day) << c.text;
        EXPECT_EQ(paf::modifierOf(date), c.modifier) << c.text;
        EXPECT_EQ(date.bytes[3], 0) << c.text;
    }
}

TEST(ParseDate, PacksBitsAsTheRecordsStoreThem) {
    const paf::PafDate date = parseDate("29 SEP 1950");
    // The first twelve bits, 0x79E, are the year 1950, which is why 4095 is the highest year that
    // fits. The next five, 01001, are month 9, and the five after them, 11101, are day 29.
    EXPECT_EQ(date.bytes, (std::array<std::uint8_t, 4>{0x79, 0xE4, 0xF6, 0x00}));
}

TEST(MatchIndividual, HoldsOnlyWhenEveryGivenCriterionHolds) {
    paf::IndividualRecord record;
    record.surname = 5;
    record.given1 = 6;
    record.sex = 'M';
    record.birthDate = parseDate("12 JAN 1850");
    record.birthPlace = {7, 0, 0, 0};
    record.burialPlace = {0, 0, 0, 8};

    const auto with = [](auto change) {
        SearchCriteria criteria;
        change(criteria);
        return criteria;
    };
    // Fields are numbered from 1 and the arrays from 0, so field 8, birth Place1, is
    // nameNumbers[7]. Dates share the numbering: field 7 is the birth date and field 12 the
    // christening date.
    const auto names = [](int field, paf::RecordNumber number) {
        return [=](SearchCriteria& c) { c.nameNumbers[static_cast<std::size_t>(field - 1)] = number; };
    };
    const auto date = [](int field, const char* text) {
        return [=](SearchCriteria& c) { c.dates[static_cast<std::size_t>(field - 1)] = parseDate(text); };
    };
    const auto sex = [](const char* text) { return [=](SearchCriteria& c) { c.sex = text; }; };

    // A criterion left at its zero or empty value is not compared, so blank criteria match.
    EXPECT_TRUE(matchIndividual(record, SearchCriteria{}));
    EXPECT_TRUE(matchIndividual(record, with(names(1, 5))));
    EXPECT_FALSE(matchIndividual(record, with(names(1, 6))));
    EXPECT_TRUE(matchIndividual(record, with(names(2, 6))));
    EXPECT_TRUE(matchIndividual(record, with(names(8, 7))));
    EXPECT_FALSE(matchIndividual(record, with(names(9, 7)))) << "Place2 is compared with the second level only";
    EXPECT_TRUE(matchIndividual(record, with(names(26, 8))));
    EXPECT_FALSE(matchIndividual(record, with(names(25, 8))));
    EXPECT_TRUE(matchIndividual(record, with(sex("M"))));
    EXPECT_FALSE(matchIndividual(record, with(sex("F"))));
    EXPECT_TRUE(matchIndividual(record, with(date(7, "12 JAN 1850"))));
    EXPECT_FALSE(matchIndividual(record, with(date(7, "ABT 12 JAN 1850"))));
    // Dates must be equal in all their parts. A month and year do not match a full date that falls
    // within them.
    EXPECT_FALSE(matchIndividual(record, with(date(7, "JAN 1850"))));
    EXPECT_FALSE(matchIndividual(record, with(date(12, "12 JAN 1850")))) << "the christening date is compared";
    SearchCriteria both = with(names(1, 5));
    both.sex = "F";
    EXPECT_FALSE(matchIndividual(record, both));
}

TEST(MatchIndividual, AboutAndPlainYearsAreDifferentCriteria) {
    paf::IndividualRecord about;
    about.birthDate = parseDate("ABT 1850");
    paf::IndividualRecord plain;
    plain.birthDate = parseDate("1850");
    SearchCriteria criteria;
    criteria.dates[6] = parseDate("ABT 1850");
    EXPECT_TRUE(matchIndividual(about, criteria));
    EXPECT_FALSE(matchIndividual(plain, criteria));
}

// Three Smiths and a Jones; RIN 3 is deleted.
PafFixture family() {
    // RINs follow the order of these calls: John 1, Mary 2, the deleted record 3, Tom 4 and Ann 5.
    // Adding or moving a person changes the answers expected below.
    PafFixture db;
    db.person("John", "Smith").male().born(1850, 1, 12);
    db.person("Mary", "Smith").female();
    db.deletedPerson();
    db.person("Tom", "Jones").male();
    db.person("Ann", "Smith").female();
    return db;
}

// What a scripted search came to. When waiting is true the search did not return, and rin keeps
// 99, which is no RIN in the fixtures.
struct SearchOutcome {
    paf::RecordNumber rin = 99;
    bool waiting = false;  // the script ended at a key wait
};

SearchOutcome search(SearchHarness& h, std::initializer_list<KeyCode> keys) {
    h.fake.keyboard.press(keys);
    SearchOutcome outcome;
    // The fake keyboard throws once its script is used up. Catching that here leaves the screen as
    // it stood at the key wait, so a test can read the question being asked.
    try {
        outcome.rin = searchIndividual(h.services, h.context, h.dataDirectory, h.record, h.editor);
    } catch (const ScriptExhausted&) {
        outcome.waiting = true;
    }
    return outcome;
}

TEST(SearchIndividual, OffersEveryIndividualOfAnUntouchedFormInRinOrder) {
    SearchHarness h;
    h.open(family());
    EXPECT_TRUE(search(h, {F1}).waiting);
    EXPECT_EQ(h.row(23), "RIN = 1  Is this the match? (Y/N)");
    EXPECT_EQ(h.row(3).substr(0, 14), "Surname: Smith");
    EXPECT_EQ(h.fake.screen.attrAt(23, 1), platform::makeAttribute(14, 4));
    EXPECT_EQ(h.fake.screen.attribute(), platform::makeAttribute(7, 1));

    SearchHarness other;
    other.open(family());
    EXPECT_TRUE(search(other, {F1, 'x', F1, 'n'}).waiting);
    EXPECT_EQ(other.row(23), "Continue with the search? (Y/N)");

    // The deleted record is offered like any other.
    SearchHarness third;
    third.open(family());
    EXPECT_TRUE(search(third, {F1, 'N', 'y', 'N', 'Y'}).waiting);
    EXPECT_EQ(third.row(23), "RIN = 3  Is this the match? (Y/N)");
}

TEST(SearchIndividual, AnswersOfTheTwoQuestions) {
    struct Case {
        const char* what;
        std::initializer_list<KeyCode> keys;
        paf::RecordNumber rin;
    };
    // Each N needs a Y to go on, so passing over five records, the deleted one included, takes
    // five pairs.
    const Case cases[] = {
        {"Y accepts the first offered", {F1, 'y'}, 1},
        {"N then Y goes on to the next", {F1, 'N', 'Y', 'Y'}, 2},
        {"N to going on gives up", {F1, 'n', 'n'}, kGaveUp},
        {"other keys are ignored", {F1, Enter, Esc, 'q', F1, 'N', Enter, 'Y', 'Y'}, 2},
        {"passing over everyone reaches the end",
         {F1, 'N', 'Y', 'N', 'Y', 'N', 'Y', 'N', 'Y', 'N', 'Y'}, kNoMatch},
        {"F2 and Y gives up before searching", {F2, 'Y'}, kGaveUp},
    };
    for (const Case& c : cases) {
        SearchHarness h;
        h.open(family());
        const SearchOutcome outcome = search(h, c.keys);
        EXPECT_FALSE(outcome.waiting) << c.what;
        EXPECT_EQ(outcome.rin, c.rin) << c.what;
        // A key left over would mean that the search ended earlier than the script expects.
        EXPECT_EQ(h.fake.keyboard.pending(), 0u) << c.what;
    }
}

TEST(SearchIndividual, OffersOnlyMatchesAndWritesYAfterGoingOn) {
    SearchHarness h;
    h.open(family());
    // Two Tabs lead from Surname to Sex. Mary, RIN 2, is the first match, and the N and Y passed
    // to the helper turn her down and go on.
    h.fake.keyboard.type("Smith").press({Tab, Tab}).type("f").press(F1);
    EXPECT_TRUE(search(h, {'N', 'Y'}).waiting);
    EXPECT_EQ(h.row(23), "RIN = 5  Is this the match? (Y/N)") << "RIN 2 passed over, 3 and 4 do not match";
    EXPECT_EQ(h.record.given1, paf::findName(h.fake.disk, h.dataDirectory, "Ann"));


    // Going on past the last match ends the search with the answer shown.
    SearchHarness last;
    last.open(family());
    last.fake.keyboard.type("Jones");
    // Tom, RIN 4, is the one Jones, so the Y finds nobody else to offer.
    EXPECT_EQ(search(last, {F1, 'N', 'Y'}).rin, kNoMatch);
    EXPECT_EQ(last.row(23), "Continue with the search? (Y/N) Y");
}

TEST(SearchIndividual, ReachesTheEndWithoutAMatch) {
    SearchHarness h;
    h.open(family());
    h.fake.keyboard.type("Jones").press({Tab, Tab}).type("F");
    EXPECT_EQ(search(h, {F1}).rin, kNoMatch);
    EXPECT_EQ(h.row(23), "Searching ...");

    SearchHarness empty;
    empty.open(PafFixture{});
    EXPECT_EQ(empty.context.IndivHeader.highestNumber, 0);
    EXPECT_EQ(search(empty, {F1}).rin, kNoMatch);
}

}  // namespace
}  // namespace talverine::search
