/*
 * Drives identifyStartingIndividual from its menu through both branches, the typed RIN and the
 * search form, and checks the RIN returned or the screen at which it waits. A test opens a small
 * database, queues keys and calls identify, which turns a script that runs out into a flag. A
 * result of 0 stands for going back to the main menu, so it must never be mistaken for an
 * individual. The last tests follow a clear armed with Ctrl+Q from one search into the next.
 */
#include "search/identify.hpp"

#include <gtest/gtest.h>

#include <string>

#include "search/search_harness.hpp"

namespace talverine::search {
namespace {

using platform::KeyCode;
using testing::PafFixture;
using testing::ScriptExhausted;
using testing::SearchHarness;
using namespace platform::key;

// RINs follow the order of adding: John is 1, Mary 2 and Tom 3. The tests rely on this order, on
// two people sharing a surname, and on Mary having no birth date.
PafFixture threePeople() {
    PafFixture db;
    db.person("John", "Smith").male().born(1850, 1, 12);
    db.person("Mary", "Smith").female();
    db.person("Tom", "Jones").male();
    return db;
}

struct Outcome {
    // 99 is neither 0 nor a RIN of the test databases, so a call that never returned cannot look
    // like a result.
    paf::RecordNumber rin = 99;
    bool waiting = false;  // the script ended at a key wait
};

// When the keys run out the assignment does not happen, so rin keeps its 99 and waiting is set.
Outcome identify(SearchHarness& h) {
    Outcome outcome;
    try {
        outcome.rin = identifyStartingIndividual(h.run, h.record);
    } catch (const ScriptExhausted&) {
        outcome.waiting = true;
    }
    return outcome;
}

// A RIN typed at the prompt, then Enter.
void typeRin(SearchHarness& h, std::string_view line) { h.fake.keyboard.press('A').type(line).press(Enter); }

TEST(IdentifyStartingIndividual, ShowsItsMenuOnACleanScreen) {
    SearchHarness h;
    h.open(threePeople());
    h.fake.screen.writeAt(3, 1, "left over");
    EXPECT_TRUE(identify(h).waiting);
    EXPECT_EQ(h.row(3), "");
    EXPECT_EQ(h.row(8), std::string(19, ' ') + "Identify Starting Individual");
    EXPECT_EQ(h.row(11), std::string(19, ' ') + "A. Know RIN");
    EXPECT_EQ(h.row(12), std::string(19, ' ') + "B. Do not know RIN");
    EXPECT_EQ(h.row(13), std::string(19, ' ') + "0. Return to Main Menu");
}

TEST(IdentifyStartingIndividual, ConfirmsATypedRinOnTheForm) {
    SearchHarness h;
    h.open(threePeople());
    typeRin(h, "2");
    EXPECT_TRUE(identify(h).waiting);
    EXPECT_EQ(h.row(23), "RIN = 2  Is this the individual? (Y/N)");
    EXPECT_EQ(h.row(3), "Surname: Smith             Given1: Mary              Sex: F");
    // Nothing follows the label because Mary was added without a birth date.
    EXPECT_EQ(h.row(6), "Birth date:");
    EXPECT_EQ(h.fake.screen.attrAt(23, 1), platform::makeAttribute(14, 4));
}

TEST(IdentifyStartingIndividual, AcceptsTheRinsOfTheDatabase) {
    struct Case {
        const char* line;
        paf::RecordNumber rin;
    };
    // Blanks around the number and a plus sign are allowed.
    const Case cases[] = {{"1", 1}, {"3", 3}, {" 2 ", 2}, {"+3", 3}};
    for (const Case& c : cases) {
        SearchHarness h;
        h.open(threePeople());
        typeRin(h, c.line);
        // x, Enter and F1 are no answers to the Y/N question and must be passed over until y
        // comes.
        h.fake.keyboard.press({'x', Enter, F1, 'y'});
        const Outcome outcome = identify(h);
        EXPECT_EQ(outcome.rin, c.rin) << c.line;
        // Besides returning the RIN, the call must leave the accepted individual in the record
        // handed to it.
        EXPECT_EQ(h.record.given1, paf::readIndividual(*h.context.IndivFile, c.rin).given1);
    }
}

TEST(IdentifyStartingIndividual, RefusesRinsOutsideTheDatabase) {
    // The last line is beyond the range of 32 bits. It must still be refused as out of range, not
    // wrap round to some valid RIN or count as no number.
    const char* lines[] = {"0", "-3", "4", "99999999999"};
    for (const char* line : lines) {
        SearchHarness h;
        h.open(threePeople());
        typeRin(h, line);
        EXPECT_TRUE(identify(h).waiting) << line;
        EXPECT_EQ(h.row(22), "RINs must be between 1 and 3 .  Hit <Enter>") << line;
        EXPECT_EQ(h.fake.screen.attrAt(22, 1), platform::makeAttribute(14, 4));

        // Any key goes back to the menu.
        SearchHarness back;
        back.open(threePeople());
        typeRin(back, line);
        // x dismisses the message and 0 leaves the menu. The check for pending keys proves that
        // both were read.
        back.fake.keyboard.press({'x', '0'});
        EXPECT_EQ(identify(back).rin, 0) << line;
        EXPECT_EQ(back.fake.keyboard.pending(), 0u);
    }
}

TEST(IdentifyStartingIndividual, RefusesEveryRinOfAnEmptyDatabase) {
    SearchHarness h;
    h.open(PafFixture{});
    typeRin(h, "1");
    EXPECT_TRUE(identify(h).waiting);
    // The upper bound is the number of individuals, so an empty database gives a range that no RIN
    // can meet.
    EXPECT_EQ(h.row(22), "RINs must be between 1 and 0 .  Hit <Enter>");
}

TEST(IdentifyStartingIndividual, AsksAgainForALineThatIsNotANumber) {
    // An empty line, a fraction, trailing letters and a sign parted from its digit are no whole
    // numbers, unlike " 2 " and "+3" above.
    for (const char* line : {"two", "", "1.5", "2x", "- 2"}) {
        SearchHarness h;
        h.open(threePeople());
        typeRin(h, line);
        EXPECT_TRUE(identify(h).waiting) << line;
        EXPECT_EQ(h.row(22), "Please type the RIN as a whole number.") << line;
        EXPECT_EQ(h.row(21), "Which RIN?") << line;
        EXPECT_EQ(h.fake.screen.cursorRow(), 21);
        // The prompt fills columns 1 to 10 and a blank follows, so the new line starts in column
        // 12.
        EXPECT_EQ(h.fake.screen.cursorCol(), 12);
    }
    SearchHarness h;
    h.open(threePeople());
    typeRin(h, "two");
    // No A is pressed again: after the message the prompt itself is still open.
    h.fake.keyboard.type("3").press({Enter, 'Y'});
    EXPECT_EQ(identify(h).rin, 3);
}

TEST(IdentifyStartingIndividual, ReturnsZeroForTheMainMenuWhateverCameBefore) {
    struct Case {
        const char* what;
        std::initializer_list<KeyCode> keys;
    };
    // In the last row F1 on an empty form offers someone, the first N declines the match and the
    // second N declines to go on.
    const Case cases[] = {
        {"at once", {'0'}},
        {"after declining with N", {'A', '1', Enter, 'n', '0'}},
        {"after an out-of-range RIN", {'a', '9', Enter, Esc, '0'}},
        {"after giving up a search", {'B', F2, 'Y', '0'}},
        {"after giving up going on", {'B', F1, 'N', 'N', '0'}},
    };
    for (const Case& c : cases) {
        SearchHarness h;
        h.open(threePeople());
        h.fake.keyboard.press(c.keys);
        EXPECT_EQ(identify(h).rin, 0) << c.what;
        EXPECT_EQ(h.fake.keyboard.pending(), 0u) << c.what;
    }
}

TEST(IdentifyStartingIndividual, ReturnsTheIndividualAcceptedInTheSearch) {
    SearchHarness h;
    h.open(threePeople());
    // One Y is enough: an individual accepted in the search is not asked about a second time.
    h.fake.keyboard.press('B').type("Jones").press({F1, 'Y'});
    EXPECT_EQ(identify(h).rin, 3);
}

TEST(IdentifyStartingIndividual, SaysSoWhenTheSearchFindsNoMatch) {
    SearchHarness h;
    h.open(threePeople());
    // Two Tabs lead from the surname past the given name to the sex. Tom is the only Jones and is
    // male, so F rules him out.
    h.fake.keyboard.press('B').type("Jones").press({Tab, Tab, 'F', F1});
    EXPECT_TRUE(identify(h).waiting);
    EXPECT_EQ(h.row(23), "No match found.  Hit <Enter>");
    EXPECT_EQ(h.fake.screen.attrAt(23, 1), platform::makeAttribute(14, 4));

    // Also after passing over everyone offered; any key leads to the menu.
    SearchHarness passed;
    passed.open(threePeople());
    // N declines Tom, Y goes on to a search that finds no one else, and x dismisses the message.
    passed.fake.keyboard.press('B').type("Jones").press({F1, 'N', 'Y', 'x'});
    EXPECT_TRUE(identify(passed).waiting);
    EXPECT_EQ(passed.row(8), std::string(19, ' ') + "Identify Starting Individual");
    EXPECT_EQ(passed.row(23), "");
}

TEST(IdentifyStartingIndividual, CarriesAClearArmedInOneSearchIntoTheNext) {
    SearchHarness h;
    h.open(threePeople());
    // The Y only confirms leaving the search and does not use up the armed clear. In the second
    // search the y of ySmith triggers it and vanishes, leaving Smith, whose first match is John
    // with RIN 1.
    h.fake.keyboard.press({'B', CtrlQ, F2, 'Y'}).press('B').type("ySmith").press(F1);
    EXPECT_TRUE(identify(h).waiting);
    EXPECT_EQ(h.row(23), "RIN = 1  Is this the match? (Y/N)") << "the y cleared itself, Smith was looked up";
}

TEST(IdentifyStartingIndividual, CarriesAClearArmedInOneCallIntoTheNext) {
    SearchHarness h;
    h.open(threePeople());
    // Ctrl+Q in a search left for the main menu, then a later run's search.
    h.fake.keyboard.press({'B', CtrlQ, F2, 'Y', '0'});
    // This call has returned before the second begins, so the armed clear has to be kept somewhere
    // that outlives a single call.
    EXPECT_EQ(identify(h).rin, 0);
    h.fake.keyboard.press('B').type("ySmith").press(F1);
    EXPECT_TRUE(identify(h).waiting);
    EXPECT_EQ(h.row(23), "RIN = 1  Is this the match? (Y/N)") << "the y cleared itself, Smith was looked up";
}

}  // namespace
}  // namespace talverine::search
