#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gather/execution.hpp"
#include "platform/cp437.hpp"
#include "platform/key_decoder.hpp"
#include "platform/line_entry.hpp"
#include "report/destinations.hpp"
#include "report/report_lines.hpp"
#include "scenarios/session.hpp"
#include "sort/sort_pass.hpp"
#include "support/paf_fixture.hpp"
#include "support/run_harness.hpp"

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;
namespace key = platform::key;
using platform::scanKey;
using Keys = std::vector<KeyCode>;

// The keys the terminal's decoder makes of bytes typed or pasted.
Keys typed(std::string_view bytes) {
    platform::KeyDecoder decoder;
    decoder.feed(bytes);
    decoder.timedOut();
    Keys keys;
    while (const auto key = decoder.next()) keys.push_back(*key);
    return keys;
}

// Each byte as the key of that character code.
Keys bytes(std::string_view text) {
    Keys keys;
    for (const char c : text) keys.push_back(static_cast<unsigned char>(c));
    return keys;
}

Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Hostile {
    const char* name;
    Keys keys;
};
void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

// What a user or a paste can throw at a prompt.
std::vector<Hostile> hostileInputs() {
    Keys controls{'a'};
    for (KeyCode code = 0; code < 32; ++code) {
        // Backspace, Enter and Esc edit or end the line; they have cases of their own.
        if (code != key::Backspace && code != key::Enter && code != key::Esc) controls.push_back(code);
    }
    controls.push_back('a');
    Keys high;
    for (KeyCode code = 128; code < 256; ++code) high.push_back(code);
    return {
        {"OverLong", Keys(300, 'W')},
        {"ControlCharacters", controls},
        {"NulInside", {'a', 0, scanKey(3), 'b'}},
        {"EscAndBackspaceInside", bytes("abc\x1b" "de\bf")},
        {"TabAndLineFeedInside", bytes("ab\tc\nd")},
        {"BytesAbove127", high},
        // Letters and signs of the PC set, then a euro sign and an emoji,
        // which it lacks.
        {"Utf8Typed", typed("M\xc3\xbcller \xc3\x91" "and\xc3\xba \xc2\xbd \xe2\x96\x91\xe2\x96\x92 "
                            "\xe2\x82\xac \xf0\x9f\x98\x80")},
        {"MalformedUtf8", typed("\xff\xfe\xc0\x80\xed\xa0\x80\xf8\x88\x80\x80\x80x\xe2\x82")},
        {"TerminalSequences", typed("\x1b[2J\x1b[31mred\x1b[0m\x1b]0;title\x07\x1b[1;1H")},
        {"ExtendedKeys", {key::Left, key::Right, key::Home, key::End, key::PgUp, key::PgDn, key::Ins, 'x', key::Del,
                          key::CtrlLeft, key::CtrlRight, key::F10, scanKey(45), scanKey(255)}},
    };
}

// The cells a prompt may change while a line is typed.
struct Field {
    int row;
    int firstCol;
    int lastCol;
    bool contains(int r, int c) const { return r == row && c >= firstCol && c <= lastCol; }
};

// One prompt: how it is reached from start-up, where its field is, and the
// keys that end the entry there (left out of what is typed into it).
struct Prompt {
    const char* name;
    std::string commandTail;
    Keys reach;
    Field field;
    std::set<KeyCode> leaving;
};

void PrintTo(const Prompt& prompt, std::ostream* out) { *out << prompt.name; }

const std::set<KeyCode> kLineEnd{key::Enter};
const std::set<KeyCode> kFieldExits{key::Enter, key::Tab, key::ShiftTab, key::Up, key::Down, key::F1, key::F2};
const char* const kData = "C:\\PAF\\DATA";

// From the Main Menu to the Individual Search form of an ancestors run,
// then `enters` fields on.
Keys toSearchForm(int enters) {
    return Keys{'D', 'G', '0', 'E', 'B'} + Keys(static_cast<std::size_t>(enters), key::Enter);
}

std::vector<Prompt> prompts() {
    return {
        // "Location of PAF database: " at row 18, column 25.
        {"DataDirectoryOther", "", {'D'}, {18, 51, 79}, kLineEnd},
        // "Location and name of file: " at row 18, column 15.
        {"ReportFileName", kData, {'C', 'D'}, {18, 42, 79}, kLineEnd},
        // "Which RIN? " at row 21.
        {"Rin", kData, {'D', 'G', '0', 'E', 'A'}, {21, 12, 79}, kLineEnd},
        // The red number boxes at row 22, column 35.
        {"OnlyBefore", kData, {'D', 'A'}, {22, 35, 38}, kLineEnd},
        {"OnlyAfter", kData, {'D', 'B'}, {22, 35, 38}, kLineEnd},
        {"LeftMargin", kData, {'D', 'J'}, {22, 35, 36}, kLineEnd},
        // Fields of the search form: a name, the one-character sex, the
        // title near the right edge and a date.
        {"SearchSurname", kData, toSearchForm(0), {3, 10, 26}, kFieldExits},
        {"SearchSex", kData, toSearchForm(2), {3, 59, 59}, kFieldExits},
        {"SearchTitle", kData, toSearchForm(5), {4, 61, 77}, kFieldExits},
        {"SearchBirthDate", kData, toSearchForm(6), {6, 13, 29}, kFieldExits},
    };
}

// A small family in C:\PAF\DATA.
void writeDatabase(const FakePlatform& fake) {
    PafFixture db;
    auto john = db.person("John", "Smith").male().born(1950, 9, 29);
    auto mary = db.person("Mary", "Jones").female().born(1952, 1, 12);
    db.marriage(john, mary).on(1975, 6, 14).child(db.person("Tom", "Smith").male().born(1980, 3, 5));
    db.write(fake.driveC() / "PAF" / "DATA");
}

// The screen after a session that starts with `tail` and types `keys`,
// which must end in a wait for one more key.
struct Outcome {
    platform::Screen screen;
    std::set<fs::path> entries;  // of drive C:, after the session
};

std::set<fs::path> entriesOf(const fs::path& folder) {
    std::set<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) found.insert(fs::relative(entry.path(), folder));
    return found;
}

Outcome runTo(std::string_view tail, const Keys& keys) {
    FakePlatform fake;
    writeDatabase(fake);
    for (const KeyCode code : keys) fake.keyboard.press(code);
    EXPECT_EQ(runSession(fake, tail), SessionEnd::WaitingForKey);
    return {fake.screen, entriesOf(fake.driveC())};
}

// The first cell outside `field` where the screens differ, as text; empty
// when there is none.
std::string differenceOutside(const platform::Screen& before, const platform::Screen& after, const Field& field) {
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        for (int col = 1; col <= platform::kScreenCols; ++col) {
            if (field.contains(row, col)) continue;
            const platform::Cell& a = before.at(row, col);
            const platform::Cell& b = after.at(row, col);
            if (a.ch != b.ch || a.attr != b.attr)
                return "row " + std::to_string(row) + " column " + std::to_string(col) + ": '" +
                       trimmedRow(after, row) + "'";
        }
    }
    return {};
}

class HostileInput : public ::testing::TestWithParam<std::tuple<Prompt, Hostile>> {};

// Whatever is typed at a prompt shows in its field alone: the rest of the
// screen, the clock's columns of row 1 included, stays as the prompt drew it.
TEST_P(HostileInput, StaysInItsField) {
    const auto& [prompt, hostile] = GetParam();
    Keys keys;
    for (const KeyCode code : hostile.keys)
        if (!prompt.leaving.contains(code)) keys.push_back(code);

    const Outcome atPrompt = runTo(prompt.commandTail, prompt.reach);
    const Outcome typedIn = runTo(prompt.commandTail, prompt.reach + keys);
    EXPECT_EQ(differenceOutside(atPrompt.screen, typedIn.screen, prompt.field), "");

    // Ended, the entry leads on without harm: a message or the next step,
    // and nothing is written but the report file a name may ask for.
    const Outcome ended = runTo(prompt.commandTail, prompt.reach + keys + Keys{*prompt.leaving.begin(), 'E'});
    EXPECT_EQ(textAt(ended.screen, 1, 73, 8).find_first_not_of(" 0123456789:"), std::string::npos)
        << "only the clock stands in the last columns of row 1: " << trimmedRow(ended.screen, 1);
    for (const fs::path& entry : ended.entries) {
        const std::string name = entry.filename().string();
        EXPECT_NE(name.rfind("TVW", 0), 0u) << name;
        EXPECT_NE(name, "TEMP.FIL");
        EXPECT_NE(name, "TEMP.DAT");
        if (atPrompt.entries.contains(entry) || name == "TV.IDX") continue;
        // The one new file can only be the report, named as typed.
        ASSERT_EQ(std::string(prompt.name), "ReportFileName") << entry;
        const auto spelled = platform::fromUtf8(name);
        ASSERT_TRUE(spelled) << name;
        EXPECT_LE(spelled->size(), platform::kMaxLineLength);
        EXPECT_TRUE(std::none_of(spelled->begin(), spelled->end(), [](char c) { return c >= 0 && c < 32; })) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPrompt, HostileInput, ::testing::Combine(::testing::ValuesIn(prompts()),
                                                                        ::testing::ValuesIn(hostileInputs())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Sessions over the small family, started from the command line.
struct BadInput : ::testing::Test {
    FakePlatform fake;
    fs::path data = fake.driveC() / "PAF" / "DATA";
    void SetUp() override { writeDatabase(fake); }
    SessionEnd run(std::string_view tail = kData) { return runSession(fake, tail); }
    std::string row(int r) const { return trimmedRow(fake.screen, r); }
    bool showsMenu(std::string_view title) const {
        const std::string text = row(8);
        return text.size() > 19 && text.substr(19) == title;
    }
};

TEST_F(BadInput, CommandLinesThatNameNoFolderAreRefusedPlainly) {
    std::string everyByte;
    for (int c = 1; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
    const std::string tails[] = {
        std::string(10000, 'A'),
        std::string("C:\\PAF\\DATA") + '\0' + "X",
        "\x1b[2J\x1b[1;1H\x1b]0;title\x07",
        everyByte,
        "C:\\PAF\\DATA\\" + std::string(300, '\xb0'),
    };
    for (const std::string& tail : tails) {
        fake.keyboard.press('x');
        EXPECT_EQ(run(tail), SessionEnd::WaitingForKey);
        EXPECT_TRUE(showsMenu("Data Directory Selection")) << tail.size();
        EXPECT_EQ(textAt(fake.screen, 25, 1, 30), std::string(30, ' ')) << "the refused directory is forgotten";
    }
}

TEST_F(BadInput, AFolderNamedWithControlAndHighBytesIsADataDirectoryLikeAnother) {
    // Host names in UTF-8 that spell PC control and graphic characters.
    const std::string name = "\x01\x1b[2J\x8e\xb0";
    fs::copy(data, fake.driveC() / platform::toUtf8(name));
    const std::string tail = "C:\\" + name;
    fake.keyboard.press({'E', key::Esc});
    EXPECT_EQ(run(tail), SessionEnd::WaitingForKey) << "the report shown and left";
    EXPECT_TRUE(showsMenu("Run Again Options"));
    EXPECT_EQ(textAt(fake.screen, 25, 1, 30), tail + "\\" + std::string(30 - tail.size() - 1, ' '));

}

TEST_F(BadInput, AFolderNamedInUtf8IsTypedAsTheTerminalSendsIt) {
    fs::copy(data, fake.driveC() / "DAT\xc3\x84\xe2\x96\x91");
    fake.keyboard.press('D');
    for (const KeyCode code : typed("c:\\dat\xc3\x84\xe2\x96\x91")) fake.keyboard.press(code);
    fake.keyboard.press(key::Enter);
    EXPECT_EQ(run(""), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMenu("Main Menu"));
    EXPECT_EQ(textAt(fake.screen, 25, 1, 10), "C:\\DAT\x8e\xb0\\ ");
}

TEST_F(BadInput, ACarriageReturnInAPasteEndsTheLineThere) {
    fake.keyboard.press('D').type("c:\\paf\\data\r\n");
    EXPECT_EQ(run(""), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMenu("Main Menu")) << "the line feed after it means nothing to the menu";
    EXPECT_EQ(textAt(fake.screen, 25, 1, 13), "C:\\PAF\\DATA\\ ");
    EXPECT_EQ(row(18), "");
}

TEST_F(BadInput, ALongDirectoryThatExistsShowsItsEndAndRuns) {
    std::string tail = "C:\\PAF";
    for (int i = 0; i < 2000; ++i) tail += "\\.";
    tail += "\\DATA";
    fake.keyboard.press({'E', key::Esc, 'D'});
    EXPECT_EQ(run(tail), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMenu("Main Menu"));
    EXPECT_EQ(textAt(fake.screen, 25, 1, 30), tail.substr(tail.size() - 29) + "\\");
    EXPECT_FALSE(fs::exists(data / "TEMP.FIL"));
    EXPECT_FALSE(fs::exists(data / "TEMP.DAT"));
}

// The report file name prompt, then a run to that file.
struct ReportNames : BadInput {
    SessionEnd runToFile(const Keys& name) {
        fake.keyboard.press({'C', 'D'});
        for (const KeyCode code : name) fake.keyboard.press(code);
        fake.keyboard.press({key::Enter, 'E'});
        return run();
    }
    std::set<fs::path> before = {};
    void SetUp() override {
        BadInput::SetUp();
        before = entriesOf(fake.driveC());
    }
    bool nothingWritten() const { return entriesOf(fake.driveC()) == before; }
};

TEST_F(ReportNames, ANameLongerThanTheHostAllowsIsToldAndNothingIsWritten) {
    // 300 bytes in UTF-8: more than a host file name may hold.
    const std::string name = "C:\\" + std::string(100, '\xb0');
    EXPECT_EQ(runToFile(bytes(name)), SessionEnd::WaitingForKey);
    EXPECT_EQ(messageRow(fake.screen), "The file");
    EXPECT_EQ(row(2), name.substr(0, 72));
    EXPECT_EQ(row(3), name.substr(72) + " could not be created.");
    EXPECT_EQ(row(5), "Hit any key to continue.");
    EXPECT_TRUE(nothingWritten());

    fake.keyboard.press({'C', 'D'}).type(name).press({key::Enter, 'E', 'x'});
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMenu("Run Again Options"));
}

TEST_F(ReportNames, AnEmptyNameIsToldAndNothingIsWritten) {
    EXPECT_EQ(runToFile({}), SessionEnd::WaitingForKey);
    EXPECT_EQ(messageRow(fake.screen), "No file name was given, so the report was not written.");
    EXPECT_TRUE(nothingWritten());
}

TEST_F(ReportNames, NulAndControlCharactersNeverReachTheName) {
    EXPECT_EQ(runToFile({'A', 0, scanKey(3), 1, 31, '\n', '\t', 'B', '.', 'T', 'X', 'T'}), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMenu("Run Again Options"));
    EXPECT_TRUE(fs::exists(fake.driveC() / "AB.TXT"));
}

TEST_F(ReportNames, ANameHoldingNulHasNoHostSpellingAndIsNotWritten) {
    // Not to be typed, but a name may come from elsewhere: a batch run's
    // options, or a later way in.
    RunHarness harness;
    PafFixture db;
    db.person("John", "Smith").male().born(1950, 9, 29);
    harness.write(db);
    harness.context.PrintOption = run::kToAsciiFile;
    harness.outputFile = std::string("C:\\A") + '\0' + "B.TXT";
    const run::SortedEvents events = sort::sortEvents(harness.run, gather::runExecution(harness.run));
    report::ComposedReport composed = report::buildReportLines(harness.run, events);
    EXPECT_THROW(testing::told(harness.run, [&] { report::sendReport(harness.run, events, composed); }),
                 ScriptExhausted);
    EXPECT_EQ(messageRow(harness.fake.screen), "The file " + harness.outputFile + " could not be created.");
    for (const auto& entry : fs::directory_iterator(harness.fake.driveC()))
        EXPECT_TRUE(entry.is_directory()) << entry.path() << " was written";
}

TEST_F(BadInput, RinLinesThatAreNoWholeNumberOrOutOfRange) {
    struct Case {
        const char* line;
        int messageRow;
        const char* message;
    } cases[] = {
        {"", 22, "Please type the RIN as a whole number."},
        {"2 2", 22, "Please type the RIN as a whole number."},
        {"0x10", 22, "Please type the RIN as a whole number."},
        {"+", 22, "Please type the RIN as a whole number."},
        {"99999999999999999999999999999999", 22, "RINs must be between 1 and 3 .  Hit <Enter>"},
        {"-5", 22, "RINs must be between 1 and 3 .  Hit <Enter>"},
        {"  +2  ", 23, "RIN = 2  Is this the individual? (Y/N)"},
    };
    for (const Case& c : cases) {
        fake.keyboard.press({'D', 'G', '0', 'E', 'A'}).type(c.line).press(key::Enter);
        EXPECT_EQ(run(), SessionEnd::WaitingForKey) << c.line;
        EXPECT_EQ(row(c.messageRow), c.message) << c.line;
    }
}

TEST_F(BadInput, NumberBoxesEndAtTheirWidthAndTheRestGoesToTheMenu) {
    fake.keyboard.press({'D', 'A'}).type("x123456789");
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_TRUE(showsMenu("Modifiers Menu"));
    EXPECT_EQ(row(11).substr(19), "A. Only before: 1234");
    EXPECT_EQ(row(20).substr(19), "J. Left margin (in characters): 10");
    EXPECT_EQ(row(22), "");

    fake.keyboard.press({'D', 'J'});
    for (const KeyCode code : typed("\xc2\xbd\x1b[A7")) fake.keyboard.press(code);
    fake.keyboard.type("77");
    EXPECT_EQ(run(), SessionEnd::WaitingForKey);
    EXPECT_EQ(row(20).substr(19), "J. Left margin (in characters): 77");
}

}  // namespace
}  // namespace talverine::testing
