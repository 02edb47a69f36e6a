/*
 * Checks batch runs from the command line to their last byte. Each test puts a PAF database or a
 * GEDCOM file on the drive C of a fake platform, passes arguments to runBatch and looks at the
 * status, the messages and what was written. For the report forms the reference is the interactive
 * program itself: interactiveOutput plays the matching menu keys on a second platform, and the two
 * outputs must agree byte for byte. CapturedOutput stands in for standard output, and
 * privateFoldersGone tells whether a run cleared its working folder. Clock, damage and files have
 * to be in place before runBatch is called, since one call carries the run from start to end.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_harness.hpp"
#include "batch/batch_run.hpp"
#include "batch/headless.hpp"
#include "gedcom/converter.hpp"
#include "pafwrite/writer.hpp"
#include "platform/descriptor.hpp"
#include "scenarios/session.hpp"
#include "support/gedcom_tree.hpp"
#include "support/paf_fixture.hpp"
#include "support/unprivileged.hpp"
#include "synth/generator.hpp"

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;
using platform::key::Enter;

// A family of three generations with a second marriage, a divorce, a
// death, an ID number, a deleted record and a name outside ASCII.
void writeFamily(const fs::path& folder) {
    // RINs follow the order of these calls, with the deleted record taking one too: John 1, Mary
    // Ann 2, Tom 3, deleted 4, Ruth 5, Lea's entry 6, Kim 7, Max 8. Tests below use the numbers 1,
    // 4, 6 and 8 and the message "its highest RIN is 8", so adding or moving a person here changes
    // what they expect.
    PafFixture db;
    auto john = db.person("John", "Smith").male().born(1920, 9, 29).id("A12");
    auto mary = db.person("Mary Ann", "Jones").female().born("ABT 12 JAN 1922");
    auto tom = db.person("Tom", "Smith").male().born(1950, 3, 5);
    db.deletedPerson();
    auto ruth = db.person("Ruth", "Brown").female().born(1951, 3, 5).died(2001);
    // The literal is split because a hex escape takes in as many hex digits as follow, and the "a"
    // would become part of it. 0x82 is the PC's byte for an e with an acute accent. 1955 had no 29
    // February; the report is expected to print the day as it is stored.
    auto lea = db.person("L\x82" "a", "Dubois").female().born(1955, 2, 29);
    auto kim = db.person("Kim", "Smith").female().born(1976, 12, 30);
    auto max = db.person("Max", "Smith").male().born(1985, 1, 2);
    db.marriage(john, mary).on(1945, 6, 14).child(tom);
    db.marriage(tom, ruth).on(1974, 6, 14).divorced().child(kim);
    db.marriage(tom, lea).on(1980, 8, 1).child(max);
    db.write(folder);
}

// The same family on two separate platforms, so that neither run can see the keys, the files or
// the printed output of the other.
struct Sides {
    FakePlatform interactive;
    FakePlatform batch;
    Sides() {
        writeFamily(interactive.driveC() / "PAF" / "DATA");
        writeFamily(batch.driveC() / "PAF" / "DATA");
    }
};

// The keys of the menus that choose the same as a batch command line, up
// to and including Execution; the output form and the starting person are
// added by the case.
struct Equivalent {
    // Only used in failure messages, to tell which case of the table went wrong.
    std::string name;
    // Views into string literals, which live as long as the program. A text built at run time
    // would need an owner that outlives the run.
    std::vector<std::string_view> arguments;
    std::function<void(ScriptedKeyboard&)> menus;
    // B and C go to the printer; D, E and F write a file, and the menu then asks for its name.
    // interactiveOutput depends on this split.
    platform::KeyCode form;             // Print Options item
    std::string startingRin;            // typed at "Know RIN"; empty: whole database
};

// In the key lists, B and one more key choose the events and lead back by themselves, while the
// options menu opened with D stays open until '0'. A list that enters D without a closing '0'
// would leave the keys that interactiveOutput adds to the wrong menu.
const Equivalent kEquivalents[] = {
    {"defaults", {}, [](ScriptedKeyboard&) {}, 'D', ""},
    {"living birthdays with index and ID numbers",
     {"--events", "living-birthdays", "--index", "--identifier", "id"},
     [](ScriptedKeyboard& k) { k.press({'B', 'B', 'D', 'E', 'F', 'B', '0'}); }, 'D', ""},
    {"married names between two years",
     {"--married-names", "--before", "1979", "--after=1950", "--identifier=none"},
     [](ScriptedKeyboard& k) {
         // The two year limits are typed into fields of the same options menu. On the batch side
         // one limit is given as two arguments and the other as "--after=1950", so both spellings
         // are covered by this case.
         k.press({'D', 'C', 'A'}).type("1979").press(Enter).press('B').type("1950").press(Enter);
         k.press({'F', 'C', '0'});
     },
     'D', ""},
    {"marriages with divorce marks, comma-quote",
     {"--events", "all-marriages", "--divorce-marks", "--format", "comma-quote"},
     [](ScriptedKeyboard& k) { k.press({'B', 'C', 'D', 'D', '0'}); }, 'E', ""},
    {"living marriages, calendar", {"--events", "living-marriages", "--format", "calendar"},
     [](ScriptedKeyboard& k) { k.press({'B', 'D'}); }, 'F', ""},
    {"marriages with index", {"--events", "all-marriages", "--index"},
     [](ScriptedKeyboard& k) { k.press({'B', 'C', 'D', 'E', '0'}); }, 'D', ""},
    {"descendants without spouses", {"--descendants-of", "1", "--no-spouses"},
     [](ScriptedKeyboard& k) { k.press({'D', 'H', 'I', '0'}); }, 'D', "1"},
    {"ancestors' marriages", {"--events", "all-marriages", "--ancestors-of", "8"},
     [](ScriptedKeyboard& k) { k.press({'B', 'C', 'D', 'G', '0'}); }, 'D', "8"},
    {"normal print with a margin and index", {"--format", "printer", "--margin", "4", "--index"},
     [](ScriptedKeyboard& k) { k.press({'D', 'J'}).type("4").press(Enter).press({'E', '0'}); }, 'B', ""},
    {"compressed print of marriages", {"--events", "all-marriages", "--format", "printer-compressed"},
     [](ScriptedKeyboard& k) { k.press({'B', 'C'}); }, 'C', ""},
};

// What the interactive program writes for the case: the file, or the
// printed bytes.
std::string interactiveOutput(FakePlatform& fake, const Equivalent& c) {
    // The whole session is queued before the program starts, so the order of the keys has to match
    // the order of its prompts. One key too many or too few would be taken by the next prompt.
    c.menus(fake.keyboard);
    fake.keyboard.press({'C', c.form});
    const bool printed = c.form == 'B' || c.form == 'C';
    // The file name is asked for only when the output is a file. In a printing case these letters
    // would be read as menu choices.
    if (!printed) fake.keyboard.type("C:\\OUT.TXT").press(Enter);
    fake.keyboard.press('E');
    // The starting person is asked for after Execution has been chosen: A to know the RIN, the
    // number itself, then Y to confirm the person shown.
    if (!c.startingRin.empty()) fake.keyboard.press('A').type(c.startingRin).press({Enter, 'Y'});
    fake.keyboard.press('0');
    EXPECT_EQ(runSession(fake, "C:\\PAF\\DATA"), SessionEnd::ReturnedToSystem) << c.name;
    // Without any printed output the result is an empty string, which the callers turn into a
    // failure instead of comparing it.
    if (printed) return fake.printer.outputs.empty() ? std::string() : fake.printer.outputs.front();
    return readFile(fake.driveC() / "OUT.TXT");
}

// Looks at the names directly on drive C and does not go down into folders. A folder of a run is
// known by the start of its name, "talverine-", so it is found whatever follows.
bool privateFoldersGone(const FakePlatform& fake) {
    for (const auto& entry : fs::directory_iterator(fake.driveC()))
        if (entry.path().filename().string().starts_with("talverine-")) return false;
    return true;
}

TEST(BatchRuns, GiveTheBytesOfTheSameRunInTheMenus) {
    for (const Equivalent& c : kEquivalents) {
        // A new pair for each case: a printing case reads the first output of the printer, which
        // would otherwise be that of an earlier case.
        Sides sides;
        const std::string expected = interactiveOutput(sides.interactive, c);
        // If the keys went astray and nothing was written, two empty outputs would count as equal.
        // This stops the test before that comparison.
        ASSERT_FALSE(expected.empty()) << c.name;

        std::vector<std::string_view> arguments = c.arguments;
        const fs::path written = sides.batch.driveC() / "batch.out";
        arguments.push_back("--output");
        // The arguments hold views only, so the path needs a string of its own that lives until
        // runBatch has returned.
        const std::string target = written.string();
        arguments.push_back(target);
        const batch::BatchResult result = runBatch(sides.batch, arguments);
        EXPECT_EQ(result.status, batch::exit_status::Done) << c.name << ": " << result.problem;
        EXPECT_EQ(readFile(written), expected) << c.name;
        // With --output even the printer forms go to the file, and the printer must receive
        // nothing.
        EXPECT_TRUE(sides.batch.printer.outputs.empty()) << c.name;
        // The data directory is left as it was: the work files went to a
        // private folder, and that is gone.
        for (std::string_view work : {"TEMP.FIL", "TEMP.DAT", "TV.IDX"})
            EXPECT_FALSE(fs::exists(sides.batch.driveC() / "PAF" / "DATA" / work)) << c.name << " " << work;
        EXPECT_TRUE(privateFoldersGone(sides.batch)) << c.name;
    }
}

// Many events, many on the same day, and women under married names: the
// batch run keeps its work files in memory, the menus on the disk, and
// both give the same bytes.
TEST(BatchRuns, GiveTheBytesOfTheMenusOnALargerDatabase) {
    const auto database = synth::generateDatabase({3000, 5, 2026});
    const Equivalent cases[] = {
        {"married names with index", {"--married-names", "--index"},
         [](ScriptedKeyboard& k) { k.press({'D', 'C', 'E', '0'}); }, 'D', ""},
        {"marriages with index", {"--events", "all-marriages", "--index"},
         [](ScriptedKeyboard& k) { k.press({'B', 'C', 'D', 'E', '0'}); }, 'D', ""},
    };
    for (const Equivalent& c : cases) {
        FakePlatform interactive;
        FakePlatform batch;
        // Both platforms get the same generated database, written anew for each case, so a
        // difference in the output can only come from the way the program was run.
        for (FakePlatform* side : {&interactive, &batch})
            ASSERT_TRUE(pafwrite::writeDatabase(database, side->driveC() / "PAF" / "DATA").ok);
        const std::string expected = interactiveOutput(interactive, c);
        // Makes sure the case is still a large one. Should the generator or the keys yield a short
        // report, the test would no longer show what it is for.
        ASSERT_GT(expected.size(), 100000u) << c.name;

        std::vector<std::string_view> arguments = c.arguments;
        const std::string target = (batch.driveC() / "batch.out").string();
        arguments.insert(arguments.end(), {"--output", target});
        ASSERT_EQ(runBatch(batch, arguments).status, batch::exit_status::Done) << c.name;
        EXPECT_EQ(readFile(target), expected) << c.name;
    }
}

// An unnamed temporary file used as standard output. O_TMPFILE gives it no entry in /tmp, so
// nothing has to be deleted and it vanishes with its last descriptor. Being a file and not a
// terminal, it receives what a redirected run would; a test that wants the terminal's behaviour
// passes unicodeTerminal instead.
struct CapturedOutput {
    platform::FileDescriptor fd{::open("/tmp", O_TMPFILE | O_RDWR, 0600)};
    std::string text() const { return descriptorText(fd.get()); }
};

TEST(BatchRuns, GoToStandardOutputAndThePrinterWithoutOutput) {
    Sides sides;
    CapturedOutput out;
    // When the open fails the descriptor is not usable and runBatch would be handed a number that
    // means no output, so the test ends here first.
    ASSERT_TRUE(out.fd.isOpen());
    ASSERT_EQ(runBatch(sides.batch, {}, out.fd.get()).status, batch::exit_status::Done);
    const std::string text = out.text();
    EXPECT_NE(text.find("All birthdays"), std::string::npos);
    // The 6 is the RIN. The name carries the PC's byte 0x82 and the line ends in CR LF, as neither
    // an encoding nor a terminal was asked for.
    EXPECT_NE(text.find("29 Feb 1955     6 L\x82" "a DUBOIS\r\n"), std::string::npos);

    CapturedOutput utf8;
    ASSERT_EQ(runBatch(sides.batch, {"--encoding", "utf-8"}, utf8.fd.get()).status, batch::exit_status::Done);
    // UTF-8 text ends its lines in LF alone.
    EXPECT_NE(utf8.text().find("\n29 Feb 1955     6 L\xC3\xA9" "a DUBOIS\n"), std::string::npos);
    // The search above begins with the LF of the line before; this one makes sure that no CR is
    // left anywhere else in the text.
    EXPECT_EQ(utf8.text().find('\r'), std::string::npos);

    // A terminal of a UTF-8 locale gets UTF-8 unless told otherwise; a file
    // keeps the PC bytes even then.
    CapturedOutput terminal;
    // The last argument says that standard output is a terminal of a UTF-8 locale. The descriptor
    // is still a plain file, so the choice of encoding rests on that flag and not on the
    // descriptor.
    ASSERT_EQ(runBatch(sides.batch, {}, terminal.fd.get(), "C:\\PAF\\DATA", true).status, batch::exit_status::Done);
    EXPECT_EQ(terminal.text(), utf8.text());
    CapturedOutput askedPc;
    ASSERT_EQ(runBatch(sides.batch, {"--encoding", "pc"}, askedPc.fd.get(), "C:\\PAF\\DATA", true).status, batch::exit_status::Done);
    EXPECT_EQ(askedPc.text(), text);
    const std::string file = (sides.batch.driveC() / "report.txt").string();
    // No descriptor is given here: the report goes to the file, and the terminal flag must have no
    // effect on its bytes.
    ASSERT_EQ(runBatch(sides.batch, {"--output", file}, -1, "C:\\PAF\\DATA", true).status, batch::exit_status::Done);
    EXPECT_EQ(readFile(file), text);

    CapturedOutput none;
    ASSERT_EQ(runBatch(sides.batch, {"--format", "printer"}, none.fd.get()).status, batch::exit_status::Done);
    EXPECT_EQ(none.text(), "");
    // Exactly one, although this platform has already done several runs: those went to standard
    // output or to a file and left the printer alone.
    ASSERT_EQ(sides.batch.printer.outputs.size(), 1u);
    EXPECT_NE(sides.batch.printer.outputs[0].find("Tom SMITH"), std::string::npos);

    // "--output -" takes the printed bytes to standard output instead.
    CapturedOutput printed;
    ASSERT_EQ(runBatch(sides.batch, {"--format", "printer", "--output", "-"}, printed.fd.get()).status,
              batch::exit_status::Done);
    EXPECT_EQ(printed.text(), sides.batch.printer.outputs[0]);
    // Still the one output of the run before, which is also what the redirected bytes were
    // compared with.
    EXPECT_EQ(sides.batch.printer.outputs.size(), 1u);
}

TEST(BatchRuns, WithinDaysListsFromTodayOn) {
    // Today is 5 March 2026: Tom and Ruth today, then John in September,
    // who would be older than anyone living. A reminder is UTF-8 with LF,
    // even to a pipe.
    Sides sides;
    CapturedOutput out;
    // 29 September is 208 days after 5 March, inside the 220. Kim's 30 December is 300 days away
    // and Max's 2 January 303, so both have to be missing.
    ASSERT_EQ(runBatch(sides.batch, {"--within", "220", "--events", "all-birthdays"}, out.fd.get()).status,
              batch::exit_status::Done);
    const std::string text = out.text();
    // The third column says "today" or "tomorrow" and is blank for later days. The ages are plain
    // differences of years: 2026 - 1950 = 76, 2026 - 1951 = 75 and 2026 - 1920 = 106.
    const auto tom = text.find("Thu  5 Mar  today     Tom SMITH, turns 76\n"),
               ruth = text.find("Thu  5 Mar  today     Ruth BROWN, would have been 75\n"),
               john = text.find("Tue 29 Sep            John SMITH, would have been 106\n");
    // These come before the comparisons of position: npos is the largest value of its type, so a
    // missing last line would pass as being in order.
    ASSERT_NE(tom, std::string::npos) << text;
    ASSERT_NE(ruth, std::string::npos) << text;
    ASSERT_NE(john, std::string::npos) << text;
    // Tom and Ruth share the day, so their order is part of what is fixed here, besides the order
    // of the days.
    EXPECT_LT(tom, ruth);
    EXPECT_LT(ruth, john);
    EXPECT_EQ(text.find("Kim"), std::string::npos);
    EXPECT_EQ(text.find("Max"), std::string::npos);

    // Nothing near: nothing at all is written, and that is no failure.
    CapturedOutput empty;
    FakePlatform later;
    // Seven days from 1 October reach 8 October. John's birthday on 29 September has just passed
    // and the next one is Kim's on 30 December.
    later.clock.set({2026, 10, 1, 9, 0, 0});
    writeFamily(later.driveC() / "PAF" / "DATA");
    EXPECT_EQ(runBatch(later, {"--within", "7"}, empty.fd.get()).status, batch::exit_status::Done);
    // Not even the heading is written, so a scheduled reminder stays silent on a day without news.
    EXPECT_EQ(empty.text(), "");
}

// Birthdays, weddings and days of death in one list by day, each saying
// what it marks, a wedding and a death by its sign too; round numbers only
// with --milestones.
TEST(BatchRuns, ARemindersKindsShareOneListAndMilestonesKeepRoundNumbers) {
    // The window runs from 5 to 12 March. Each of the days from 6 to 10 March holds one event, so
    // the expected list also shows the order by day. Dee falls out twice: her birthday is in May,
    // and her death has a year but no day.
    FakePlatform fake;  // today is 5 March 2026
    PafFixture db;
    auto ann = db.person("Ann", "Living").female().born(1946, 3, 6);
    auto bob = db.person("Bob", "Living").male().born(1950, 3, 7);
    db.person("Cat", "Dead").female().born(1926, 3, 8).died(1999, 3, 9);
    db.person("Dee", "Dead").female().born(1930, 5, 5).died(2001);
    db.marriage(bob, ann).on(1976, 3, 10);
    db.write(fake.driveC() / "PAF" / "DATA");
    // Shared by both lists below: the heading names the kinds that were asked for and stays the
    // same when --milestones drops some of the lines.
    const std::string heading =
        "Birthdays, wedding anniversaries and death anniversaries in the next 7 days, from Thu 5 Mar 2026\n\n";

    CapturedOutput all;
    ASSERT_EQ(runBatch(fake, {"--within", "7", "--events", "all-birthdays,living-marriages,deaths"}, all.fd.get()).status,
              batch::exit_status::Done);
    // Cat appears twice, once for her birth (2026 - 1926 = 100) and once for her death (2026 -
    // 1999 = 27). The dagger and the rings stand in front of the name only, so the columns before
    // them keep their width.
    EXPECT_EQ(all.text(), heading +
                              "Fri  6 Mar  tomorrow  Ann LIVING, turns 80\n"
                              "Sat  7 Mar            Bob LIVING, turns 76\n"
                              "Sun  8 Mar            Cat DEAD, would have been 100\n"
                              "Mon  9 Mar            \u271D Cat DEAD, died 27 years ago\n"
                              "Tue 10 Mar            \u26AD Bob LIVING and Ann LIVING, 50 years\n");

    CapturedOutput round;
    ASSERT_EQ(runBatch(fake, {"--within", "7", "--events", "all-birthdays,living-marriages,deaths", "--milestones"},
                       round.fd.get())
                  .status,
              batch::exit_status::Done);
    // 80, 100 and 50 stay; Bob's 76 and the 27 years since Cat's death go.
    EXPECT_EQ(round.text(), heading +
                                "Fri  6 Mar  tomorrow  Ann LIVING, turns 80\n"
                                "Sun  8 Mar            Cat DEAD, would have been 100\n"
                                "Tue 10 Mar            \u26AD Bob LIVING and Ann LIVING, 50 years\n");

    // The PC character set has no signs.
    CapturedOutput pc;
    ASSERT_EQ(runBatch(fake, {"--within", "7", "--events", "living-marriages,deaths", "--encoding", "pc"}, pc.fd.get()).status,
              batch::exit_status::Done);
    // The sign is left out together with its space, so the name starts right in its column. The
    // lines end in CR LF, as the PC encoding has them.
    EXPECT_NE(pc.text().find("Mon  9 Mar            Cat DEAD, died 27 years ago\r\n"), std::string::npos) << pc.text();

    // The other forms list the days of death as they list birthdays, of
    // everyone whose day of death has its month and day.
    CapturedOutput deaths;
    ASSERT_EQ(runBatch(fake, {"--events", "deaths", "--encoding", "utf-8"}, deaths.fd.get()).status,
              batch::exit_status::Done);
    EXPECT_NE(deaths.text().find("Deaths"), std::string::npos) << deaths.text();
    // The report gives the day with its year and the RIN, here 3, in place of the weekday and the
    // count of years.
    EXPECT_NE(deaths.text().find(" 9 Mar 1999     3 Cat DEAD"), std::string::npos) << deaths.text();
    // Dee's death is known by its year alone, so there is no day to list her under. Ann is missing
    // because she has no death at all.
    EXPECT_EQ(deaths.text().find("Dee"), std::string::npos) << deaths.text();
    EXPECT_EQ(deaths.text().find("Ann"), std::string::npos) << deaths.text();
}

// A PAF database says how sure a date is by its modifier: a reminder
// leaves out a birth before or after a day, and marks one about it.
TEST(BatchRuns, ARemindersDatesAreAsSureAsTheirModifiers) {
    // Four births on four days in a row, all inside the window, so that the modifier alone decides
    // who is listed.
    FakePlatform fake;  // today is 5 March 2026
    PafFixture db;
    db.person("Ann", "Plain").born(1950, 3, 5);
    db.person("Bo", "About").born(1950, 3, 6, paf::DateModifier::About);
    db.person("Cy", "Before").born(1950, 3, 7, paf::DateModifier::Before);
    db.person("Di", "After").born(1950, 3, 8, paf::DateModifier::After);
    db.write(fake.driveC() / "PAF" / "DATA");
    CapturedOutput out;
    const batch::BatchResult result = runBatch(fake, {"--within", "7", "--encoding", "utf-8"}, out.fd.get());
    ASSERT_EQ(result.status, batch::exit_status::Done) << result.problem;
    EXPECT_EQ(out.text(),
              "Birthdays in the next 7 days, from Thu 5 Mar 2026\n\n"
              "Thu  5 Mar  today     Ann PLAIN, turns 76\n"
              "Fri  6 Mar  tomorrow  Bo ABOUT, turns about 76\n");
    // Cy and Di make the 2. The count comes in the notice and not in the output, so the text of
    // the reminder stays free of it. Only a part of the notice is looked for, as it may say more.
    EXPECT_NE(result.notice.find("2 events whose date is only a bound (before, after, between) left out"),
              std::string::npos)
        << result.notice;
    // The report itself lists them all, as it always has.
    CapturedOutput report;
    // Without --within the run gives the report, where a modifier does not keep anyone out.
    ASSERT_EQ(runBatch(fake, {}, report.fd.get()).status, batch::exit_status::Done);
    for (const char* name : {"Ann PLAIN", "Bo ABOUT", "Cy BEFORE", "Di AFTER"})
        EXPECT_NE(report.text().find(name), std::string::npos) << name;
}

TEST(BatchRuns, AnOutputFileIsReplacedEvenWhenNothingQualifies) {
    // 1 October 2026: no anniversary within a week.
    FakePlatform later;
    later.clock.set({2026, 10, 1, 9, 0, 0});
    writeFamily(later.driveC() / "PAF" / "DATA");
    const fs::path file = later.driveC() / "remind.txt";
    const std::string target = file.string();
    for (const std::string_view form : {"plain", "comma-quote", "printer"}) {
        // Filled again before each run. Otherwise the empty file of one form would hide that the
        // next form never touched it.
        writeFile(file, "yesterday's reminders\r\n");
        const batch::BatchResult result = runBatch(later, {"--within", "7", "--format", form, "--output", target});
        EXPECT_EQ(result.status, batch::exit_status::Done) << form << ": " << result.problem;
        // A reminder left from the day before would be read as today's, so the file has to be
        // emptied and not just left alone.
        EXPECT_EQ(readFile(file), "") << form;
    }
    // Nothing gathered at all: a calendar without events.
    writeFile(file, "yesterday's calendar");
    // The youngest of the family was born in 1985, so no birth is after 2000. Unlike the reminder,
    // a calendar is written with its frame even then, since an empty file would not be a calendar.
    ASSERT_EQ(runBatch(later, {"--after", "2000", "--format", "ics", "--output", target}).status,
              batch::exit_status::Done);
    const std::string calendar = readFile(file);
    EXPECT_TRUE(calendar.starts_with("BEGIN:VCALENDAR\r\n")) << calendar;
    // The name of the calendar ends in the last part of the data directory, here DATA.
    EXPECT_NE(calendar.find("\r\nX-WR-CALNAME:Birthdays - DATA\r\n"), std::string::npos) << calendar;
    EXPECT_EQ(calendar.find("VEVENT"), std::string::npos);
    EXPECT_TRUE(calendar.ends_with("END:VCALENDAR\r\n"));

    // An output that cannot be written fails, with nothing to write or not.
    const std::string nowhere = (later.driveC() / "no" / "such" / "folder" / "remind.txt").string();
    // From 1 October, 7 days hold no birthday, while 366 days go round the whole year and find
    // some. The failure must be the same in both cases and must not depend on there being
    // something to write.
    for (const std::string_view window : {"7", "366"}) {
        const batch::BatchResult result = runBatch(later, {"--within", window, "--output", nowhere});
        EXPECT_EQ(result.status, batch::exit_status::DataProblem) << window;
        EXPECT_FALSE(result.problem.empty());
    }
    EXPECT_TRUE(privateFoldersGone(later));
}

TEST(BatchRuns, ProblemsEndWithAStatusAndWriteNothing) {
    const fs::path target = "batch.out";
    const struct {
        std::string name;
        // Called after the family has been written, so it can take away or spoil files that are
        // already there.
        std::function<void(FakePlatform&)> damage;
        std::vector<std::string_view> arguments;
        int status;
        // An '@' at the front stands for the real path of the data directory, which differs from
        // platform to platform. Where the text is empty, the test asks for some message without
        // fixing its words.
        std::string problem;  // the start of it
    } cases[] = {
        {"no such folder", [](FakePlatform& f) { fs::remove_all(f.driveC() / "PAF"); }, {},
         batch::exit_status::DataProblem, "the data directory C:\\PAF\\DATA does not exist"},
        {"no database", [](FakePlatform& f) { fs::remove(f.driveC() / "PAF" / "DATA" / "NAME2.DAT"); }, {},
         batch::exit_status::DataProblem, "the data directory C:\\PAF\\DATA does not contain a PAF database"},
        {"RIN beyond the last", [](FakePlatform&) {}, {"--ancestors-of", "99"}, batch::exit_status::DataProblem,
         "RIN 99 is not in the database (its highest RIN is 8)"},
        {"deleted RIN", [](FakePlatform&) {}, {"--descendants-of", "4"}, batch::exit_status::DataProblem,
         "RIN 4 is a deleted record of the database"},
        {"short INDIV2.DAT",
         [](FakePlatform& f) { fs::resize_file(f.driveC() / "PAF" / "DATA" / "INDIV2.DAT", 10); }, {},
         batch::exit_status::DataProblem, "@/INDIV2.DAT is damaged: its header is too short"},
        {"MARR2.DAT of 0xFF bytes",
         [](FakePlatform& f) { writeFile(f.driveC() / "PAF" / "DATA" / "MARR2.DAT", std::string(56, '\xFF')); }, {},
         batch::exit_status::DataProblem, "@/MARR2.DAT is damaged: its header is not valid"},
        {"missing MARR2.DAT", [](FakePlatform& f) { fs::remove(f.driveC() / "PAF" / "DATA" / "MARR2.DAT"); }, {},
         batch::exit_status::DataProblem, "the data directory C:\\PAF\\DATA does not contain MARR2.DAT"},
        {"output over the database", [](FakePlatform&) {}, {"--output", "@NAME2"}, batch::exit_status::DataProblem,
         ""},
        {"output is a folder", [](FakePlatform&) {}, {"--output", "@folder"}, batch::exit_status::DataProblem, ""},
        {"no memory for the sort", [](FakePlatform& f) { f.memory.failRequest(1); }, {},
         batch::exit_status::DataProblem, ""},
    };
    for (const auto& c : cases) {
        Sides sides;
        FakePlatform& fake = sides.batch;
        const fs::path data = fake.driveC() / "PAF" / "DATA";
        c.damage(fake);
        std::vector<std::string_view> arguments;
        std::string output;
        // The places of "@NAME2" and "@folder" are known only once the platform exists. The real
        // path is kept in the one string "output" and the argument becomes a view of it, so a case
        // can hold one such argument; a second would overwrite the text the first still points to.
        for (std::string_view a : c.arguments) {
            if (a == "@NAME2") a = output = (data / "NAME2.DAT").string();
            if (a == "@folder") a = output = data.string();
            arguments.push_back(a);
        }
        // Kept to show that a refused run has not touched the database. Where the damage took the
        // file away there is nothing to compare, and the check further down is passed over.
        std::string before = fs::exists(data / "NAME2.DAT") ? readFile(data / "NAME2.DAT") : "";
        CapturedOutput out;
        const batch::BatchResult result = runBatch(fake, arguments, out.fd.get());
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.problem;
        const std::string problem = c.problem.starts_with('@') ? data.string() + c.problem.substr(1) : c.problem;
        // Only the start is compared, and an empty text fits any message; that is why a message
        // that is empty is ruled out on its own below.
        EXPECT_TRUE(result.problem.starts_with(problem)) << c.name << ": " << result.problem;
        EXPECT_FALSE(result.problem.ends_with('\\')) << c.name << ": " << result.problem;
        EXPECT_FALSE(result.problem.empty()) << c.name;
        // The problem is to be told in one line, so a line break inside it counts as an error.
        EXPECT_EQ(result.problem.find('\n'), std::string::npos) << c.name;
        // A run that ends with a problem must not have sent part of a report ahead of it.
        EXPECT_EQ(out.text(), "") << c.name;
        if (fs::exists(data / "NAME2.DAT")) {
            EXPECT_EQ(readFile(data / "NAME2.DAT"), before) << c.name;
        }
        EXPECT_TRUE(privateFoldersGone(fake)) << c.name;
    }
}

TEST(BatchRuns, AnEndingSignalUnwindsAndLeavesNothing) {
    Sides sides;
    CapturedOutput out;
    {
        // Has to exist before the signal is raised, because SIGTERM by default would end the test
        // program itself. The block around it ends the watch before the last run of the test.
        const batch::SignalWatch watch;
        // Caught by the watch; the run ends at its first look at the display.
        std::raise(SIGTERM);
        try {
            runBatch(sides.batch, {}, out.fd.get());
            // Reached only when runBatch returns normally, which would mean that the signal was
            // lost.
            ADD_FAILURE() << "the run went on after the signal";
        } catch (const batch::EndingSignal& ending) {
            // The exception carries the number of the signal, so the caller can tell which one
            // ended the run.
            EXPECT_EQ(ending.signal, SIGTERM);
        }
    }
    EXPECT_EQ(out.text(), "");
    EXPECT_TRUE(privateFoldersGone(sides.batch));
    for (std::string_view work : {"TEMP.FIL", "TEMP.DAT"})
        EXPECT_FALSE(fs::exists(sides.batch.driveC() / "PAF" / "DATA" / work));
    // The signal was that run's: the next one goes on.
    EXPECT_EQ(runBatch(sides.batch, {}, out.fd.get()).status, batch::exit_status::Done);
}

// The small GEDCOM tree in a folder of its own on drive C:.
struct GedcomTree {
    FakePlatform fake;
    // Uses fake, so it has to stay declared after it: members are set up in the order of their
    // declaration.
    fs::path file = fake.driveC() / "family" / "tree.ged";
    // The same file as a user of the drive would type it. It takes the place of the data directory
    // at the end of the command line.
    std::string typed = "C:\\family\\tree.ged";
    // The tree is dated from the fake clock, so its birthdays keep their distance from today.
    GedcomTree() { writeGedcomTree(file, fake.clock.now()); }

    // Captures each run in a new file, so output holds the text of that run alone and whatever it
    // held before is replaced. The platform stays the same from call to call, and with it the
    // store of trees already read.
    batch::BatchResult run(std::vector<std::string_view> arguments, std::string& output) {
        CapturedOutput out;
        batch::BatchResult result = runBatch(fake, std::move(arguments), out.fd.get(), typed);
        output = out.text();
        return result;
    }
};

TEST(GedcomBatchRuns, GiveTheBytesOfTheConvertedDatabaseAndWriteNothingBesideTheFile) {
    GedcomTree tree;
    // A folder apart from that of the GEDCOM file, as the end of the test checks that the file's
    // own folder has gained nothing.
    const fs::path converted = tree.fake.driveC() / "converted";
    ASSERT_TRUE(gedcom::convertFile(tree.file, converted).ok);
    // One case each for the plain report, a marriage list, a reminder and a calendar, so that the
    // file and its converted database are compared in several forms.
    const std::vector<std::vector<std::string_view>> cases = {
        {},
        {"--events", "all-marriages", "--format", "comma-quote"},
        {"--within", "30", "--events", "all-birthdays", "--index"},
        {"--format", "calendar", "--married-names"},
    };
    for (const auto& arguments : cases) {
        std::string fromGedcom;
        const batch::BatchResult result = tree.run(arguments, fromGedcom);
        ASSERT_EQ(result.status, batch::exit_status::Done) << result.problem;
        CapturedOutput fromFolder;
        ASSERT_EQ(runBatch(tree.fake, arguments, fromFolder.fd.get(), "C:\\converted").status,
                  batch::exit_status::Done);
        // Two empty texts would be equal as well and prove nothing.
        EXPECT_FALSE(fromGedcom.empty());
        EXPECT_EQ(fromGedcom, fromFolder.text());
    }
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(tree.file.parent_path()))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"tree.ged"});
    EXPECT_TRUE(privateFoldersGone(tree.fake));
}

TEST(GedcomBatchRuns, TellWhatTheConversionLostOnceAndReadAChangedFileAgain) {
    GedcomTree tree;
    std::string output;
    const batch::BatchResult first = tree.run({}, output);
    // The losses are told with the run that first reads the file. The second run, on the unchanged
    // file, has to be silent about them.
    EXPECT_EQ(first.notice, "read 4 people and 1 marriage from " + tree.file.string() +
                                "; not kept: 1 date not understood (talverine-gedcom tells more)");
    EXPECT_EQ(tree.run({}, output).notice, "");
    // Edith must be missing here, or finding her after the change would not show that the file was
    // read again.
    EXPECT_EQ(output.find("Edith"), std::string::npos);

    std::string text = readFile(tree.file);
    // Put in front of the closing TRLR record, so the file stays a complete GEDCOM file with one
    // more person.
    text.insert(text.find("0 TRLR"), "0 @I9@ INDI\n1 NAME Edith /Baker/\n1 BIRT\n2 DATE 1 JAN 1990\n");
    // The stream is a temporary that is closed at the end of this statement, so the whole text is
    // in the file before the next run opens it.
    std::ofstream(tree.file, std::ios::binary) << text;
    const batch::BatchResult changed = tree.run({}, output);
    EXPECT_EQ(changed.status, batch::exit_status::Done) << changed.problem;
    EXPECT_NE(output.find("Edith BAKER"), std::string::npos) << output;
    EXPECT_FALSE(changed.notice.empty());
}

TEST(GedcomBatchRuns, TheFileIsTheOneSpelledAsTyped) {
    // Upper-cased, the name would reach either.
    GedcomTree tree;
    // Its text is not GEDCOM, so a run that picked this file would end with a problem instead of
    // the list of people.
    writeFile(tree.file.parent_path() / "TREE.GED", "not a tree");
    std::string output;
    const batch::BatchResult result = tree.run({}, output);
    EXPECT_EQ(result.status, batch::exit_status::Done) << result.problem;
    EXPECT_NE(output.find("Arthur BAKER"), std::string::npos);
}

TEST(GedcomBatchRuns, RemindersTellTheDayTheAgeAndTheYearsMarried) {
    // Today is Thursday 5 March 2026.
    GedcomTree tree;
    std::string living, everyone, marriages, calendar;
    ASSERT_EQ(tree.run({"--within", "14", "--encoding", "utf-8"}, living).status, batch::exit_status::Done);
    // Arthur was born 80 years ago today and Betty comes tomorrow. Carl's day is also within the
    // 14 days but he has died, and the default events are those of the living.
    EXPECT_EQ(living,
              "Birthdays in the next 14 days, from Thu 5 Mar 2026\n\n"
              "Thu  5 Mar  today     Arthur BAKER, turns 80\n"
              "Fri  6 Mar  tomorrow  Betty COLE, turns 78\n");

    // Four days reach 9 March, so Carl's 8 March is inside.
    ASSERT_EQ(tree.run({"--within", "4", "--events", "all-birthdays"}, everyone).status, batch::exit_status::Done);
    EXPECT_NE(everyone.find("Birthdays in the next 4 days, from Thu 5 Mar 2026"), std::string::npos);
    // Carl has died; a reminder is UTF-8 with LF wherever it goes, unless
    // --encoding pc asks for the PC's bytes.
    EXPECT_NE(everyone.find("Sun  8 Mar            Carl BAKER, would have been 100\n"), std::string::npos)
        << everyone;

    // One day reaches 6 March, short of the wedding on the 10th; the result is empty, without a
    // heading.
    ASSERT_EQ(tree.run({"--within", "1", "--events", "living-marriages"}, marriages).status, batch::exit_status::Done);
    EXPECT_EQ(marriages, "");
    ASSERT_EQ(tree.run({"--within", "7", "--events", "living-marriages"}, marriages).status, batch::exit_status::Done);
    // With weddings as the only kind in the list the line has no sign in front of the names. The
    // list of mixed kinds further up has one.
    EXPECT_EQ(marriages,
              "Wedding anniversaries in the next 7 days, from Thu 5 Mar 2026\n\n"
              "Tue 10 Mar            Arthur BAKER and Betty COLE, 50 years\n");
    ASSERT_EQ(tree.run({"--within", "7", "--events", "living-marriages", "--encoding", "pc"}, marriages).status,
              batch::exit_status::Done);
    // The same text with CR LF throughout, the heading and the blank line after it included.
    EXPECT_EQ(marriages,
              "Wedding anniversaries in the next 7 days, from Thu 5 Mar 2026\r\n\r\n"
              "Tue 10 Mar            Arthur BAKER and Betty COLE, 50 years\r\n");

    ASSERT_EQ(tree.run({"--within", "7", "--format", "ics"}, calendar).status, batch::exit_status::Done);
    // A calendar entry may be read far from its source, so it gives the year of birth and the name
    // of the file.
    EXPECT_NE(calendar.find("DESCRIPTION:Born in 1946. From the family tree tree.ged.\r\n"), std::string::npos)
        << calendar;
}

// The forms that are not the PC's name a GEDCOM tree's people as the file
// writes them, and a calendar keeps their UIDs however the file is
// reordered.
TEST(GedcomBatchRuns, NamesAndUidsComeFromTheFile) {
    GedcomTree tree;
    const platform::DateTime today = tree.fake.clock.now();
    // gedcomDate takes the days from today and the years back: 0 and 80 give a birthday today that
    // makes 80. Only this person has a _UID; the other two have to keep theirs in the calendar
    // without one.
    const std::string guðrún = "0 @I1@ INDI\n1 NAME Guðrún Ósk /Kristjánsdóttir/\n1 _UID 5F3A\n1 BIRT\n2 DATE " +
                               gedcomDate(today, 0, 80) + "\n";
    // The nickname in parentheses is expected to be left out of the name, while the long
    // hyphenated surname has to come through in full.
    const std::string red = "0 @I2@ INDI\n1 NAME George Kenneth (Red) /Vanderbilt-Oppenheimer/\n1 BIRT\n2 DATE " +
                            gedcomDate(today, 1, 70) + "\n";
    // Cyrillic letters are not in the PC character set of the database, so this name can only come
    // out right if it is taken from the GEDCOM file itself.
    const std::string шадрин = "0 @I3@ INDI\n1 NAME Пётр /Шадрин/\n1 BIRT\n2 DATE " + gedcomDate(today, 2, 60) + "\n";
    // Replaces the whole file each time with a head, the given records and the trailer. The order
    // of the records is thus the order in which they are joined by the caller.
    const auto write = [&](const std::string& records) {
        std::ofstream(tree.file, std::ios::binary) << "0 HEAD\n1 CHAR UTF-8\n" + records + "0 TRLR\n";
    };
    write(guðrún + red + шадрин);
    std::string reminder;
    ASSERT_EQ(tree.run({"--within", "7", "--encoding", "utf-8"}, reminder).status, batch::exit_status::Done);
    EXPECT_EQ(reminder,
              "Birthdays in the next 7 days, from Thu 5 Mar 2026\n\n"
              "Thu  5 Mar  today     Guðrún Ósk KRISTJÁNSDÓTTIR, turns 80\n"
              "Fri  6 Mar  tomorrow  George Kenneth VANDERBILT-OPPENHEIMER, turns 70\n"
              "Sat  7 Mar            Пётр ШАДРИН, turns 60\n");

    const auto uids = [&] {
        std::string calendar;
        EXPECT_EQ(tree.run({"--format", "ics"}, calendar).status, batch::exit_status::Done);
        // Each person's series by its summary; the instances it overrides
        // share its UID.
        std::map<std::string, std::string> byName;
        for (std::size_t at = calendar.find("UID:"); at != std::string::npos; at = calendar.find("UID:", at + 1)) {
            // Relies on the summary standing after the UID within an event, so the next one found
            // belongs to the same event.
            const std::size_t summary = calendar.find("SUMMARY:", at);
            const std::string title = calendar.substr(summary, calendar.find("\r\n", summary) - summary);
            // The comma is escaped with a backslash in a calendar text. Titles of another form
            // belong to single instances and are passed over, which leaves one entry per person.
            if (title.find("\\, born ") != std::string::npos)
                byName[title] = calendar.substr(at, calendar.find("\r\n", at) - at);
        }
        return byName;
    };
    const auto before = uids();
    // Three people, three series. It also makes sure that the map has a first entry for the
    // message below.
    ASSERT_EQ(before.size(), 3u);
    EXPECT_TRUE(before.contains("SUMMARY:Пётр ШАДРИН\\, born 1966")) << before.begin()->first;
    // Records added at the top and the rest in another order: other RINs,
    // the same UIDs.
    write("0 @I9@ INDI\n1 NAME Ann /New/\n1 BIRT\n2 DATE 1 JAN 1990\n" + шадрин + red + guðrún);
    auto after = uids();
    // The newcomer had no entry before, so she is taken out; what is left must match in both names
    // and UIDs.
    after.erase("SUMMARY:Ann NEW\\, born 1990");
    EXPECT_EQ(after, before);
}

// A date given only as a bound is no day to celebrate: left out and
// counted, or with --approximate listed and marked; an "about" date is
// listed, marked. The report forms list them all, as they always have.
TEST(GedcomBatchRuns, DatesAsSureAsTheFileSays) {
    GedcomTree tree;
    const platform::DateTime today = tree.fake.clock.now();
    std::string records;
    // One person for each kind of date, on four days in a row from today: exact, about, before and
    // between. The two ends of the last range lie one year apart, 1976 and 1977.
    const std::pair<std::string, std::string> people[] = {
        {"Anna /Exact/", gedcomDate(today, 0, 80)},      {"Bea /About/", "ABT " + gedcomDate(today, 1, 70)},
        {"Cid /Before/", "BEF " + gedcomDate(today, 2, 60)}, {"Dag /Between/", "BET " + gedcomDate(today, 3, 50) + " AND " + gedcomDate(today, 3, 49)},
    };
    // The cross-references start at @I1@, hence i + 1.
    for (std::size_t i = 0; i < std::size(people); ++i)
        records += "0 @I" + std::to_string(i + 1) + "@ INDI\n1 NAME " + people[i].first + "\n1 BIRT\n2 DATE " +
                   people[i].second + "\n";
    std::ofstream(tree.file, std::ios::binary) << "0 HEAD\n1 CHAR UTF-8\n" + records + "0 TRLR\n";

    std::string reminder;
    const batch::BatchResult sure = tree.run({"--within", "7", "--encoding", "utf-8"}, reminder);
    ASSERT_EQ(sure.status, batch::exit_status::Done) << sure.problem;
    EXPECT_EQ(reminder,
              "Birthdays in the next 7 days, from Thu 5 Mar 2026\n\n"
              "Thu  5 Mar  today     Anna EXACT, turns 80\n"
              "Fri  6 Mar  tomorrow  Bea ABOUT, turns about 70\n");
    // Cid and Dag make the 2. The notice also names the option that would list them.
    EXPECT_NE(sure.notice.find("2 events whose date is only a bound (before, after, between) left out "
                               "(--approximate lists them)"),
              std::string::npos)
        << sure.notice;

    const batch::BatchResult all = tree.run({"--within", "7", "--encoding", "utf-8", "--approximate"}, reminder);
    ASSERT_EQ(all.status, batch::exit_status::Done) << all.problem;
    // A bound is counted from its own year, 2026 - 1966 = 60. For a range it is the first year
    // that counts: 2026 - 1976 = 50, not 49.
    EXPECT_NE(reminder.find("Sat  7 Mar            Cid BEFORE, turns about 60\n"), std::string::npos) << reminder;
    EXPECT_NE(reminder.find("Sun  8 Mar            Dag BETWEEN, turns about 50\n"), std::string::npos) << reminder;
    // With --approximate nobody is dropped, so the notice must not speak of anything left out.
    EXPECT_EQ(all.notice.find("left out"), std::string::npos) << all.notice;

    std::string calendar;
    ASSERT_EQ(tree.run({"--format", "ics", "--approximate"}, calendar).status, batch::exit_status::Done);
    // The calendar is more exact in its words than the reminder: "before 1966" stays a bound here,
    // while the reminder says "about" for it. A range is given as about its first year.
    for (const char* summary : {"SUMMARY:Anna EXACT\\, born 1946\r\n", "SUMMARY:Bea ABOUT\\, born about 1956\r\n",
                                "SUMMARY:Cid BEFORE\\, born before 1966\r\n",
                                "SUMMARY:Dag BETWEEN\\, born about 1976\r\n"})
        EXPECT_NE(calendar.find(summary), std::string::npos) << summary << calendar;

    std::string report;
    ASSERT_EQ(tree.run({}, report).status, batch::exit_status::Done);
    for (const char* name : {"Anna EXACT", "Bea ABOUT", "Cid BEFORE", "Dag BETWEEN"})
        EXPECT_NE(report.find(name), std::string::npos) << name;
}

// A GEDCOM tree's person can be named as its own program shows it.
TEST(GedcomBatchRuns, AStartingPersonIsFoundByCrossReference) {
    GedcomTree tree;
    // The same person in three spellings: the cross-reference as it stands in the file, the same
    // in lower case without its signs, and the bare number.
    for (const std::string_view person : {"@I4@", "i4", "4"}) {
        std::string output;
        const batch::BatchResult result = tree.run({"--ancestors-of", person}, output);
        ASSERT_EQ(result.status, batch::exit_status::Done) << person << ": " << result.problem;
        EXPECT_NE(output.find("Arthur BAKER"), std::string::npos) << person;
        EXPECT_NE(output.find("Betty COLE"), std::string::npos) << person;
        // Carl is in the tree but is not an ancestor of this person. Without this check a run that
        // ignored the option and listed everyone would pass.
        EXPECT_EQ(output.find("Carl BAKER"), std::string::npos) << person;
    }
    std::string output;
    const batch::BatchResult missing = tree.run({"--descendants-of", "@I77@"}, output);
    EXPECT_EQ(missing.status, batch::exit_status::DataProblem);
    // The reference is repeated just as it was typed, signs included, so the user can find it in
    // the command.
    EXPECT_EQ(missing.problem, "no one in the database has the ID number or cross-reference \"@I77@\"");
}

TEST(GedcomBatchRuns, BadPathsAreToldInPlainWords) {
    struct Case {
        std::string name;
        // Gets a path at which nothing exists yet, and may make it a file or a folder.
        std::function<void(const fs::path&)> make;
        int status;
        std::string problem;  // the end of the message
    };
    // The bytes of the binary file are given with their length of 8, since a plain string would
    // end at the first zero byte. The last case is no error: a file with a head and no people is a
    // valid tree.
    const Case cases[] = {
        {"a folder holding a GEDCOM file",
         [](const fs::path& at) { writeGedcomTree(at / "tree.ged", {2026, 3, 5, 9, 0, 0}); },
         batch::exit_status::DataProblem,
         "does not contain a PAF database (no NAME2.DAT); to open the GEDCOM file tree.ged in it, name the file"},
        {"a binary file", [](const fs::path& at) { writeFile(at, std::string("\x7F" "ELF\x02\x01\0\0", 8)); },
         batch::exit_status::DataProblem, " is not a GEDCOM file: it does not begin with a \"0 HEAD\" line"},
        {"an empty file", [](const fs::path& at) { writeFile(at, ""); }, batch::exit_status::DataProblem,
         " is empty, not a GEDCOM file"},
        {"a HEAD record only", [](const fs::path& at) { writeFile(at, "0 HEAD\n0 TRLR\n"); },
         batch::exit_status::Done, ""},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        const fs::path path = fake.driveC() / "bad";
        c.make(path);
        const batch::BatchResult result = runBatch(fake, {}, -1, "C:\\bad");
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.problem;
        // The message begins with the path, which differs from run to run, so only its end is
        // compared. For the case that succeeds the expected text is empty and fits anything.
        EXPECT_TRUE(result.problem.ends_with(c.problem)) << c.name << ": " << result.problem;
        // A file that was refused must leave nothing in the tree store, not even its folder. The
        // case that succeeds is free to create it.
        EXPECT_FALSE(fs::exists(treeCacheOf(fake).folder()) && c.status != batch::exit_status::Done) << c.name;
    }

    // Permissions do not bind root: the unreadable file is tried by nobody.
    FakePlatform fake;
    const fs::path secret = fake.driveC() / "secret.ged";
    writeGedcomTree(secret, fake.clock.now());
    // The drive is opened to everyone, so that the refusal comes from the mode of the file alone
    // and not from the folder above it.
    fs::permissions(fake.driveC(), fs::perms::all);
    fs::permissions(secret, fs::perms::owner_write);
    // Runs in a child process, because rights once given up would be missing in the tests that
    // follow. The child ends with 0 for the expected message, 1 for any other result and 2 if it
    // could not give up its rights. _Exit skips destructors and exit handlers, so the child does
    // not clean up what the parent still uses.
    EXPECT_EXIT(
        {
            if (!becomeUnprivileged()) std::_Exit(2);
            const batch::BatchResult result = runBatch(fake, {}, -1, "C:\\secret.ged");
            const bool told = result.problem == secret.string() + " cannot be read: Permission denied";
            std::_Exit(result.status == batch::exit_status::DataProblem && told ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A stage that cannot go on is told on standard error in one line, the
// words its screen shows in the menus, and the run ends with status 1;
// nothing found is no failure.
TEST(BatchRuns, AStageThatStopsIsToldInTheWordsOfItsScreen) {
    // Memory taken before the run, leaving it too little for its sort.
    std::optional<platform::MemoryBlock> taken;
    // Here problem is the whole message and is compared exactly. The numbers given to failRequest
    // and fail count requests in the order in which the run makes them, so a change to that order
    // moves the failure to another stage and to another message.
    const struct {
        std::string name;
        std::function<void(FakePlatform&)> damage;
        std::vector<std::string_view> arguments;
        int status;
        std::string problem;
    } cases[] = {
        {"no room for the sort store", [](FakePlatform& f) { f.memory.failRequest(1); }, {},
         batch::exit_status::DataProblem, "An error occurred while creating the array for names. Error was-1"},
        {"no room for the line store", [](FakePlatform& f) { f.memory.failRequest(3); }, {"--format", "printer"},
         batch::exit_status::DataProblem, "An error occurred while creating the array for names. Error was-1"},
        {"too little memory for the sort", [&](FakePlatform& f) { taken = f.memory.obtain(FakePlatform::kMemoryBudget - 64); }, {},
         batch::exit_status::DataProblem, "there is not enough memory available"},
        {"a printer that refuses", [](FakePlatform& f) { f.printer.refuseBegin = true; }, {"--format", "printer"},
         batch::exit_status::DataProblem, "The printer could not be reached: the printer is not ready."},
        {"a printer that fails at the end", [](FakePlatform& f) { f.printer.failEnd = true; },
         {"--format", "printer-compressed"}, batch::exit_status::DataProblem, "Printing failed: the print command ended with status 1."},
        {"reads failing from the 4th", [](FakePlatform& f) {
             // The disk needs the plan after this function has returned, so it is held by a shared
             // pointer. Reads 1 to 3 succeed; the 4th and those after it fail, and trying again
             // does not help.
             auto faults = std::make_shared<platform::FaultPlan>();
             faults->fail(platform::Fault::Read, 4, true);
             f.disk.setFaultPlan(faults);
         }, {}, batch::exit_status::DataProblem, "MARR2.DAT in the data directory cannot be read. C:\\PAF\\DATA\\"},
        {"reads failing from the 6th", [](FakePlatform& f) {
             auto faults = std::make_shared<platform::FaultPlan>();
             // The sixth read falls into the marriages here.
             faults->fail(platform::Fault::Read, 6, true);
             f.disk.setFaultPlan(faults);
         }, {"--events", "all-marriages", "--within", "300"}, batch::exit_status::DataProblem,
         // The reminder reads how sure each wedding's date is first.
         "The marriages could not be read from C:\\PAF\\DATA\\MARR2.DAT."},
        {"reads failing from the 6th, in the report", [](FakePlatform& f) {
             auto faults = std::make_shared<platform::FaultPlan>();
             // The same sixth read as in the case above, but with --approximate it falls on
             // INDIV2.DAT, so the words are those of a different stage.
             faults->fail(platform::Fault::Read, 6, true);
             f.disk.setFaultPlan(faults);
         }, {"--events", "all-marriages", "--within", "300", "--approximate"}, batch::exit_status::DataProblem,
         "The individuals could not be read from C:\\PAF\\DATA\\INDIV2.DAT."},
        {"nothing found", [](FakePlatform&) {}, {"--after", "2020"}, batch::exit_status::Done, ""},
        {"nothing found in the family", [](FakePlatform&) {}, {"--ancestors-of", "8", "--after", "2020"},
         batch::exit_status::Done, ""},
    };
    for (const auto& c : cases) {
        FakePlatform fake;
        writeFamily(fake.driveC() / "PAF" / "DATA");
        // Comes after the family is written and right before the run, so that the faults and the
        // memory taken meet the run and not the preparation.
        c.damage(fake);
        CapturedOutput out;
        const batch::BatchResult result = runBatch(fake, c.arguments, out.fd.get());
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.problem;
        EXPECT_EQ(result.problem, c.problem) << c.name;
        // Holds for the cases that find nothing as well: they succeed, yet write no heading and no
        // empty list.
        EXPECT_EQ(out.text(), "") << c.name;
        EXPECT_TRUE(privateFoldersGone(fake)) << c.name;
        // The block was taken from the memory of this platform, which is destroyed at the end of
        // the pass, while the variable lives on outside the loop. It has to be given back first.
        // In the other cases it is empty and this does nothing.
        taken.reset();
    }
}

}  // namespace
}  // namespace talverine::testing
