#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.hpp"
#include "batch/headless.hpp"
#include "platform/descriptor.hpp"
#include "scenarios/session.hpp"
#include "support/paf_fixture.hpp"

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;
using platform::key::Enter;

// A family of three generations with a second marriage, a divorce, a
// death, an ID number, a deleted record and a name outside ASCII.
void writeFamily(const fs::path& folder) {
    PafFixture db;
    auto john = db.person("John", "Smith").male().born(1920, 9, 29).id("A12");
    auto mary = db.person("Mary Ann", "Jones").female().born("ABT 12 JAN 1922");
    auto tom = db.person("Tom", "Smith").male().born(1950, 3, 5);
    db.deletedPerson();
    auto ruth = db.person("Ruth", "Brown").female().born(1951, 3, 5).died(2001);
    auto lea = db.person("L\x82" "a", "Dubois").female().born(1955, 2, 29);
    auto kim = db.person("Kim", "Smith").female().born(1976, 12, 30);
    auto max = db.person("Max", "Smith").male().born(1985, 1, 2);
    db.marriage(john, mary).on(1945, 6, 14).child(tom);
    db.marriage(tom, ruth).on(1974, 6, 14).divorced().child(kim);
    db.marriage(tom, lea).on(1980, 8, 1).child(max);
    db.write(folder);
}

struct Sides {
    FakePlatform interactive;
    FakePlatform batch;
    Sides() {
        writeFamily(interactive.driveC() / "PAF" / "DATA");
        writeFamily(batch.driveC() / "PAF" / "DATA");
    }
};

batch::BatchResult runBatch(FakePlatform& fake, std::vector<std::string_view> arguments, int standardOutput = -1,
                            bool unicodeTerminal = false) {
    arguments.push_back("C:\\PAF\\DATA");
    const batch::ParsedOptions parsed = batch::parseBatchOptions(arguments);
    if (!parsed.options) return {batch::exit_status::Usage, parsed.problem};
    const batch::BatchServices services{fake.clock,     fake.disk, fake.memory,     fake.printer,
                                        standardOutput, false,     unicodeTerminal, "20260305T130709Z"};
    return batch::runBatch(*parsed.options, services);
}

// The keys of the menus that choose the same as a batch command line, up
// to and including Execution; the output form and the starting person are
// added by the case.
struct Equivalent {
    std::string name;
    std::vector<std::string_view> arguments;
    std::function<void(ScriptedKeyboard&)> menus;
    platform::KeyCode form;             // Print Options item
    std::string startingRin;            // typed at "Know RIN"; empty: whole database
};

const Equivalent kEquivalents[] = {
    {"defaults", {}, [](ScriptedKeyboard&) {}, 'D', ""},
    {"living birthdays with index and ID numbers",
     {"--events", "living-birthdays", "--index", "--identifier", "id"},
     [](ScriptedKeyboard& k) { k.press({'B', 'B', 'D', 'E', 'F', 'B', '0'}); }, 'D', ""},
    {"married names between two years",
     {"--married-names", "--before", "1979", "--after=1950", "--identifier=none"},
     [](ScriptedKeyboard& k) {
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
    c.menus(fake.keyboard);
    fake.keyboard.press({'C', c.form});
    const bool printed = c.form == 'B' || c.form == 'C';
    if (!printed) fake.keyboard.type("C:\\OUT.TXT").press(Enter);
    fake.keyboard.press('E');
    if (!c.startingRin.empty()) fake.keyboard.press('A').type(c.startingRin).press({Enter, 'Y'});
    fake.keyboard.press('0');
    EXPECT_EQ(runSession(fake, "C:\\PAF\\DATA"), SessionEnd::ReturnedToSystem) << c.name;
    if (printed) return fake.printer.outputs.empty() ? std::string() : fake.printer.outputs.front();
    return readFile(fake.driveC() / "OUT.TXT");
}

bool privateFoldersGone(const FakePlatform& fake) {
    for (const auto& entry : fs::directory_iterator(fake.driveC()))
        if (entry.path().filename().string().starts_with("talverine-")) return false;
    return true;
}

TEST(BatchRuns, GiveTheBytesOfTheSameRunInTheMenus) {
    for (const Equivalent& c : kEquivalents) {
        Sides sides;
        const std::string expected = interactiveOutput(sides.interactive, c);
        ASSERT_FALSE(expected.empty()) << c.name;

        std::vector<std::string_view> arguments = c.arguments;
        const fs::path written = sides.batch.driveC() / "batch.out";
        arguments.push_back("--output");
        const std::string target = written.string();
        arguments.push_back(target);
        const batch::BatchResult result = runBatch(sides.batch, arguments);
        EXPECT_EQ(result.status, batch::exit_status::Done) << c.name << ": " << result.problem;
        EXPECT_EQ(readFile(written), expected) << c.name;
        EXPECT_TRUE(sides.batch.printer.outputs.empty()) << c.name;
        // The data directory is left as it was: the work files went to a
        // private folder, and that is gone.
        for (std::string_view work : {"TEMP.FIL", "TEMP.DAT", "TV.IDX"})
            EXPECT_FALSE(fs::exists(sides.batch.driveC() / "PAF" / "DATA" / work)) << c.name << " " << work;
        EXPECT_TRUE(privateFoldersGone(sides.batch)) << c.name;
    }
}

struct CapturedOutput {
    platform::FileDescriptor fd{::open("/tmp", O_TMPFILE | O_RDWR, 0600)};
    std::string text() const { return descriptorText(fd.get()); }
};

TEST(BatchRuns, GoToStandardOutputAndThePrinterWithoutOutput) {
    Sides sides;
    CapturedOutput out;
    ASSERT_TRUE(out.fd.isOpen());
    ASSERT_EQ(runBatch(sides.batch, {}, out.fd.get()).status, batch::exit_status::Done);
    const std::string text = out.text();
    EXPECT_NE(text.find("All birthdays"), std::string::npos);
    EXPECT_NE(text.find("29 Feb 1955     6 L\x82" "a DUBOIS\r\n"), std::string::npos);

    CapturedOutput utf8;
    ASSERT_EQ(runBatch(sides.batch, {"--encoding", "utf-8"}, utf8.fd.get()).status, batch::exit_status::Done);
    // UTF-8 text ends its lines in LF alone.
    EXPECT_NE(utf8.text().find("\n29 Feb 1955     6 L\xC3\xA9" "a DUBOIS\n"), std::string::npos);
    EXPECT_EQ(utf8.text().find('\r'), std::string::npos);

    // A terminal of a UTF-8 locale gets UTF-8 unless told otherwise; a file
    // keeps the PC bytes even then.
    CapturedOutput terminal;
    ASSERT_EQ(runBatch(sides.batch, {}, terminal.fd.get(), true).status, batch::exit_status::Done);
    EXPECT_EQ(terminal.text(), utf8.text());
    CapturedOutput askedPc;
    ASSERT_EQ(runBatch(sides.batch, {"--encoding", "pc"}, askedPc.fd.get(), true).status, batch::exit_status::Done);
    EXPECT_EQ(askedPc.text(), text);
    const std::string file = (sides.batch.driveC() / "report.txt").string();
    ASSERT_EQ(runBatch(sides.batch, {"--output", file}, -1, true).status, batch::exit_status::Done);
    EXPECT_EQ(readFile(file), text);

    CapturedOutput none;
    ASSERT_EQ(runBatch(sides.batch, {"--format", "printer"}, none.fd.get()).status, batch::exit_status::Done);
    EXPECT_EQ(none.text(), "");
    ASSERT_EQ(sides.batch.printer.outputs.size(), 1u);
    EXPECT_NE(sides.batch.printer.outputs[0].find("Tom SMITH"), std::string::npos);
}

TEST(BatchRuns, WithinDaysListsFromTodayOn) {
    // Today is 5 March 2026: Tom and Ruth today, then John in September.
    Sides sides;
    CapturedOutput out;
    ASSERT_EQ(runBatch(sides.batch, {"--within", "220", "--identifier", "none"}, out.fd.get()).status,
              batch::exit_status::Done);
    const std::string text = out.text();
    const auto tom = text.find(" 5 Mar 1950 Tom SMITH"), ruth = text.find(" 5 Mar 1951 Ruth BROWN"),
               john = text.find("29 Sep 1920 John SMITH");
    ASSERT_NE(tom, std::string::npos) << text;
    ASSERT_NE(ruth, std::string::npos) << text;
    ASSERT_NE(john, std::string::npos) << text;
    EXPECT_LT(tom, ruth);
    EXPECT_LT(ruth, john);
    EXPECT_EQ(text.find("Kim"), std::string::npos);
    EXPECT_EQ(text.find("Max"), std::string::npos);

    // Nothing near: nothing at all is written, and that is no failure.
    CapturedOutput empty;
    FakePlatform later;
    later.clock.set({2026, 10, 1, 9, 0, 0});
    writeFamily(later.driveC() / "PAF" / "DATA");
    EXPECT_EQ(runBatch(later, {"--within", "7"}, empty.fd.get()).status, batch::exit_status::Done);
    EXPECT_EQ(empty.text(), "");
}

TEST(BatchRuns, AnOutputFileIsReplacedEvenWhenNothingQualifies) {
    // 1 October 2026: no anniversary within a week.
    FakePlatform later;
    later.clock.set({2026, 10, 1, 9, 0, 0});
    writeFamily(later.driveC() / "PAF" / "DATA");
    const fs::path file = later.driveC() / "remind.txt";
    const std::string target = file.string();
    for (const std::string_view form : {"plain", "comma-quote", "printer"}) {
        writeFile(file, "yesterday's reminders\r\n");
        const batch::BatchResult result = runBatch(later, {"--within", "7", "--format", form, "--output", target});
        EXPECT_EQ(result.status, batch::exit_status::Done) << form << ": " << result.problem;
        EXPECT_EQ(readFile(file), "") << form;
    }
    // Nothing gathered at all: a calendar without events.
    writeFile(file, "yesterday's calendar");
    ASSERT_EQ(runBatch(later, {"--after", "2000", "--format", "ics", "--output", target}).status,
              batch::exit_status::Done);
    const std::string calendar = readFile(file);
    EXPECT_TRUE(calendar.starts_with("BEGIN:VCALENDAR\r\n")) << calendar;
    EXPECT_NE(calendar.find("\r\nX-WR-CALNAME:Birthdays - DATA\r\n"), std::string::npos) << calendar;
    EXPECT_EQ(calendar.find("VEVENT"), std::string::npos);
    EXPECT_TRUE(calendar.ends_with("END:VCALENDAR\r\n"));

    // An output that cannot be written fails, with nothing to write or not.
    const std::string nowhere = (later.driveC() / "no" / "such" / "folder" / "remind.txt").string();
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
        std::function<void(FakePlatform&)> damage;
        std::vector<std::string_view> arguments;
        int status;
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
        for (std::string_view a : c.arguments) {
            if (a == "@NAME2") a = output = (data / "NAME2.DAT").string();
            if (a == "@folder") a = output = data.string();
            arguments.push_back(a);
        }
        std::string before = fs::exists(data / "NAME2.DAT") ? readFile(data / "NAME2.DAT") : "";
        CapturedOutput out;
        const batch::BatchResult result = runBatch(fake, arguments, out.fd.get());
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.problem;
        const std::string problem = c.problem.starts_with('@') ? data.string() + c.problem.substr(1) : c.problem;
        EXPECT_TRUE(result.problem.starts_with(problem)) << c.name << ": " << result.problem;
        EXPECT_FALSE(result.problem.ends_with('\\')) << c.name << ": " << result.problem;
        EXPECT_FALSE(result.problem.empty()) << c.name;
        EXPECT_EQ(result.problem.find('\n'), std::string::npos) << c.name;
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
    const batch::SignalWatch watch;
    // Caught by the watch; the run ends at its first look at the display.
    std::raise(SIGTERM);
    try {
        runBatch(sides.batch, {}, out.fd.get());
        ADD_FAILURE() << "the run went on after the signal";
    } catch (const batch::EndingSignal& ending) {
        EXPECT_EQ(ending.signal, SIGTERM);
    }
    EXPECT_EQ(out.text(), "");
    EXPECT_TRUE(privateFoldersGone(sides.batch));
    for (std::string_view work : {"TEMP.FIL", "TEMP.DAT"})
        EXPECT_FALSE(fs::exists(sides.batch.driveC() / "PAF" / "DATA" / work));
}

}  // namespace
}  // namespace talverine::testing
