// The destinations: the paged viewer, the printer and the three file forms.

#include "report/destinations.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "host/system_printer.hpp"
#include "report/line_forms.hpp"
#include "report/report_lines.hpp"
#include "report_fixture.hpp"
#include "support/file_size_limit.hpp"
#include "ui/furniture.hpp"

namespace talverine::report {
namespace {

namespace fs = std::filesystem;
using platform::KeyCode;
using namespace platform::key;
using testing::textAt;

std::vector<std::string> numberedLines(int count, std::string_view stem = "Line ") {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", i);
        lines.push_back(std::string(stem) + number);
    }
    return lines;
}

struct Viewer : ReportFixture {
    // The lines on rows 2 to 24 of the screen, without trailing blanks.
    std::vector<std::string> shownRows() const {
        std::vector<std::string> rows;
        // Row 1 holds the heading and row 25 the key hint, so both stay out of the comparison.
        // Blank rows are dropped from the bottom only; a blank row between two lines stays and
        // would fail the test.
        for (int row = 2; row <= 24; ++row) rows.push_back(screenRow(row));
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        return rows;
    }
    // Both ends are counted from 1 and are included: linesFrom(20, 38) gives 19 lines.
    std::vector<std::string> linesFrom(int first, int last) const {
        std::vector<std::string> lines;
        for (int i = first; i <= last; ++i) lines.push_back(composed.lines.line(i));
        return lines;
    }
    // Shows the lines, types the keys and stops at the next key wait.
    void viewAfter(const std::vector<KeyCode>& keys) {
        // The keys are queued before the viewer starts. Once they are used up, its next key wait
        // throws ScriptExhausted, which leaves the last page on the screen to be read. A further
        // call opens the viewer anew at the first line.
        for (const KeyCode key : keys) fake.keyboard.press(key);
        EXPECT_THROW(testing::told(run, [&] { showLines(run, "Heading", composed.lines); }), testing::ScriptExhausted);
    }
};

// A page holds 19 of these short lines, so with 40 lines the last full page starts at 40 - 19 + 1
// = 22.
TEST_F(Viewer, KeysMoveThePage) {
    storeLines(numberedLines(40));
    struct Case {
        std::vector<KeyCode> keys;
        int first;
        int last;
    };
    // PgDn moves by 19 lines and may stop on a part page: 1, then 20, then 39 with just two lines
    // left. A further PgDn goes back to 22 to fill the page. Up and Down move by one line, and at
    // the first line Home, PgUp and Up change nothing.
    const Case cases[] = {
        {{}, 1, 19},
        {{PgDn}, 20, 38},
        {{PgDn, PgUp}, 1, 19},
        {{PgDn, Up}, 19, 37},
        {{PgDn, Down}, 21, 39},
        {{PgDn, PgDn}, 39, 40},
        {{PgDn, PgDn, PgDn}, 22, 40},  // at the end PgDn shows the last full page
        {{End}, 22, 40},
        {{End, PgDn}, 22, 40},
        {{End, Home}, 1, 19},
        {{Home, PgUp, Up}, 1, 19},
        {{Down, Down}, 3, 21},
        {{'x', F1, Enter, Left, Ins}, 1, 19},  // other keys do nothing
    };
    for (const Case& c : cases) {
        viewAfter(c.keys);
        EXPECT_EQ(shownRows(), linesFrom(c.first, c.last)) << c.first << "-" << c.last;
        EXPECT_EQ(textAt(fake.screen, 1, 1, 7), "Heading");
        EXPECT_EQ(screenRow(25), ui::KeyHint);
    }
    // Esc makes showLines return normally instead of waiting again. An empty key queue afterwards
    // shows that both keys were read.
    fake.keyboard.press({PgDn, Esc});
    showLines(run, "Heading", composed.lines);
    EXPECT_EQ(fake.keyboard.pending(), 0u);
}

TEST_F(Viewer, AOneLineReportStaysOnItsPageUntilEsc) {
    storeLines({"only line"});
    // With a single line there is nowhere to move to, so none of these keys may scroll it away or
    // end the viewer. Only the Esc pressed below lets showLines return.
    viewAfter({PgDn, End, Home, Down, Up, PgUp});
    EXPECT_EQ(shownRows(), std::vector<std::string>{"only line"});
    fake.keyboard.press(Esc);
    showLines(run, "Heading", composed.lines);
}

TEST_F(Viewer, LongLinesTakeTwoRowsAndEndThePageBeforeTheKeyHint) {
    std::vector<std::string> lines;
    for (const auto& end : numberedLines(30)) lines.push_back(std::string(93, 'x') + end);
    storeLines(lines);
    viewAfter({});
    EXPECT_EQ(screenRow(22), std::string(80, 'x'));
    EXPECT_EQ(screenRow(23), std::string(13, 'x') + "Line 11");
    EXPECT_EQ(screenRow(24), "");
    viewAfter({PgDn});
    EXPECT_EQ(screenRow(3), std::string(13, 'x') + "Line 12");
}

// Sends reports to the fake printer, which collects the bytes of a finished print as one entry in
// outputs. The expected texts below are compared byte for byte, with line ends, form feeds and
// control bytes.
struct Printer : ReportFixture {
    const std::string title = "All birthdays";
    const std::string date = "05 Mar 2026";
    const std::string header = columnLayout(run::kBirthdays, run::kShowRin).header;

    Printer() {
        context.PrintOption = run::kToPrinter;
        events.title = title;
        composed.columnHeader = header;
    }
    // Expects exactly one output, so a test that prints more than once must clear outputs in
    // between. The empty string for a missing output keeps back() off an empty vector, since
    // EXPECT_EQ reports a failure but goes on.
    std::string printed() {
        EXPECT_EQ(fake.printer.outputs.size(), 1u);
        return fake.printer.outputs.empty() ? std::string() : fake.printer.outputs.back();
    }
};

TEST_F(Printer, FirstPageHeadingInNormalAndCompressedPrint) {
    storeLines({" 5 Jan 1952     2 Mary JONES", "29 Sep 1950     1 John SMITH"});
    context.Compressed = run::kFalse;
    sendReport(run, events, composed);
    // The body is the same in both print modes. Its ten blanks are the left margin, which this
    // test leaves as the fixture set it.
    const std::string body = spaces(10) + header + "\r\n" + spaces(10) + " 5 Jan 1952     2 Mary JONES\r\n" +
                             spaces(10) + "29 Sep 1950     1 John SMITH\r\n\f\x12";
    // In 80 columns the 13 characters of the title get (80 - 13) / 2 = 33 blanks, rounded down,
    // and the 11 of the date get 34.
    EXPECT_EQ(printed(), "\r\n\r\n" + spaces(33) + title + "\r\n" + spaces(34) + date + "\r\n\r\n" + body);

    fake.printer.outputs.clear();
    context.Compressed = run::kTrue;
    sendReport(run, events, composed);
    // Compressed print puts the byte 0x0f before the title and sets title and date further right,
    // at 59 and 61 blanks. The closing 0x12 is sent in both modes.
    EXPECT_EQ(printed(), "\r\n\r\n\x0f" + spaces(59) + title + "\r\n" + spaces(61) + date + "\r\n\r\n" + body);
    EXPECT_EQ(textAt(fake.screen, 22, 36, 8), "Printing");
    EXPECT_EQ(fake.screen.attrAt(22, 36), platform::makeAttribute(14 + 16, 4));
}

TEST_F(Printer, PagesOf54LinesWithTheHeadingRepeated) {
    storeLines(numberedLines(108));
    context.Compressed = run::kTrue;
    context.LeftMargin = 0;
    sendReport(run, events, composed);
    const std::string output = printed();

    std::vector<std::string> pages;
    // Cuts the output at its form feeds. After the last one, find gives npos, and substr clips the
    // huge length to what remains, so the final piece is the text behind the last form feed, here
    // the single byte 0x12.
    for (std::size_t start = 0;;) {
        const auto end = output.find('\f', start);
        pages.push_back(output.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Later pages repeat the title and the column header but not the date. They begin with one
    // empty line instead of two, and the title has 60 blanks instead of 59.
    const std::string laterHeading = "\r\n" + spaces(60) + title + "\r\n\r\n\r\n" + header + "\r\n";
    const auto lines = numberedLines(108);
    // ASSERT rather than EXPECT, because the checks below index into pages.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0], "\r\n\r\n\x0f" + spaces(59) + title + "\r\n" + spaces(61) + date + "\r\n\r\n" + header +
                            "\r\n" + crlfLines({lines.begin(), lines.begin() + 54}));
    EXPECT_EQ(pages[1], laterHeading + crlfLines({lines.begin() + 54, lines.end()}));
    EXPECT_EQ(pages[2], laterHeading);  // a page with nothing but the heading
    EXPECT_EQ(pages[3], "\x12");
}

TEST_F(Printer, LongLinesBreakAtTheLineWidth) {
    struct Case {
        bool compressed;
        int margin;
        std::size_t length;
        std::string expected;
    };
    // The margin counts towards the width of the first row but is not repeated on the row that
    // continues it. In normal print the width is 80: margin 10 leaves 70 of 100 characters, and
    // the other 30 start at the left edge. In compressed print it is 137: margin 17 with 120
    // characters just fits, while margin 20 leaves room for 117 and pushes three to the next row.
    const Case cases[] = {
        {false, 0, 80, std::string(80, 'x') + "\r\n"},
        {false, 0, 81, std::string(80, 'x') + "\r\nx\r\n"},
        {false, 10, 100, spaces(10) + std::string(70, 'x') + "\r\n" + std::string(30, 'x') + "\r\n"},
        {true, 10, 120, spaces(10) + std::string(120, 'x') + "\r\n"},
        {true, 17, 120, spaces(17) + std::string(120, 'x') + "\r\n"},
        {true, 20, 120, spaces(20) + std::string(117, 'x') + "\r\nxxx\r\n"},
    };
    for (const Case& c : cases) {
        fake.printer.outputs.clear();
        storeLines({std::string(c.length, 'x')});
        context.Compressed = c.compressed ? run::kTrue : run::kFalse;
        context.LeftMargin = static_cast<std::int16_t>(c.margin);
        sendReport(run, events, composed);
        const std::string output = printed();
        // Skips the heading, whose layout depends on the print mode, by starting right behind the
        // column header and its two-byte line end.
        const auto start = output.find(header + "\r\n") + header.size() + 2;
        EXPECT_EQ(output.substr(start), c.expected + "\f\x12") << c.length << " " << c.margin;
    }
}

TEST_F(Printer, TheIndexFollowsOnItsOwnPagesInTheSameOutput) {
    storeLines(numberedLines(60));
    auto names = numberedLines(60, "NAME ");
    // The names go into the index file in reverse, so the expected ascending order can only come
    // from sorting on the way to the printer.
    writeIndexFile({names.rbegin(), names.rend()});
    context.CreateIndex = run::kTrue;
    context.Compressed = run::kFalse;
    context.LeftMargin = 4;
    sendReport(run, events, composed);

    std::vector<std::string> indented;
    for (const auto& name : names) indented.push_back(spaces(4) + name);
    // The leading form feed is the one that ends the report's last page. The index then has its
    // own heading and pages of 54 names; its second page starts with five empty lines and no
    // title. The byte 0x12 comes once, at the very end, because report and index share one output.
    const std::string index = "\f\r\n\r\n" + spaces(37) + "Index\r\n" + spaces(34) + date + "\r\n\r\n\r\n" +
                              crlfLines({indented.begin(), indented.begin() + 54}) + "\f\r\n\r\n\r\n\r\n\r\n" +
                              crlfLines({indented.begin() + 54, indented.end()}) + "\f\x12";
    const std::string output = printed();
    // Keeps the unsigned subtraction below from wrapping round when the output is shorter than the
    // index.
    ASSERT_GT(output.size(), index.size());
    EXPECT_EQ(output.substr(output.size() - index.size()), index);
    EXPECT_EQ(output.substr(output.size() - index.size() - 13, 13), spaces(4) + "Line 60\r\n");
}

TEST_F(Printer, APrinterThatFailsIsToldAndTheRunGoesOn) {
    storeLines(numberedLines(3));
    struct Case {
        bool refuseBegin;
        std::size_t acceptBytes;
        bool failEnd;
        std::string message;
    };
    // The printer fails at three points: when the output is begun, after 50 bytes, and when it is
    // ended. Each case sets all three switches, so nothing carries over from the case before.
    const Case cases[] = {
        {true, std::string::npos, false, "The printer could not be reached: the printer is not ready."},
        {false, 50, false, "Printing failed: the printer takes no more."},
        {false, std::string::npos, true, "Printing failed: the print command ended with status 1."},
    };
    for (const Case& c : cases) {
        fake.printer.refuseBegin = c.refuseBegin;
        fake.printer.acceptBytes = c.acceptBytes;
        fake.printer.failEnd = c.failEnd;
        // The first send has no key to read and stops at the message, so its text can be checked.
        // The second finds a key, uses it up and returns normally, which shows that a printer
        // failure does not end the program.
        EXPECT_THROW(testing::told(run, [&] { sendReport(run, events, composed); }), testing::ScriptExhausted);
        EXPECT_EQ(shownMessage(), c.message);
        fake.keyboard.press(' ');
        EXPECT_TRUE(testing::told(run, [&] { sendReport(run, events, composed); }));
        EXPECT_EQ(fake.keyboard.pending(), 0u);
    }
}

// A printer that writes to a file must not reach a database or work file under another name: in
// other letter case, through a link, through a link to a link, or through a hard link. Names of
// work files that do not exist yet are refused too.
TEST_F(Printer, AFileOfTheDatabaseOrOfTheRunIsNeverPrintedTo) {
    storeLines(numberedLines(3));
    const fs::path c = fake.driveC();
    testing::writeFile(dataFolder() / "INDIV2.DAT", "individuals");
    testing::writeFile(dataFolder() / "TEMP.DAT", "sorted");
    fs::create_symlink(dataFolder() / "INDIV2.DAT", c / "to-indiv");
    // TEMP.FIL does not exist, so this link dangles. Opening it for writing would create the work
    // file, which is why its absence is checked after each case.
    fs::create_symlink(dataFolder() / "TEMP.FIL", c / "to-temp-fil");
    fs::create_symlink(c / "to-indiv", c / "to-link");
    // A hard link has no target path to follow: it is the same file under a second name, so
    // comparing resolved names would not find it.
    fs::create_hard_link(dataFolder() / "TEMP.DAT", c / "hard");
    const struct {
        fs::path file;
        bool refused;
    } cases[] = {
        {dataFolder() / "INDIV2.DAT", true}, {dataFolder() / "indiv2.dat", true}, {dataFolder() / "TV.IDX", true},
        {c / "to-indiv", true},                {c / "to-link", true},               {c / "to-temp-fil", true},
        {c / "hard", true},                    {c / "printed.prn", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        platform::SystemPrinter printer(k.file.string(), "", c);
        // Only the printer is replaced. Screen and keyboard remain the fixture's, so the test can
        // still read the message and answer it.
        platform::Platform withPrinter{platform.screen, platform.keyboard, platform.display, platform.clock,
                                       platform.disk,   platform.speaker,  printer,          platform.memory};
        run::Run printing{withPrinter, context, dataDirectory, store, outputFile, outputDeclined, pendingClear};
        if (k.refused) {
            EXPECT_THROW(testing::told(printing, [&] { sendReport(printing, events, composed); }), testing::ScriptExhausted);
            // Broken over two rows where it is long.
            const std::string second = screenRow(2);
            EXPECT_EQ(shownMessage() + (second.empty() ? "" : " " + second),
                      "Not printed: " + k.file.string() + " is a PAF or work file.");
            fake.keyboard.press(' ');
            EXPECT_TRUE(testing::told(printing, [&] { sendReport(printing, events, composed); }));
        } else {
            sendReport(printing, events, composed);
            EXPECT_NE(testing::readFile(k.file).find("Line 03"), std::string::npos);
        }
        // Checked after each case, the permitted one included: the two existing files keep their
        // text, and the refused names have not come into being. The last check relies on a file
        // system that tells INDIV2.DAT from indiv2.dat.
        EXPECT_EQ(testing::readFile(dataFolder() / "INDIV2.DAT"), "individuals");
        EXPECT_EQ(testing::readFile(dataFolder() / "TEMP.DAT"), "sorted");
        EXPECT_FALSE(fs::exists(dataFolder() / "TEMP.FIL"));
        EXPECT_FALSE(fs::exists(dataFolder() / "TV.IDX"));
        EXPECT_FALSE(fs::exists(dataFolder() / "indiv2.dat"));
    }
}

TEST_F(Printer, AnIndexStoreThatCannotBeCreatedStillEndsThePrintedOutput) {
    storeLines(numberedLines(3));
    writeIndexFile(numberedLines(3, "NAME "));
    context.CreateIndex = run::kTrue;
    // The report itself needs no new memory request that could use this up first: its lines reach
    // the printer, and the index store is what fails.
    fake.memory.failRequest(1);
    EXPECT_THROW(testing::told(run, [&] { sendReport(run, events, composed); }), testing::ScriptExhausted);
    EXPECT_EQ(shownMessage(), "An error occurred while creating the array for names.");
    // The output has been ended and handed over even though the run stopped at the message, and it
    // closes the report's page with a form feed.
    ASSERT_EQ(fake.printer.outputs.size(), 1u);
    EXPECT_NE(fake.printer.outputs[0].find("Line 03\r\n\f"), std::string::npos);
}

// Sends reports to a file in the out folder. report() is the host path of C:\OUT\REPORT.TXT, the
// name the messages show.
struct ReportFile : ReportFixture {
    ReportFile() {
        context.PrintOption = run::kToAsciiFile;
        events.title = "All birthdays";
        composed.columnHeader = columnLayout(run::kBirthdays, run::kShowRin).header;
    }
    fs::path report() const { return outFolder() / "REPORT.TXT"; }
    std::vector<std::string> outFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(outFolder())) names.push_back(entry.path().filename());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared. Listing the whole folder also brings to light a leftover temporary file.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Sends the report and stops at the key wait of a message.
    std::string messageOf() {
        EXPECT_THROW(testing::told(run, [&] { sendReport(run, events, composed); }), testing::ScriptExhausted);
        return shownMessage();
    }
};

TEST_F(ReportFile, PlainAsciiHasTitleDateHeaderLinesAndIndex) {
    storeLines({" 5 Jan 1952     2 Mary JONES", "29 Sep 1950     1 John SMITH"});
    writeIndexFile({"SMITH, John (1) - 29 Sep 1950", "JONES, Mary (2) -  5 Jan 1952"});
    context.CreateIndex = run::kTrue;
    sendReport(run, events, composed);
    // Unlike the printed form, the file has no form feeds and no left margin, and title and date
    // stand one blank further right. The index lines follow the report directly, without a
    // heading, and are sorted: JONES before SMITH although the index file has them the other way
    // round.
    EXPECT_EQ(testing::readFile(report()),
              crlfLines({spaces(34) + "All birthdays", spaces(35) + "05 Mar 2026", "", composed.columnHeader,
                         " 5 Jan 1952     2 Mary JONES", "29 Sep 1950     1 John SMITH",
                         "JONES, Mary (2) -  5 Jan 1952", "SMITH, John (1) - 29 Sep 1950"}));
    EXPECT_EQ(outFiles(), std::vector<std::string>{"REPORT.TXT"});
    EXPECT_EQ(textAt(fake.screen, 22, 32, 16), "Printing to file");
}

TEST_F(ReportFile, CommaQuoteAndCalendarFilesHoldOneLinePerEvent) {
    auto john = db.person("John", "Smith").born(1950, 9, 29).id("A12");
    auto mary = db.person("Mary", "Jones").born(1952, 1, 5);
    writeDatabase();
    writeEvents({birthday(mary), birthday(john)});
    context.CreateIndex = run::kTrue;
    struct Case {
        std::int16_t printOption;
        std::int16_t identifier;
        std::string expected;
    };
    // The comma form gives day, month and year, then the identifier, which is an empty pair of
    // quotes for Mary, who has no id. The calendar form gives the birthday in 2026 and puts the
    // year of birth in brackets behind the name. Neither holds index lines, although CreateIndex
    // is set.
    const Case cases[] = {
        {run::kToCommaQuoteFile, run::kShowIdNumber,
         crlfLines({"5,1,1952,\"\",\"JONES, Mary\"", "29,9,1950,\"A12\",\"SMITH, John\""})},
        {run::kToCalendarFile, run::kShowRin,
         crlfLines({" 5/1/2026,\"    2 Mary JONES (1952)\"", "29/9/2026,\"    1 John SMITH (1950)\""})},
    };
    for (const Case& c : cases) {
        context.PrintOption = c.printOption;
        context.Identifier = c.identifier;
        // The lines are composed for the print option and identifier just set, so they must be
        // built again before each send. The second report replaces the first in the same file.
        composed = buildReportLines(run, events);
        sendReport(run, events, composed);
        EXPECT_EQ(testing::readFile(report()), c.expected);
    }
}

TEST_F(ReportFile, ANameOfTheDatabaseOrOfTheRunIsRefused) {
    testing::writeFile(dataFolder() / "TEMP.DAT", "sorted events");
    testing::writeFile(dataFolder() / "NAME2.DAT", "names");
    storeLines(numberedLines(2));
    // The name is matched whatever its letter case, with either kind of slash and after ".." is
    // resolved: C:/OUT/../data/name2.dat is NAME2.DAT in the data folder. The message repeats the
    // name as it was entered.
    for (const std::string name :
         {"c:\\data\\temp.dat", "C:\\DATA\\Temp.Fil", "C:/OUT/../data/name2.dat", "C:\\DATA\\tv.idx"}) {
        outputFile = name;
        EXPECT_EQ(messageOf(), "Report not written: " + name + " is a PAF or work file.");
    }
    EXPECT_EQ(testing::readFile(dataFolder() / "TEMP.DAT"), "sorted events");
    EXPECT_EQ(testing::readFile(dataFolder() / "NAME2.DAT"), "names");
    EXPECT_FALSE(fs::exists(dataFolder() / "TEMP.FIL"));
    EXPECT_FALSE(fs::exists(dataFolder() / "tv.idx"));
}

TEST_F(ReportFile, ADeclinedOverwriteIsAskedAgain) {
    outputFile = "C:\\OUT\\" + std::string(50, 'A') + ".TXT";
    const fs::path existing = outFolder() / (std::string(50, 'A') + ".TXT");
    testing::writeFile(existing, "the user's own file");
    // With this flag set, sendReport asks before it replaces an existing file. An "n" leaves both
    // file and flag as they are, so the next send asks again; a "Y" clears the flag and writes the
    // report.
    outputDeclined = true;
    storeLines(numberedLines(2));

    EXPECT_THROW(testing::told(run, [&] { sendReport(run, events, composed); }), testing::ScriptExhausted);
    const std::string question = outputFile + " already exists.  Overwrite it? (Y/N) ";
    // The question starts 14 characters into row 18, which leaves 80 - 14 = 66 there. The name has
    // 61 characters and the rest of the question 38, 99 together, so 33 run on into row 19.
    EXPECT_EQ(fake.screen.rowText(18).substr(14) + fake.screen.rowText(19).substr(0, question.size() - 66), question);

    fake.keyboard.press('n');
    sendReport(run, events, composed);
    EXPECT_EQ(testing::readFile(existing), "the user's own file");
    EXPECT_TRUE(outputDeclined);
    EXPECT_EQ(screenRow(18), "");
    EXPECT_EQ(screenRow(19), "");

    fake.keyboard.press('Y');
    sendReport(run, events, composed);
    EXPECT_FALSE(outputDeclined);
    EXPECT_NE(testing::readFile(existing).find("Line 02\r\n"), std::string::npos);
}

TEST_F(ReportFile, AFileThatCannotBeCreatedOrWrittenIsToldAndLeavesNothing) {
    storeLines(numberedLines(2));
    // A folder that does not exist, a name that is itself a folder, and a name that ends in a
    // backslash.
    for (const std::string name : {"C:\\NOWHERE\\R.TXT", "C:\\OUT", "C:\\OUT\\"}) {
        outputFile = name;
        EXPECT_EQ(messageOf(), "The file " + name + " could not be created.");
    }

    // 200 lines of 60 characters and a line end make at least 12,400 bytes, well past the limit of
    // 4096 set below, so the write fails part of the way through.
    storeLines(std::vector<std::string>(200, std::string(60, 'x')));
    testing::writeFile(report(), "an earlier report");
    outputFile = "C:\\OUT\\REPORT.TXT";
    {
        // The limit has a scope of its own so that it is lifted before the checks that follow.
        const testing::FileSizeLimit limit(4096);
        EXPECT_EQ(messageOf(), "The file C:\\OUT\\REPORT.TXT could not be written; the disk may be full.");
    }
    // The earlier report survives a failed write, so the new text must not go over the old file
    // before it is complete. The part already written must also be gone from the folder.
    EXPECT_EQ(testing::readFile(report()), "an earlier report");
    EXPECT_EQ(outFiles(), std::vector<std::string>{"REPORT.TXT"});
}

TEST_F(ReportFile, AnIndexThatCannotBeReadIsTold) {
    storeLines(numberedLines(2));
    context.CreateIndex = run::kTrue;  // but there is no TV.IDX
    EXPECT_EQ(messageOf(), "Report not written: the index could not be read from C:\\DATA\\TV.IDX.");
    EXPECT_TRUE(fs::is_empty(outFolder()));

    storeLines(numberedLines(2));
    context.PrintOption = run::kToScreen;
    // On the screen the report is shown first, and Esc leaves it; the index is read after that.
    // The message therefore does not say that the report was not written.
    fake.keyboard.press(Esc);
    EXPECT_EQ(messageOf(), "The index could not be read from C:\\DATA\\TV.IDX.");
}

TEST_F(ReportFile, AReadOnlyFolderIsTold) {
    // Root is not held back by folder permissions, so the file would be created and no message
    // would come.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    storeLines(numberedLines(2));
    fs::permissions(outFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    const std::string message = messageOf();
    // The permissions are restored before the checks, so that the folder is usable again even when
    // one of them fails.
    fs::permissions(outFolder(), fs::perms::owner_all);
    EXPECT_EQ(message, "The file C:\\OUT\\REPORT.TXT could not be created.");
    EXPECT_TRUE(fs::is_empty(outFolder()));
}

}  // namespace
}  // namespace talverine::report
