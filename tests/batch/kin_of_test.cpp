// Batch runs limited to the kin of one person, each entry of a reminder
// or calendar saying how its people are related.

#include <gtest/gtest.h>
#include <fcntl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_harness.hpp"
#include "platform/descriptor.hpp"
#include "support/gedcom_tree.hpp"
#include "support/paf_fixture.hpp"

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;

// Where the record of an individual keeps the number of the parents' marriage. Only the test of
// the loop writes there.
constexpr std::size_t kParentsMarriageByte = 79;

// John and Mary's son Tom had Kim with Ruth, then Max with Lea; Kim is
// RIN 7. Record 4 is deleted.
PafFixture family() {
    // RINs follow the order of these calls: John 1, Mary 2, Tom 3, the deleted record 4, Ruth 5,
    // Lea 6, Kim 7, Max 8. The tests use these numbers, so a new person belongs at the end, and
    // even that changes the highest RIN a message below names.
    PafFixture db;
    // The ID number lets a test name John by "A12" instead of RIN 1.
    auto john = db.person("John", "Smith").male().born(1920, 9, 29).id("A12");
    auto mary = db.person("Mary", "Jones").female().born(1922, 1, 12);
    auto tom = db.person("Tom", "Smith").male().born(1950, 3, 5);
    db.deletedPerson();
    auto ruth = db.person("Ruth", "Brown").female().born(1951, 3, 6);
    auto lea = db.person("Lea", "Dubois").female().born(1955, 3, 7);
    auto kim = db.person("Kim", "Smith").female().born(1976, 3, 8);
    auto max = db.person("Max", "Smith").male().born(1985, 3, 9);
    // Marriages are numbered in this order too. The second, Tom and Ruth, is the one the test of
    // the loop points at.
    db.marriage(john, mary).on(1945, 6, 14).child(tom);
    db.marriage(tom, ruth).on(1974, 6, 14).child(kim);
    db.marriage(tom, lea).on(1980, 3, 10).child(max);
    return db;
}

struct KinRun {
    batch::BatchResult result;
    std::string output;
};

// Each run gets a platform and a database of its own, so nothing written by one run can reach the
// next.
KinRun run(const PafFixture& db, std::vector<std::string_view> arguments) {
    FakePlatform fake;
    db.write(fake.driveC() / "PAF" / "DATA");
    // O_TMPFILE opens a file without a name, which the system drops when the descriptor closes.
    // Runs side by side therefore cannot meet in it, and nothing is left to delete.
    platform::FileDescriptor out{::open("/tmp", O_TMPFILE | O_RDWR, 0600)};
    KinRun made{runBatch(fake, std::move(arguments), out.get()), {}};
    // The text is read only after the run has ended and before out closes at the end of this
    // function.
    made.output = descriptorText(out.get());
    return made;
}

// Today is Thursday 5 March 2026.
TEST(KinOfRuns, EachEntryOfAReminderSaysHowItsPeopleAreRelated) {
    // Kim is the person asked about, and "you" marks her own line. Mary's birthday falls in
    // January 2027, so she turns 2027 - 1922 = 105. John, with no death entered, already "would
    // have been" at 106. Tom's birthday is listed for today and not again a year later.
    const KinRun birthdays = run(family(), {"--kin-of", "7", "--within", "366", "--events", "all-birthdays",
                                         "--encoding", "utf-8"});
    ASSERT_EQ(birthdays.result.status, batch::exit_status::Done) << birthdays.result.problem;
    EXPECT_EQ(birthdays.output,
              "Birthdays in the next 366 days, from Thu 5 Mar 2026\n\n"
              "Thu  5 Mar  today     Tom SMITH (father), turns 76\n"
              "Fri  6 Mar  tomorrow  Ruth BROWN (mother), turns 75\n"
              "Sat  7 Mar            Lea DUBOIS (stepmother), turns 71\n"
              "Sun  8 Mar            Kim SMITH (you), turns 50\n"
              "Mon  9 Mar            Max SMITH (half-brother), turns 41\n"
              "Tue 29 Sep            John SMITH (grandfather), would have been 106\n"
              "Tue 12 Jan            Mary JONES (grandmother), turns 105\n");

    // A couple is described by the one who is kin: John's own wedding says "you", both of Tom's
    // say "son". The lines go by the day of the year, so Lea's on 10 March comes before the two on
    // 14 June.
    const KinRun weddings = run(family(), {"--kin-of", "A12", "--within", "366", "--events", "all-marriages",
                                        "--encoding", "utf-8"});
    ASSERT_EQ(weddings.result.status, batch::exit_status::Done) << weddings.result.problem;
    EXPECT_EQ(weddings.output,
              "Wedding anniversaries in the next 366 days, from Thu 5 Mar 2026\n\n"
              "Tue 10 Mar            Tom SMITH and Lea DUBOIS (son), 46 years\n"
              "Sun 14 Jun            John SMITH and Mary JONES (you), 81 years\n"
              "Sun 14 Jun            Tom SMITH and Ruth BROWN (son), 52 years\n");

    // Seen from Max, RIN 8, Kim shares only the father and Ruth is a wife of his father who is not
    // his mother. The relation stands before the comma, which iCalendar text escapes.
    const KinRun calendar = run(family(), {"--kin-of", "8", "--format", "ics"});
    ASSERT_EQ(calendar.result.status, batch::exit_status::Done) << calendar.result.problem;
    EXPECT_NE(calendar.output.find("SUMMARY:Kim SMITH (half-sister)\\, born 1976\r\n"), std::string::npos)
        << calendar.output;
    EXPECT_NE(calendar.output.find("SUMMARY:Ruth BROWN (stepmother)\\, born 1951\r\n"), std::string::npos);
}

// The degree and --no-in-laws bound the people; the forms of the menus
// are only limited, their lines as they always are.
TEST(KinOfRuns, TheKinBoundEveryForm) {
    // The names in "in" must appear in the output and those in "out" must not. A "(" among the
    // latter shows that no relation is written after a name.
    struct Case {
        std::vector<std::string_view> arguments;
        std::vector<std::string> in;
        std::vector<std::string> out;
    };
    // From Kim, one degree reaches her parents and Lea, but not her grandparents or her
    // half-brother. In the last case both limits hold at once: John is her grandfather, yet no
    // descendant of RIN 3.
    const std::vector<Case> cases = {
        {{"--kin-of", "7", "--degree", "1"}, {"Tom", "Ruth", "Lea", "Kim"}, {"John", "Mary", "Max", "("}},
        {{"--kin-of", "7", "--no-in-laws", "--format", "comma-quote"}, {"Max", "John"}, {"Lea", "("}},
        {{"--kin-of", "7", "--descendants-of", "3", "--format", "calendar"}, {"Tom", "Max", "Lea"}, {"John"}},
    };
    for (const Case& c : cases) {
        const KinRun made = run(family(), c.arguments);
        ASSERT_EQ(made.result.status, batch::exit_status::Done) << made.result.problem;
        for (const std::string& name : c.in) EXPECT_NE(made.output.find(name), std::string::npos) << name;
        for (const std::string& name : c.out) EXPECT_EQ(made.output.find(name), std::string::npos) << name;
    }
    // Everyone in this family is within twelve degrees of John, so the limit leaves no one out and
    // the two outputs must match to the letter.
    const KinRun plain = run(family(), {"--kin-of", "1", "--degree", "12"});
    const KinRun whole = run(family(), {});
    EXPECT_EQ(plain.output, whole.output);
}

TEST(KinOfRuns, APersonNotFoundEndsTheRunAndALoopIsToldOnce) {
    struct Case {
        std::string_view person;
        std::string problem;
    };
    // A number is taken as a RIN, and one above the highest is told apart from a deleted record.
    // "B7" is no number, so it is looked up as an ID number or a cross-reference.
    const std::vector<Case> cases = {
        {"99", "RIN 99 is not in the database (its highest RIN is 8)"},
        {"4", "RIN 4 is a deleted record of the database"},
        {"B7", "no one in the database has the ID number or cross-reference \"B7\""},
    };
    for (const Case& c : cases) {
        const KinRun made = run(family(), {"--kin-of", c.person});
        EXPECT_EQ(made.result.status, batch::exit_status::DataProblem);
        EXPECT_EQ(made.result.problem, c.problem);
        // The person is looked up before anything is written, so a failed run leaves the output
        // empty, without even a heading.
        EXPECT_EQ(made.output, "");
    }
    // Tom is made his own son.
    PafFixture looped = family();
    // The patch enters marriage 2, Tom and Ruth, as the marriage of Tom's own parents. A walk up
    // from Kim then comes from Tom back to Tom.
    looped.patchNumber(PafFile::Individuals, 3, kParentsMarriageByte, 2);
    const KinRun made = run(looped, {"--kin-of", "7", "--within", "366", "--encoding", "utf-8"});
    // A damaged link does not fail the run. It is reported as a notice beside a full result, and
    // comparing the whole text shows it is told once.
    EXPECT_EQ(made.result.status, batch::exit_status::Done);
    EXPECT_EQ(made.result.notice, "the family links are damaged: RIN 3 is his or her own ancestor; the walk was cut there");
    // Cutting the walk at Tom must not cost him the relation already found for him.
    EXPECT_NE(made.output.find("Tom SMITH (father)"), std::string::npos) << made.output;
}

TEST(KinOfRuns, AGedcomTreeTakesTheCrossReferenceItsProgramShows) {
    FakePlatform fake;
    const fs::path file = fake.driveC() / "family" / "tree.ged";
    // The tree is written with the time of the same fake clock the run reads, which keeps "today"
    // and "tomorrow" in step with the expected text.
    writeGedcomTree(file, fake.clock.now());
    // The reference is accepted bare, between its @ signs and in small letters, and all three must
    // give the same reminder.
    for (std::string_view person : {"I4", "@I4@", "i4"}) {
        // A new file for each spelling, since text left from the round before would spoil the
        // comparison.
        platform::FileDescriptor out{::open("/tmp", O_TMPFILE | O_RDWR, 0600)};
        const batch::BatchResult result =
            runBatch(fake, {"--kin-of", person, "--within", "14", "--encoding", "utf-8"}, out.get(),
                     "C:\\family\\tree.ged");
        ASSERT_EQ(result.status, batch::exit_status::Done) << result.problem;
        EXPECT_EQ(descriptorText(out.get()),
                  "Birthdays in the next 14 days, from Thu 5 Mar 2026\n\n"
                  "Thu  5 Mar  today     Arthur BAKER (father), turns 80\n"
                  "Fri  6 Mar  tomorrow  Betty COLE (mother), turns 78\n")
            << person;
    }
}

}  // namespace
}  // namespace talverine::testing
