/*
 * Printer output, a byte stream with form feeds and codes that switch compressed print, is checked
 * at each stage of its way to paper. printedPages cuts the stream into pages of runs, placePage
 * sets a page on a sheet, and printedPdf turns the whole stream into a PDF. The last test reads a
 * finished PDF back with the poppler tools and is skipped where they are not installed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "print/printed_pages.hpp"
#include "print/printed_pdf.hpp"
#include "support/fake_platform.hpp"
#include "support/pdf_reading.hpp"
#include "support/temp_folder.hpp"

namespace talverine::testing {
namespace {

using platform::kCompressedPitch;
using platform::kLinePitch;
using platform::kNormalPitch;
using platform::Paper;

// Width and height are in points, 72 to the inch. Letter keeps 792 - 36 = 756 points between its
// margins, which is 63 lines of 12.
const Paper kLetter{"letter", 612, 792};
const Paper kA4{"a4", 595.2756, 841.8898};
// Letter less a quarter inch at each edge holds 63 lines at 6 to the inch.
constexpr int kLetterLines = 63;

std::string lines(int count, const std::string& text) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += text + "\r\n";
    return bytes;
}

// The counter is an int because an unsigned char could never exceed 255, and the loop would not
// end.
std::string everyHighCharacter() {
    std::string bytes;
    for (int byte = 128; byte <= 255; ++byte) bytes += static_cast<char>(byte);
    return bytes;
}

struct PageCase {
    std::string name;
    std::string bytes;
    Paper paper;
    int lines;
    double width;
    double scale;
};

// A page shrinks to fit but is not enlarged: 64 lines on a sheet for 63 give 63 / 64, while a
// single character stays at 1. Leading spaces count in the width, so 99 of them and a name of four
// make 103 columns. The line end just before a form feed opens no further line.
TEST(PrintedPages, StandWhereThePrinterPutsThem) {
    const double normal80 = 80 * kNormalPitch;
    const double letterWidth = 612 - 36;
    const PageCase cases[] = {
        {"a report page: six heading lines and 54 more", "\r\n\r\n" + lines(58, std::string(70, 'x')) + "\f",
         kLetter, 60, 70 * kNormalPitch, 1},
        {"exactly the paper's height", lines(kLetterLines, "x") + "\f", kLetter, kLetterLines, kNormalPitch, 1},
        {"a line more than the paper holds", lines(kLetterLines + 1, "x") + "\f", kLetter, kLetterLines + 1,
         kNormalPitch, kLetterLines / (kLetterLines + 1.0)},
        {"normal print, 80 characters", std::string(80, 'n') + "\r\n\f", kLetter, 1, normal80, 1},
        {"compressed print, 137 characters", "\x0f" + std::string(137, 'c') + "\r\n\f", kLetter, 1,
         137 * kCompressedPitch, letterWidth / (137 * kCompressedPitch)},
        {"compressed print switched off", "\x0f" "ccc\x12" "nn\r\n\f", kLetter, 1, 3 * kCompressedPitch + 2 * kNormalPitch,
         1},
        {"every PC character from 128 to 255", everyHighCharacter() + "\r\n\f", kA4, 1, 128 * kNormalPitch,
         (595.2756 - 36) / (128 * kNormalPitch)},
        {"margin 0", "Name\r\n\f", kLetter, 1, 4 * kNormalPitch, 1},
        {"margin 99", std::string(99, ' ') + "Name\r\n\f", kLetter, 1, 103 * kNormalPitch,
         letterWidth / (103 * kNormalPitch)},
    };
    for (const PageCase& c : cases) {
        const std::vector<platform::PrintedPage> pages = platform::printedPages(c.bytes);
        ASSERT_EQ(pages.size(), 1u) << c.name;
        EXPECT_EQ(pages[0].lines, c.lines) << c.name;
        EXPECT_NEAR(pages[0].width, c.width, 1e-6) << c.name;
        const platform::PagePlacement place = platform::placePage(pages[0], c.paper);
        EXPECT_NEAR(place.scale, c.scale, 1e-6) << c.name;
        EXPECT_EQ(place.x, 18) << c.name;
        EXPECT_EQ(place.y, 18) << c.name;
    }
}

TEST(PrintedPages, KeepEachCharacterAtItsColumn) {
    // The literals are split because a hex escape takes in every hex digit after it: the code 0f
    // followed directly by ab would be read as one escape.
    const auto pages = platform::printedPages("  \x0f" "ab  c\x12" "d\r\n\r\n" "\x82t\x82  \r\n");
    ASSERT_EQ(pages.size(), 1u);
    const auto& runs = pages[0].runs;
    // Spaces inside a run stay in its text, leading ones only move its start, and trailing ones
    // are dropped. The empty second line makes no run, yet counts as a line.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "ab  c");
    EXPECT_TRUE(runs[0].compressed);
    EXPECT_NEAR(runs[0].x, 2 * kNormalPitch, 1e-9);
    EXPECT_EQ(runs[1].text, "d");
    EXPECT_FALSE(runs[1].compressed);
    EXPECT_NEAR(runs[1].x, 2 * kNormalPitch + 5 * kCompressedPitch, 1e-9);
    // Compressed print stays off on the next lines; a PC letter is drawn as
    // the Unicode letter it stands for.
    EXPECT_EQ(runs[2].text, "\u00E9t\u00E9");
    EXPECT_EQ(runs[2].line, 2);
    EXPECT_EQ(runs[2].x, 0);
    EXPECT_EQ(pages[0].lines, 3);
    std::string high;
    for (int byte = 128; byte <= 255; ++byte) platform::appendUtf8(high, platform::cp437ToUnicode(byte));
    EXPECT_EQ(platform::printedPages(everyHighCharacter())[0].runs[0].text, high);
}

TEST(PrintedPages, AreTheFormFeedsOfTheOutput) {
    // The last form feed ends the last page: what follows it is a page only
    // when it prints something.
    EXPECT_EQ(platform::printedPages("one\r\n\ftwo\r\n\f\x12").size(), 2u);
    EXPECT_EQ(platform::printedPages("one\r\n\ftwo").size(), 2u);
    // Two form feeds in a row leave an empty sheet between them: a blank page counts when a form
    // feed ends it.
    EXPECT_EQ(platform::printedPages("one\f\ftwo\f").size(), 3u);
    EXPECT_EQ(platform::printedPages("\x0f\r\n  \x12").size(), 0u);
}

TEST(PrintedPdf, HasASheetForEachPageAndTheLettersOfTheNames) {
    if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
    // Page two has 80 lines where A4 holds 67, so a total of three sheets shows that it was shrunk
    // rather than carried over.
    const std::string bytes = "\r\n   2 Jan 1855    Marcel LEF\x8AVRE\r\n\f" + lines(80, "full page") + "\f" +
                              "\x0f" "Fr\x82" "d\x82ric Aim\x82 B\x90LANGER" "\x12\f\x12";
    const auto pdf = platform::printedPdf(bytes, kA4, "talverine");
    ASSERT_TRUE(pdf);
    const TempFolder folder;
    const auto file = folder.path() / "printed.pdf";
    writeFile(file, *pdf);
    const std::string info = pdfInfo(file);
    EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string first = pdfPageText(file, 1);
    EXPECT_NE(first.find("2 Jan 1855"), std::string::npos) << first;
    EXPECT_NE(first.find("Marcel LEF\u00E8VRE"), std::string::npos) << first;
    EXPECT_NE(pdfPageText(file, 3).find("Fr\u00E9d\u00E9ric Aim\u00E9 B\u00C9LANGER"), std::string::npos);
}

}  // namespace
}  // namespace talverine::testing
