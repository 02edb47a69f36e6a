#include <gtest/gtest.h>
#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_harness.hpp"
#include "platform/descriptor.hpp"
#include "platform/paper.hpp"
#include "report/calendar_pages.hpp"
#include "support/built_print_module.hpp"
#include "support/paf_fixture.hpp"
#include "support/pdf_reading.hpp"

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;

// Birthdays before, in and after the calendar's year, one on 29 February,
// and a divorced couple.
void writeFamily(const fs::path& folder) {
    PafFixture db;
    db.person("Anna", "Smith").female().born(1947, 3, 14);
    db.person("L\x82" "a", "Dubois").female().born(1955, 2, 29);
    db.person("Noah", "Young").male().born(2027, 7, 4);
    db.person("Zoe", "Later").female().born(2030, 1, 1);
    auto tom = db.person("Tom", "Smith").male().born(1950, 3, 5);
    auto ruth = db.person("Ruth", "Brown").female().born(1951, 8, 9);
    db.marriage(tom, ruth).on(1974, 6, 14).divorced();
    db.write(folder);
}

// Sixty birthdays on one day.
void writeCrowd(const fs::path& folder) {
    PafFixture db;
    for (int i = 1; i <= 60; ++i) db.person("Guest" + std::to_string(i), "Crowd").born(1900 + i, 5, 5);
    db.write(folder);
}

// Sixty children of one mother born on one day; the sex of none known.
void writeCrowdedFamily(const fs::path& folder) {
    PafFixture db;
    auto mother = db.person("Mother", "Crowd").female().born(1880, 5, 4);
    auto family = db.marriage(std::nullopt, mother);
    for (int i = 1; i <= 60; ++i) family.child(db.person("Guest" + std::to_string(i), "Crowd").born(1900 + i, 5, 5));
    db.write(folder);
}

const std::string kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

class WallCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
    }

    // The calendar the options make, as a file; nothing when the run
    // failed. Everyone's birthdays unless the options name the events.
    std::optional<fs::path> calendar(void (*write)(const fs::path&), std::vector<std::string_view> arguments) {
        FakePlatform& fake = fakes_.emplace_back();
        write(fake.driveC() / "PAF" / "DATA");
        const fs::path pdf = fake.driveC() / "calendar.pdf";
        const std::string target = pdf.string();
        if (std::find(arguments.begin(), arguments.end(), "--events") == arguments.end())
            arguments.insert(arguments.begin(), {"--events", "all-birthdays"});
        for (std::string_view argument : {"--format", "pdf", "--output"}) arguments.push_back(argument);
        arguments.push_back(target);
        const batch::BatchResult result = runBatch(fake, arguments);
        EXPECT_EQ(result.status, batch::exit_status::Done) << result.problem;
        if (result.status != batch::exit_status::Done) return std::nullopt;
        return pdf;
    }

    std::deque<FakePlatform> fakes_;  // each calendar on a platform of its own
};

// The text of a page with its line breaks and runs of blanks as one blank:
// an event that wraps onto a second line reads as one.
std::string pageText(const fs::path& pdf, int page) {
    std::string text;
    for (const char c : pdfPageText(pdf, page)) {
        const bool blank = c == ' ' || c == '\n';
        if (blank && (text.empty() || text.back() == ' ')) continue;
        text += blank ? ' ' : c;
    }
    return text;
}

int pageCount(const fs::path& pdf);

// The text of a month's page and of the pages that continue its list.
std::string monthText(const fs::path& pdf, int page) {
    std::string text = pageText(pdf, page);
    const std::string title = text.substr(0, text.find(" 2027") + 5);
    for (int next = page + 1; next <= pageCount(pdf); ++next) {
        const std::string more = pageText(pdf, next);
        if (more.rfind(title + ", continued", 0) != 0) break;
        text += more;
    }
    return text;
}

int pageCount(const fs::path& pdf) {
    const std::string info = pdfInfo(pdf);
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// True when `word` stands in the cell of `day` on the page: below the
// day's number (the largest "day" on the page) and from its left edge.
bool inCellOf(const fs::path& pdf, int page, int day, const std::string& word) {
    const std::vector<PdfWord> words = pdfWords(pdf, page);
    const PdfWord* number = nullptr;
    for (const PdfWord& w : words)
        if (w.text == std::to_string(day) && (!number || w.bottom - w.top > number->bottom - number->top)) number = &w;
    if (!number) return false;
    for (const PdfWord& w : words) {
        if (w.text == word && std::abs(w.left - number->left) < 2 && w.top >= number->bottom - 1 &&
            w.top < number->bottom + 60)
            return true;
    }
    return false;
}

TEST_F(WallCalendarTest, HasEveryMonthAndEachEventOnItsDayWithItsAge) {
    const auto pdf = calendar(writeFamily, {"--year", "2027", "--before", "2030"});
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pageCount(*pdf), 13);
    const std::string title = pageText(*pdf, 1);
    EXPECT_NE(title.find("2027"), std::string::npos) << title;
    EXPECT_NE(title.find("All birthdays"), std::string::npos) << title;
    EXPECT_NE(title.find("C:\\PAF\\DATA"), std::string::npos) << title;
    for (int month = 1; month <= 12; ++month)
        EXPECT_NE(pageText(*pdf, month + 1).find(kMonths[month - 1] + " 2027"), std::string::npos) << month;

    EXPECT_NE(pageText(*pdf, 4).find("Anna SMITH 80"), std::string::npos);
    EXPECT_TRUE(inCellOf(*pdf, 4, 14, "Anna"));
    // 29 February stands on the 28th in a common year.
    EXPECT_NE(pageText(*pdf, 3).find("L\u00E9a DUBOIS 72"), std::string::npos);
    EXPECT_TRUE(inCellOf(*pdf, 3, 28, "L\u00E9a"));
    EXPECT_NE(pageText(*pdf, 8).find("Noah YOUNG (born)"), std::string::npos);
    for (int page = 1; page <= 13; ++page) EXPECT_EQ(pageText(*pdf, page).find("LATER"), std::string::npos);

    const auto leap = calendar(writeFamily, {"--year", "2028"});
    ASSERT_TRUE(leap);
    EXPECT_NE(pageText(*leap, 3).find("L\u00E9a DUBOIS 73"), std::string::npos);
    EXPECT_TRUE(inCellOf(*leap, 3, 29, "L\u00E9a"));
}

// A GEDCOM tree's names are drawn in their own letters where a font has
// them, else in Latin letters, never as boxes; an unsure date is marked.
TEST_F(WallCalendarTest, NamesAreDrawnInTheirOwnLettersWhereAFontHasThem) {
    FakePlatform& fake = fakes_.emplace_back();
    writeFile(fake.driveC() / "tree.ged",
              "0 HEAD\n1 CHAR UTF-8\n"
              "0 @I1@ INDI\n1 NAME Guðrún /Kristjánsdóttir/\n1 BIRT\n2 DATE 14 MAR 1947\n"
              "0 @I2@ INDI\n1 NAME Пётр /Шадрин/\n1 BIRT\n2 DATE ABT 15 MAR 1950\n"
              // A letter of the private use planes, which no font has.
              "0 @I3@ INDI\n1 NAME Anna\xF3\xB0\x80\x80 /Ode/\n1 BIRT\n2 DATE 16 MAR 1960\n"
              "0 TRLR\n");
    const fs::path pdf = fake.driveC() / "calendar.pdf";
    const batch::BatchResult result =
        runBatch(fake, {"--format", "pdf", "--year", "2027", "--output", pdf.string()}, -1, "C:\\tree.ged");
    ASSERT_EQ(result.status, batch::exit_status::Done) << result.problem;
    const std::string march = pageText(pdf, 4);
    EXPECT_NE(march.find("KRISTJÁNSDÓTTIR 80"), std::string::npos) << march;
    EXPECT_NE(march.find("Пётр ШАДРИН about 77"), std::string::npos) << march;
    EXPECT_NE(march.find("Anna ODE 67"), std::string::npos) << march;
}

TEST_F(WallCalendarTest, IsMadeWithoutEventsWhenNoneQualifies) {
    // The file is made all the same, as for the other forms: its months
    // without events.
    const auto pdf = calendar(writeFamily, {"--year", "2027", "--before", "1900"});
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pageCount(*pdf), 13);
    EXPECT_EQ(pageText(*pdf, 4).find("SMITH"), std::string::npos);
}

TEST_F(WallCalendarTest, MarriagesShowTheYearsMarriedAndTheDivorceMark) {
    const auto pdf = calendar(writeFamily, {"--events", "all-marriages", "--divorce-marks", "--year", "2024"});
    ASSERT_TRUE(pdf);
    EXPECT_NE(pageText(*pdf, 1).find("All marriages"), std::string::npos);
    // The couple's names are shortened as the report shortens them, to what
    // the cell holds; the mark stands before them, the years after.
    const std::string june = pageText(*pdf, 7);
    const auto years = june.find(" BROWN 50 ");
    ASSERT_NE(years, std::string::npos) << june;
    const auto mark = june.rfind('*', years);
    ASSERT_NE(mark, std::string::npos) << june;
    const std::string couple = june.substr(mark, years - mark);
    EXPECT_EQ(couple.find(" 14 "), std::string::npos) << couple;  // after the day's number
    EXPECT_NE(couple.find(" SMITH and "), std::string::npos) << couple;
}

TEST_F(WallCalendarTest, AreOnThePaperOfPapersizeInLandscape) {
    const char* kept = std::getenv("PAPERSIZE");
    const std::optional<std::string> earlier = kept ? std::optional<std::string>(kept) : std::nullopt;
    const struct {
        const char* paper;
        std::string size;
    } cases[] = {{"letter", "792 x 612 pts (letter)"}, {"a4", "841.89 x 595.276 pts (A4)"}};
    for (const auto& c : cases) {
        ::setenv("PAPERSIZE", c.paper, 1);
        const auto pdf = calendar(writeFamily, {"--year", "2027"});
        ASSERT_TRUE(pdf);
        EXPECT_NE(pdfInfo(*pdf).find("Page size:       " + c.size), std::string::npos) << pdfInfo(*pdf);
    }
    if (earlier)
        ::setenv("PAPERSIZE", earlier->c_str(), 1);
    else
        ::unsetenv("PAPERSIZE");
}

TEST_F(WallCalendarTest, ACrowdedDayEndsWithMoreAndListsTheRestUnderTheGrid) {
    const auto pdf = calendar(writeCrowd, {"--year", "2027"});
    ASSERT_TRUE(pdf);
    const std::string may = monthText(*pdf, 6);
    const auto more = may.find(" more");
    ASSERT_NE(more, std::string::npos) << may;
    const auto plus = may.rfind('+', more);
    ASSERT_NE(plus, std::string::npos);
    const int listed = std::atoi(may.c_str() + plus + 1);
    EXPECT_GT(listed, 0);
    EXPECT_NE(may.find("More events of May 2027"), std::string::npos);
    // Every guest is on May's pages, in the cell or in the list; those
    // born too long ago to be living today (5 March 2026) with the age
    // they would have reached in brackets.
    for (int i = 1; i <= 60; ++i) {
        const std::string age = std::to_string(127 - i);
        EXPECT_NE(may.find("Guest" + std::to_string(i) + " CROWD " + (2026 - (1900 + i) >= 106 ? "(" + age + ")" : age)),
                  std::string::npos)
            << i;
    }
    EXPECT_NE(pageText(*pdf, pageCount(*pdf)).find("December 2027"), std::string::npos);
}

// With --kin-of each event says how its person is related: in the cell
// where there is room, and always in the list under the grid.
TEST_F(WallCalendarTest, TheKinOfOnePersonSayHowTheyAreRelated) {
    const auto family = calendar(writeFamily, {"--year", "2027", "--kin-of", "5"});
    ASSERT_TRUE(family);
    EXPECT_NE(pageText(*family, 4).find("Tom SMITH (you) 77"), std::string::npos) << pageText(*family, 4);
    EXPECT_NE(pageText(*family, 9).find("Ruth BROWN (wife) 76"), std::string::npos) << pageText(*family, 9);
    EXPECT_EQ(pageText(*family, 4).find("Anna"), std::string::npos);

    const auto crowd = calendar(writeCrowdedFamily, {"--year", "2027", "--kin-of", "1"});
    ASSERT_TRUE(crowd);
    const std::string may = monthText(*crowd, 6);
    const auto list = may.find("More events of May 2027");
    ASSERT_NE(list, std::string::npos) << may;
    EXPECT_NE(may.find("Guest60 CROWD (child) 67", list), std::string::npos) << may;
    EXPECT_NE(may.find("Mother CROWD (you) (147)"), std::string::npos) << may;
}

TEST_F(WallCalendarTest, AMonthPageDrawsItsGrid) {
    const auto pdf = calendar(writeFamily, {"--year", "2027"});
    ASSERT_TRUE(pdf);
    // January 2027 has five weeks from Monday: six lines across, eight down.
    const GreyImage page = pdfPageImage(*pdf, 2, 40);
    ASSERT_GT(page.width, 0);
    const auto darkShare = [&](int from, int to, auto dark) {
        int count = 0;
        for (int i = from; i < to; ++i) count += dark(i) ? 1 : 0;
        return static_cast<double>(count) / (to - from);
    };
    int rows = 0, columns = 0;
    for (int y = 0; y < page.height; ++y) {
        const bool line = darkShare(page.width / 10, page.width * 9 / 10, [&](int x) { return page.at(x, y) < 160; }) > 0.9;
        const bool above = y > 0 && darkShare(page.width / 10, page.width * 9 / 10,
                                              [&](int x) { return page.at(x, y - 1) < 160; }) > 0.9;
        rows += line && !above ? 1 : 0;
    }
    for (int x = 0; x < page.width; ++x) {
        const auto column = [&](int at) {
            return darkShare(page.height / 3, page.height * 9 / 10, [&](int y) { return page.at(at, y) < 160; }) > 0.9;
        };
        columns += column(x) && !(x > 0 && column(x - 1)) ? 1 : 0;
    }
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(columns, 8);
}

// The height of the line box of the word's letters: 1.164 times the size
// of DejaVu Sans.
double sizeOf(const PdfWord& word) { return (word.bottom - word.top) / 1.164; }

const PdfWord* wordOn(const std::vector<PdfWord>& words, const std::string& text) {
    for (const PdfWord& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

// A calendar of the given events drawn by the built print module, as a file.
std::optional<fs::path> drawn(const report::CalendarYear& year, const fs::path& file) {
    const platform::PrintModule* module = builtPrintModule().module();
    if (!module) return std::nullopt;
    const auto pdf = report::wallCalendarPdf(year, platform::Paper{"a4", 595.276, 841.89}, *module);
    if (!pdf) return std::nullopt;
    std::ofstream(file, std::ios::binary) << *pdf;
    return file;
}

report::CalendarEvent event(report::OccasionKind kind, std::vector<std::string> names, std::string years) {
    report::CalendarEvent e;
    e.kind = kind;
    e.names = std::move(names);
    e.years = std::move(years);
    return e;
}

TEST_F(WallCalendarTest, AQuietCellSetsItsNamesLargeAndTheirNumberInBold) {
    const auto pdf = calendar(writeFamily, {"--year", "2027"});
    ASSERT_TRUE(pdf);
    // March: Anna on the 14th and Tom on the 5th, alone in their cells.
    const std::vector<PdfWord> march = pdfWords(*pdf, 4);
    for (const std::string name : {"Anna", "SMITH", "80", "Tom", "77"}) {
        const PdfWord* word = wordOn(march, name);
        ASSERT_TRUE(word) << name;
        EXPECT_GE(sizeOf(*word), 9 - 0.1) << name;
        EXPECT_LE(sizeOf(*word), 12 + 0.1) << name;
    }
    const std::string fonts = commandOutput("pdffonts " + shellQuoted(*pdf) + " 2>/dev/null").value_or("");
    EXPECT_NE(fonts.find("DejaVuSans-Bold"), std::string::npos) << fonts;
    // The title page says what the number is.
    EXPECT_NE(pageText(*pdf, 1).find("with the age turned in 2027"), std::string::npos) << pageText(*pdf, 1);
    EXPECT_NE(pageText(*pdf, 1).find("the number in bold"), std::string::npos) << pageText(*pdf, 1);
}

TEST_F(WallCalendarTest, FiveEventsOfADayAreNoSmallerThanNinePointsAndALongOneWrapsWhole) {
    report::CalendarYear year;
    year.year = 2027;
    year.title = "All birthdays";
    auto& day = year.days[2][9];  // 10 March
    day.push_back(event(report::OccasionKind::Birthday,
                        {"Frederick Alexander BARTHOLOMEW", "F A BARTHOLOMEW", "BARTHOLOMEW"}, "77"));
    for (const std::string name : {"Anna", "Bert", "Cora", "Dirk"})
        day.push_back(event(report::OccasionKind::Birthday, {name + " SMITH", "SMITH"}, "40"));
    const auto pdf = drawn(year, fs::temp_directory_path() / "talverine-five.pdf");
    ASSERT_TRUE(pdf);
    const std::vector<PdfWord> march = pdfWords(*pdf, 4);
    for (const std::string name : {"Frederick", "Alexander", "BARTHOLOMEW", "Anna", "Dirk", "77"}) {
        const PdfWord* word = wordOn(march, name);
        ASSERT_TRUE(word) << name;
        EXPECT_GE(sizeOf(*word), 9 - 0.1) << name;
    }
    // The long names go on across a second line, the years after them.
    EXPECT_GT(wordOn(march, "BARTHOLOMEW")->top, wordOn(march, "Frederick")->top + 5);
    EXPECT_NE(pageText(*pdf, 4).find("Frederick Alexander BARTHOLOMEW 77"), std::string::npos)
        << pageText(*pdf, 4);
    EXPECT_EQ(pageText(*pdf, 4).find(" more"), std::string::npos);
    fs::remove(*pdf);
}

TEST_F(WallCalendarTest, ACrowdedWeddingDayKeepsBothPeopleAndTheirYears) {
    report::CalendarYear year;
    year.year = 2027;
    year.title = "All marriages";
    auto& day = year.days[5][11];  // 12 June
    for (int i = 1; i <= 40; ++i) {
        const std::string n = std::to_string(i);
        day.push_back(event(report::OccasionKind::Wedding,
                            {"Bartholomew" + n + " Frederick ASHCOMBE and Wilhelmina" + n + " Rosalind PEMBERTON",
                             "B" + n + " F ASHCOMBE and W" + n + " R PEMBERTON"},
                            std::to_string(i + 10)));
    }
    const auto pdf = drawn(year, fs::temp_directory_path() / "talverine-weddings.pdf");
    ASSERT_TRUE(pdf);
    const std::string june = monthText(*pdf, 7);
    for (int i = 1; i <= 40; ++i) {
        const std::string n = std::to_string(i);
        const auto husband = june.find("B" + n + " ");
        ASSERT_NE(husband, std::string::npos) << i << june;
        const auto wife = june.find(" and W" + n + " ", husband);
        ASSERT_NE(wife, std::string::npos) << i;
        EXPECT_NE(june.find("PEMBERTON " + std::to_string(i + 10) + " ", wife), std::string::npos) << i;
    }
    EXPECT_NE(june.find(" more"), std::string::npos);
    EXPECT_EQ(june.find("\u2026"), std::string::npos);  // nothing cut
    fs::remove(*pdf);
}

TEST_F(WallCalendarTest, EachEventShowsTheSignOfItsKindOnlyWhereTheKindsAreMixed) {
    report::CalendarYear year;
    year.year = 2027;
    year.title = "Birthdays, marriages and deaths";
    // Each in a week of its own, so that the page's text reads them apart.
    year.days[3][0].push_back(event(report::OccasionKind::Birthday, {"Anna SMITH"}, "80"));
    year.days[3][7].push_back(event(report::OccasionKind::Wedding, {"Tom SMITH and Ruth BROWN"}, "50"));
    year.days[3][14].push_back(event(report::OccasionKind::Death, {"John SMITH"}, "20"));
    for (const bool mixed : {false, true}) {
        year.mixedKinds = mixed;
        const auto pdf = drawn(year, fs::temp_directory_path() / "talverine-signs.pdf");
        ASSERT_TRUE(pdf);
        const std::string april = pageText(*pdf, 5);
        const std::string title = pageText(*pdf, 1);
        for (const std::string sign : {"\u26AD", "\u271D"}) {
            EXPECT_EQ(april.find(sign) != std::string::npos, mixed) << april;
            EXPECT_EQ(title.find(sign) != std::string::npos, mixed) << title;
        }
        EXPECT_EQ(april.find("\u26AD Tom SMITH and Ruth BROWN 50") != std::string::npos, mixed) << april;
        EXPECT_EQ(april.find("\u271D John SMITH 20") != std::string::npos, mixed) << april;
        EXPECT_NE(april.find("Anna SMITH 80"), std::string::npos) << april;
        fs::remove(*pdf);
    }
}

// A family's births, weddings and deaths on one calendar: the living only
// unless the events say otherwise, each kind by its sign, the dead's ages
// in brackets, and round numbers alone with --milestones.
void writeGenerations(const fs::path& folder) {
    PafFixture db;
    auto ann = db.person("Ann", "Living").female().born(1947, 4, 1);
    auto bob = db.person("Bob", "Living").male().born(1950, 4, 8);
    db.person("Carl", "Gone").male().born(1920, 4, 15).died(1999, 4, 22);
    db.marriage(bob, ann).on(1977, 4, 29);
    db.write(folder);
}

TEST_F(WallCalendarTest, BirthsWeddingsAndDeathsShareOneCalendar) {
    const auto living = calendar(writeGenerations, {"--year", "2027", "--events", "living-birthdays"});
    ASSERT_TRUE(living);
    EXPECT_EQ(pageText(*living, 5).find("Carl"), std::string::npos);

    const auto all = calendar(writeGenerations, {"--year", "2027", "--events", "all-birthdays,all-marriages,deaths"});
    ASSERT_TRUE(all);
    const std::string title = pageText(*all, 1);
    for (const char* note : {"All birthdays, all marriages and deaths", "with the years since the death in 2027",
                             "in brackets, the age the dead would have reached"})
        EXPECT_NE(title.find(note), std::string::npos) << title;
    const std::string april = pageText(*all, 5);
    for (const char* entry : {"Ann LIVING 80", "Bob LIVING 77", "Carl GONE (107)", "\u271D Carl GONE 28",
                              "\u26AD Bob LIVING and Ann LIVING 50"})
        EXPECT_NE(april.find(entry), std::string::npos) << entry << " in " << april;

    const auto round =
        calendar(writeGenerations, {"--year", "2027", "--events", "all-birthdays,all-marriages,deaths", "--milestones"});
    ASSERT_TRUE(round);
    const std::string roundApril = pageText(*round, 5);
    for (const char* entry : {"Ann LIVING 80", "Carl GONE (107)", "Bob LIVING and Ann LIVING 50"})
        EXPECT_NE(roundApril.find(entry), std::string::npos) << entry << " in " << roundApril;
    EXPECT_EQ(roundApril.find("Bob LIVING 77"), std::string::npos) << roundApril;
    EXPECT_EQ(roundApril.find("GONE 28"), std::string::npos) << roundApril;
}

TEST_F(WallCalendarTest, GoesToStandardOutputOrNowhereWhenItCannotBeWritten) {
    FakePlatform& fake = fakes_.emplace_back();
    writeFamily(fake.driveC() / "PAF" / "DATA");
    const platform::FileDescriptor out(::open("/tmp", O_TMPFILE | O_RDWR, 0600));
    ASSERT_TRUE(out.isOpen());
    ASSERT_EQ(runBatch(fake, {"--format", "pdf", "--output", "-"}, out.get()).status, batch::exit_status::Done);
    EXPECT_EQ(descriptorText(out.get()).substr(0, 5), "%PDF-");

    const fs::path missing = fake.driveC() / "no-such-folder" / "calendar.pdf";
    const std::string target = missing.string();
    const batch::BatchResult result = runBatch(fake, {"--format", "pdf", "--output", target});
    EXPECT_EQ(result.status, batch::exit_status::DataProblem);
    EXPECT_FALSE(result.problem.empty());
    EXPECT_FALSE(fs::exists(missing.parent_path()));
}

}  // namespace
}  // namespace talverine::testing
