/*
 * Checks the way from the words of a command line to the settings of a run. isBatchCommandLine
 * first decides whether the words ask for a batch run at all. parseBatchOptions then gives either
 * the options or a problem in one line, and applyOptions lays the options over a RunContext. Some
 * values, such as the folder, the output and the starting RIN, are read from the options
 * themselves, the others from the context after that last step. A context can hold values of its
 * own beforehand, which stay where no option speaks.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "batch/options.hpp"

namespace talverine::batch {
namespace {

// The vector is gone when this returns, but the tests pass string literals, so the views in it
// point at text that lasts for the whole program.
ParsedOptions parse(std::vector<std::string_view> arguments) { return parseBatchOptions(arguments); }

TEST(BatchCommandLine, OnlyOptionsSwitchToBatch) {
    // --help and --version count as ordinary starts only when they stand alone; with a folder
    // behind it, --help is a batch command line. Two plain words, like a folder name typed without
    // quotes, are not.
    const std::vector<std::string_view> help{"--help"}, version{"--version"}, path{"C:\\PAF\\DATA"},
        spaced{"My", "Folder"}, option{"--index", "C:\\PAF"}, helpWithMore{"--help", "C:\\PAF"};
    EXPECT_FALSE(isBatchCommandLine(help));
    EXPECT_FALSE(isBatchCommandLine(version));
    EXPECT_FALSE(isBatchCommandLine(path));
    EXPECT_FALSE(isBatchCommandLine(spaced));
    EXPECT_TRUE(isBatchCommandLine(option));
    EXPECT_TRUE(isBatchCommandLine(helpWithMore));
}

TEST(BatchCommandLine, EveryOptionReachesTheRunOptions) {
    // Values are given both as the next word and after "=", as in --before=1990 and --within=14,
    // to show that both ways reach the same settings.
    const ParsedOptions parsed =
        parse({"--events", "living-marriages", "--before=1990", "--after", "1900", "--divorce-marks", "--index",
               "--identifier", "none", "--descendants-of", "12", "--no-spouses", "--margin", "0", "--format",
               "printer", "--output", "out.prn", "--within=14", "/home/me/paf"});
    ASSERT_TRUE(parsed.options) << parsed.problem;
    const BatchOptions& options = *parsed.options;
    EXPECT_EQ(options.dataDirectory, "/home/me/paf");
    EXPECT_EQ(options.output, "out.prn");
    EXPECT_EQ(options.withinDays, 14);

    run::RunContext context;
    // A year set beforehand, so that the 1990 found below can only have come from --before.
    context.OnlyBefore = 2026;
    applyOptions(options, context);
    // The single word living-marriages sets two things, the kind of event and the limit to the
    // living.
    EXPECT_EQ(context.EventKind, run::kMarriages);
    EXPECT_EQ(context.LivingOnly, run::kTrue);
    EXPECT_EQ(context.OnlyBefore, 1990);
    EXPECT_EQ(context.OnlyAfter, 1900);
    EXPECT_EQ(context.MarriedNames, run::kFalse);
    EXPECT_EQ(context.ShowDivorced, run::kTrue);
    EXPECT_EQ(context.CreateIndex, run::kTrue);
    EXPECT_EQ(context.Identifier, run::kShowNothing);
    // The context holds only which part of the database is meant. The RIN to start from stays in
    // the options, which is why the next check reads it there.
    EXPECT_EQ(context.Scope, run::kDescendantsOnly);
    EXPECT_EQ(options.startingRin, 12);
    EXPECT_EQ(context.SpousesIncluded, run::kFalse);
    // Zero is a margin in its own right and must not be taken for "not given", which would leave
    // 10.
    EXPECT_EQ(context.LeftMargin, 0);
    EXPECT_EQ(context.PrintOption, run::kToPrinter);
    // printer and printer-compressed choose the same PrintOption and are told apart by this
    // setting alone.
    EXPECT_EQ(context.Compressed, run::kFalse);
}

TEST(BatchCommandLine, DefaultsAreThoseOfTheMenusWithAPlainFile) {
    // "-" stands for standard output and is kept as an empty name. After "--" nothing is an option
    // any more, so a folder may begin with dashes.
    const ParsedOptions parsed = parse({"--output", "-", "--", "--odd-folder"});
    ASSERT_TRUE(parsed.options) << parsed.problem;
    EXPECT_EQ(parsed.options->dataDirectory, "--odd-folder");
    EXPECT_EQ(parsed.options->output, "");
    run::RunContext context;
    context.OnlyBefore = 2026;
    applyOptions(*parsed.options, context);
    EXPECT_EQ(context.EventKind, run::kBirthdays);
    // Without --before, the year already in the context stays.
    EXPECT_EQ(context.OnlyBefore, 2026);
    EXPECT_EQ(context.OnlyAfter, 100);
    EXPECT_EQ(context.Identifier, run::kShowRin);
    EXPECT_EQ(context.Scope, run::kWholeDatabase);
    EXPECT_EQ(context.LeftMargin, 10);
    EXPECT_EQ(context.PrintOption, run::kToAsciiFile);
}

// A command line can hold more than one problem, and the cases also fix which is told. With
// --descendants-of 1 and a bare --ancestors-of at the end, the clash is named, not the missing
// value or the missing folder.
TEST(BatchCommandLine, ProblemsAreNamedInOneLine) {
    const struct {
        // Most cases end in "D" as the data directory; without it the missing folder could be the
        // problem reported instead of the one meant.
        std::vector<std::string_view> arguments;
        // Compared to the letter. The values lie just outside a range where they can, such as 1582
        // for a year from 1583, or 367 where 366 is the last day allowed. For milestones, "50,,80"
        // quotes the empty piece, but "50," is quoted whole.
        std::string problem;
    } cases[] = {
        {{"--bogus", "D"}, "unknown option --bogus"},
        {{"--index"}, "give the GEDCOM file or the data directory of the PAF database"},
        {{"--index", "A", "B"}, "give one data directory only (\"B\" is one too many)"},
        {{"D", "--events"}, "--events needs a value"},
        {{"--events", "births", "D"},
         "--events takes one of all-birthdays, living-birthdays, all-marriages, living-marriages, deaths, not \"births\""},
        {{"--format=html", "D"},
         "--format takes one of plain, comma-quote, calendar, printer, printer-compressed, ics, pdf, not \"html\""},
        {{"--format", "pdf", "D"}, "--format pdf needs --output FILE (or --output - for standard output)"},
        {{"--format", "pdf", "--output", "-", "--year", "1582", "D"},
         "--year wants a year from 1583 to 9999, not \"1582\""},
        {{"--year", "2027", "D"}, "--year is for the wall calendar of --format pdf"},
        {{"--encoding", "utf-8", "--format", "pdf", "--output", "c.pdf", "D"},
         "--encoding is not for --format pdf: the wall calendar's text is always Unicode"},
        {{"--before", "19x0", "D"}, "--before wants a year from 0 to 9999, not \"19x0\""},
        {{"--after", "-1", "D"}, "--after wants a year from 0 to 9999, not \"-1\""},
        {{"--margin", "100", "D"}, "--margin wants a number of characters from 0 to 99, not \"100\""},
        {{"--within", "0", "D"}, "--within wants a number of days from 1 to 366, not \"0\""},
        {{"--ancestors-of", "0", "D"}, "--ancestors-of wants a RIN from 1 to 32767, not \"0\""},
        {{"--ancestors-of", "1", "--descendants-of", "2", "D"},
         "give only one of --ancestors-of and --descendants-of"},
        {{"--descendants-of", "1", "--ancestors-of"}, "give only one of --ancestors-of and --descendants-of"},
        {{"--ancestors-of", "1", "--ancestors-of", "2", "D"}, "give only one of --ancestors-of and --descendants-of"},
        {{"--index=yes", "D"}, "--index takes no value"},
        {{"--output=", "D"}, "--output needs a file name, or - for standard output"},
        {{"--events", "all-marriages", "--identifier", "id", "D"},
         "--identifier id is for birthdays: marriages have no ID numbers"},
        {{"--no-spouses", "D"}, "--no-spouses goes with --descendants-of"},
        {{"--degree", "6", "D"}, "--degree goes with --kin-of"},
        {{"--no-in-laws", "D"}, "--no-in-laws goes with --kin-of"},
        {{"--kin-of", "1", "--degree", "13", "D"}, "--degree wants a degree from 1 to 12, not \"13\""},
        {{"--kin-of=", "D"}, "--kin-of needs a RIN, an ID number or a cross-reference"},
        {{"--ancestors-of", "3", "--no-spouses", "D"}, "--no-spouses goes with --descendants-of"},
        {{"--encoding", "latin1", "D"}, "--encoding takes one of pc, utf-8, not \"latin1\""},
        {{"--encoding", "pc", "--format", "ics", "D"},
         "--encoding pc is not for --format ics: an iCalendar file is always UTF-8"},
        {{"--format", "printer", "--encoding", "utf-8", "D"},
         "--encoding utf-8 is not for the printer, which takes the PC character set"},
        {{"--before", "1900", "--after", "1950", "D"},
         "--before 1900 is earlier than --after 1950, so no event could be listed"},
        {{"--events", "all-birthdays,living-birthdays", "--within", "7", "D"},
         "--events names one kind of event twice (\"all-birthdays,living-birthdays\")"},
        {{"--events", "deaths,", "--within", "7", "D"},
         "--events takes one of all-birthdays, living-birthdays, all-marriages, living-marriages, deaths, not \"\""},
        {{"--events", "deaths,all-marriages", "D"},
         "several kinds of --events are for a reminder (--within), --format ics and --format pdf; the other forms "
         "list one kind a run"},
        {{"--years", "3", "D"}, "--years is for --format ics"},
        {{"--format", "ics", "--years", "0", "D"}, "--years wants a number of years from 1 to 100, not \"0\""},
        {{"--format", "ics", "--alarm", "367", "D"}, "--alarm wants a number of days from 0 to 366, not \"367\""},
        {{"--within", "7", "--alarm", "1", "D"}, "--alarm is for --format ics"},
        {{"--milestones", "D"}, "--milestones is for a reminder (--within), --format ics and --format pdf"},
        {{"--within", "7", "--milestones", "50,,80", "D"},
         "--milestones wants numbers from 1 to 999 separated by commas, not \"\""},
        {{"--within", "7", "--milestones=50,", "D"},
         "--milestones wants numbers from 1 to 999 separated by commas, not \"50,\""},
    };
    for (const auto& c : cases) {
        const ParsedOptions parsed = parse(c.arguments);
        // EXPECT and not ASSERT, so one wrong message does not hide those of the cases after it.
        EXPECT_FALSE(parsed.options) << c.problem;
        EXPECT_EQ(parsed.problem, c.problem);
    }
}

// Several kinds in the order given; --milestones takes the next argument
// only when it is its list.
TEST(BatchCommandLine, EventKindsAndMilestones) {
    // "D" is no list of numbers, so --milestones leaves it to be the data directory and keeps the
    // usual numbers.
    const ParsedOptions several =
        parse({"--format", "ics", "--events", "deaths,living-marriages,all-birthdays", "--milestones", "D"});
    ASSERT_TRUE(several.options) << several.problem;
    // The second value limits a choice to the living, the third marks deaths. Deaths share the
    // kind of birthdays, so the third value is what tells the first choice from the last.
    EXPECT_EQ(several.options->chosenEvents(),
              (std::vector<EventKindChoice>{{run::kBirthdays, false, true},
                                            {run::kMarriages, true, false},
                                            {run::kBirthdays, false, false}}));
    ASSERT_TRUE(several.options->milestones);
    // An empty list is not the same as no milestones: the option is present, and empty means the
    // usual numbers.
    EXPECT_TRUE(several.options->milestones->numbers.empty());
    EXPECT_EQ(several.options->dataDirectory, "D");

    const ParsedOptions listed = parse({"--within", "30", "--milestones", "50,80,100", "D"});
    ASSERT_TRUE(listed.options) << listed.problem;
    EXPECT_EQ(listed.options->milestones->numbers, (std::vector<int>{50, 80, 100}));

    // The usual round numbers of each kind.
    const report::Milestones usual;
    // The second argument tells weddings from birthdays. After 100 every age is kept, as 101 and
    // 117 show, while 99 is not.
    for (const int age : {1, 10, 18, 21, 25, 50, 75, 85, 95, 100, 101, 117}) EXPECT_TRUE(usual.keeps(age, false)) << age;
    for (const int age : {2, 17, 19, 26, 45, 99}) EXPECT_FALSE(usual.keeps(age, false)) << age;
    // The two scales differ: 5 and 40 years are tested as kept for a wedding, and 100, kept as an
    // age, is refused for a marriage.
    for (const int years : {1, 5, 10, 25, 40, 50, 60, 65, 75}) EXPECT_TRUE(usual.keeps(years, true)) << years;
    for (const int years : {2, 15, 35, 45, 80, 100}) EXPECT_FALSE(usual.keeps(years, true)) << years;
}

TEST(BatchCommandLine, AReminderListsTheLivingUnlessTheEventsSayOtherwise) {
    // An explicit --events decides whether it stands before or after --within. Only when it is
    // absent does the form choose: the living for a reminder or a wall calendar, everyone for a
    // plain list.
    const struct {
        std::vector<std::string_view> arguments;
        std::int16_t livingOnly;
    } cases[] = {
        {{"D"}, run::kFalse},
        {{"--within", "7", "D"}, run::kTrue},
        {{"--within", "7", "--events", "all-birthdays", "D"}, run::kFalse},
        {{"--events", "all-birthdays", "--within", "7", "D"}, run::kFalse},
        {{"--events", "living-birthdays", "D"}, run::kTrue},
        // So does the wall calendar.
        {{"--format", "pdf", "--output", "c.pdf", "D"}, run::kTrue},
        {{"--format", "pdf", "--output", "c.pdf", "--events", "all-birthdays", "D"}, run::kFalse},
    };
    for (const auto& c : cases) {
        const ParsedOptions parsed = parse(c.arguments);
        ASSERT_TRUE(parsed.options) << parsed.problem;
        // A new context for each case, so that no setting of the case before can make this one
        // pass.
        run::RunContext context;
        applyOptions(*parsed.options, context);
        EXPECT_EQ(context.LivingOnly, c.livingOnly) << c.arguments.size();
    }
}

}  // namespace
}  // namespace talverine::batch
