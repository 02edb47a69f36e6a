/*
 * Writes a small family database, runs reports limited to the ancestors or descendants of one
 * person, and compares the output file as a whole. The scripts set the limit, then the
 * destination, then start the run and pick the person. The tests also check that work files are
 * gone from the data directory, both after a report and after turning back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenarios/session.hpp"
#include "support/paf_fixture.hpp"

namespace talverine::testing {
namespace {

using platform::key::Enter;
using platform::key::F1;

// Ends each text with CR LF, the last one too; an empty text gives a blank line. The inner
// parentheses make both additions go to out.
std::string lines(std::initializer_list<std::string_view> texts) {
    std::string out;
    for (std::string_view text : texts) (out += text) += "\r\n";
    return out;
}

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// Three generations of Smiths and one stranger, in C:\PAF; runs limited to
// the ancestors or descendants of one of them, to a plain file.
struct PedigreeRuns : ::testing::Test {
    FakePlatform fake;
    std::filesystem::path data = fake.driveC() / "PAF";

    void SetUp() override {
        PafFixture db;
        // Records are numbered in the order they are added, Adam 1 to Zed 7, and the tests type
        // and expect these numbers. A person put in between would shift those that follow.
        auto adam = db.person("Adam", "Smith").male().born(1900, 2, 1);
        auto eve = db.person("Eve", "Brown").female().born(1902, 3, 3);
        auto cain = db.person("Cain", "Smith").male().born(1926, 5, 5);
        auto abel = db.person("Abel", "Smith").male().born(1928, 6, 6);
        auto ada = db.person("Ada", "Jones").female().born(1927, 7, 7);
        auto enoch = db.person("Enoch", "Smith").male().born(1951, 9, 9);
        // Zed is tied to nobody, so his birthday in a limited report would show that the limit
        // failed.
        db.person("Zed", "Other").male().born(1930, 1, 1);
        db.marriage(adam, eve).on(1925, 6, 10).child(cain).child(abel);
        db.marriage(cain, ada).on(1950, 8, 8).child(enoch);
        db.write(data);
    }

    SessionEnd run() { return runSession(fake, "C:\\PAF"); }
    std::string report() const { return readFile(fake.driveC() / "OUT.TXT"); }
    // Only queues keys. They have to be read at the main menu, so a script that opened another
    // menu must return with 0 first.
    void toFile() { fake.keyboard.press({'C', 'D'}).type("C:\\OUT.TXT").press(Enter); }
};

TEST_F(PedigreeRuns, DescendantBirthdaysOfARinTypedAndConfirmed) {
    fake.keyboard.press({'D', 'H', '0'});
    toFile();
    // This session stops at the confirmation, before OUT.TXT is written. The next one therefore
    // meets no overwrite question that would take its E.
    fake.keyboard.press({'E', 'A'}).type("1").press(Enter);
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 23), "RIN = 1  Is this the individual? (Y/N)");

    fake.keyboard.press({'D', 'H', '0'});
    toFile();
    fake.keyboard.press({'E', 'A'}).type("1").press({Enter, 'Y', '0'});
    EXPECT_EQ(run(), SessionEnd::ReturnedToSystem);
    // The order is by month and day, not year: 6 Jun 1928 comes before 7 Jul 1927. Eve and Ada are
    // listed as spouses of descendants.
    EXPECT_EQ(report(), lines({spaces(34) + "All birthdays", spaces(35) + "05 Mar 2026", "", "   Date       RIN Name",
                               " 1 Feb 1900     1 Adam SMITH", " 3 Mar 1902     2 Eve BROWN",
                               " 5 May 1926     3 Cain SMITH", " 6 Jun 1928     4 Abel SMITH",
                               " 7 Jul 1927     5 Ada JONES", " 9 Sep 1951     6 Enoch SMITH"}));
    EXPECT_FALSE(std::filesystem::exists(data / "TEMP.FIL"));
    EXPECT_FALSE(std::filesystem::exists(data / "TEMP.DAT"));
}

TEST_F(PedigreeRuns, AncestorMarriagesOfAnIndividualFoundBySearch) {
    fake.keyboard.press({'B', 'C', 'D', 'G', '0'});
    toFile();
    // Surname, then the first given name, then F1 to search; the one match
    // is accepted.
    fake.keyboard.press({'E', 'B'}).type("smith").press(Enter).type("Enoch").press({F1, 'Y', '0'});
    EXPECT_EQ(run(), SessionEnd::ReturnedToSystem);
    // Enoch has no marriage of his own; the two listed are those of his grandparents and his
    // parents.
    EXPECT_EQ(report(), lines({spaces(34) + "All marriages", spaces(35) + "05 Mar 2026", "", "   Date      MRIN Names",
                               "10 Jun 1925     1 Adam SMITH and Eve BROWN",
                               " 8 Aug 1950     2 Cain SMITH and Ada JONES"}));
}

TEST_F(PedigreeRuns, ReturningFromTheStartingIndividualLeavesNoWorkFile) {
    // There are seven people, so 99 is refused; the space passes the message and 0 gives up
    // choosing a person.
    fake.keyboard.press({'D', 'G', '0', 'E', 'A'}).type("99").press({Enter, ' ', '0'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(trimmedRow(fake.screen, 8).substr(19), "Main Menu");
    EXPECT_FALSE(std::filesystem::exists(data / "TEMP.FIL"));
}

}  // namespace
}  // namespace talverine::testing
