// The option table against what is written about it: --help, the manual
// page and the README name the options of the table, and no other.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch/option_table.hpp"
#include "usage.hpp"

namespace talverine::batch {
namespace {

// Both tables in one list, since users see no difference between the options that are read at the
// start and those of a batch run.
std::vector<OptionRow> allRows() {
    std::vector<OptionRow> rows(kStartOptions.begin(), kStartOptions.end());
    rows.insert(rows.end(), kBatchOptions.begin(), kBatchOptions.end());
    return rows;
}

std::set<std::string> tableNames() {
    std::set<std::string> names;
    for (const OptionRow& row : allRows()) names.emplace(row.name);
    return names;
}

std::string sourceFile(const std::string& path) {
    // The path is relative to the source tree, whose place the build passes in as a macro. A file
    // that cannot be opened gives an empty string, so callers check for that before they compare
    // names.
    std::ifstream file(std::string(TALVERINE_SOURCE_DIR) + "/" + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line ends, and a newline at the end of the text adds no empty last line:
    // "a\\nb\\n" gives two lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every "--name" a text holds (a lone "--" is none).
std::set<std::string> optionsNamedIn(const std::string& text) {
    // A match stops at the first character that cannot be in a name, so "--within=14" counts as
    // "--within". A small letter must follow the dashes, which leaves out rules drawn with dashes
    // alone.
    static const std::regex kOption("--[a-z][a-z0-9-]*");
    std::set<std::string> names;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), kOption); match != std::sregex_iterator(); ++match)
        names.insert(match->str());
    return names;
}

// Manual page text as it reads: "\-" as "-", without font changes.
std::string unescapedMan(const std::string& text) {
    // "\\fB\\-\\-within\\fR" becomes "--within". Without this step the search for names would miss
    // options the page writes with escaped dashes.
    return std::regex_replace(std::regex_replace(text, std::regex(R"(\\f[RBIP])"), ""), std::regex(R"(\\-)"), "-");
}

// The text a font macro line (.B, .BI ...) sets: its arguments, quoted or
// not, run together.
std::string macroText(const std::string& line) {
    std::string text;
    bool quoted = false;
    // Starting at the first space skips the macro's name; a line without a space gives an empty
    // text. Spaces count only inside quotes: .BI "\\-\\-within " N reads as "--within N".
    for (std::size_t i = line.find(' '); i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (quoted || line[i] != ' ')
            text += line[i];
    }
    return unescapedMan(text);
}

// Both directions are checked name by name, so that a failure says which option is missing from
// the text and which one is unknown to the table.
void expectSameNames(const std::set<std::string>& named, const std::string& where) {
    const std::set<std::string> table = tableNames();
    for (const std::string& name : table)
        EXPECT_TRUE(named.contains(name)) << where << " does not name " << name << ", an option of the table";
    for (const std::string& name : named)
        EXPECT_TRUE(table.contains(name)) << where << " names " << name << ", which is no option of the table";
}

TEST(OptionTable, HelpListsEveryRowWithinTheTerminalsWidth) {
    const std::vector<std::string> lines = linesOf(std::string(usageText()));
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    for (const OptionRow& row : allRows()) {
        std::string label(row.name);
        if (!row.argument.empty()) label += " " + std::string(row.argument);
        // The space after the label keeps an option from being found on the line of a longer one
        // that begins the same way, as --year does with --years.
        const auto first = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.starts_with("  " + label + " "); });
        // The search result is read below, so a missing line has to end the test here.
        ASSERT_NE(first, lines.end()) << "--help has no line for " << label;
        // The help's first line ends the option's line; the others stand
        // under it, alone on theirs.
        std::istringstream help{std::string(row.help)};
        std::string helpLine;
        std::getline(help, helpLine);
        EXPECT_TRUE(first->ends_with("  " + helpLine)) << *first;
        // Where the help begins on the line: 60 characters in all, 35 of them help, give column
        // 25. Every further line of the help must be indented by exactly that much.
        const std::size_t column = first->size() - helpLine.size();
        auto line = first;
        while (std::getline(help, helpLine)) {
            // The step forward comes before the check, so the line is never read past the end. It
            // also requires the further lines to follow directly, with nothing between them.
            ASSERT_NE(++line, lines.end()) << label;
            EXPECT_EQ(*line, std::string(column, ' ') + helpLine) << label;
        }
    }
}

TEST(OptionTable, EachOptionHasOneRowWithItsHelp) {
    std::set<std::string> seen;
    for (const OptionRow& row : allRows()) {
        EXPECT_TRUE(row.name.starts_with("--")) << row.name;
        // insert reports false in second when the name is already there, which catches a name
        // repeated within one table or across both.
        EXPECT_TRUE(seen.insert(std::string(row.name)).second) << row.name << " has two rows";
        EXPECT_FALSE(row.help.empty()) << row.name;
        // The test of --help reads the help with getline, which would not notice a newline at the
        // end, so it is ruled out here.
        EXPECT_FALSE(row.help.ends_with('\n')) << row.name;
    }
    // Only the rows of the batch table must have a function that stores the option; those of the
    // start table are not asked for one.
    for (const OptionRow& row : kBatchOptions) EXPECT_NE(row.set, nullptr) << row.name;
}

TEST(OptionTable, TheManualPageNamesEveryOptionAndNoOther) {
    const std::string page = sourceFile("man/talverine.1");
    ASSERT_FALSE(page.empty()) << "man/talverine.1 cannot be read";
    // The names are taken from the whole page, so an option mentioned only in an example or in
    // running text must be in the table as well.
    expectSameNames(optionsNamedIn(unescapedMan(page)), "man/talverine.1");

    // Each option has an entry under OPTIONS, with the value as --help names it.
    std::set<std::string> entries;
    bool inOptions = false;
    bool tagNext = false;
    for (const std::string& line : linesOf(page)) {
        if (line.starts_with(".SH ")) inOptions = line == ".SH OPTIONS";
        // In a manual page .TP makes the next line the tag of an entry. tagNext is set after this
        // check, so it speaks of the line before, and a new .SH heading ends the collecting.
        if (inOptions && tagNext) entries.insert(macroText(line));
        tagNext = inOptions && line == ".TP";
    }
    for (const OptionRow& row : allRows()) {
        std::string entry(row.name);
        if (!row.argument.empty()) entry += " " + std::string(row.argument);
        // The value is part of the entry, so an argument renamed in the table and not on the page
        // fails here although the option's name is still found.
        EXPECT_TRUE(entries.contains(entry)) << "man/talverine.1 has no entry \"" << entry << "\" under OPTIONS";
    }
}

// The README's section on the other programs names their options.
TEST(OptionTable, TheReadmeNamesEveryOptionAndNoOther) {
    const std::string readme = sourceFile("README.md");
    ASSERT_FALSE(readme.empty()) << "README.md cannot be read";
    std::string aboutTalverine;
    bool otherPrograms = false;
    for (const std::string& line : linesOf(readme)) {
        // Only a heading of the second level switches the section on or off. A "### " heading does
        // not start with "## ", so subsections stay with the section they are in.
        if (line.starts_with("## ")) otherPrograms = line == "## Database tools";
        // The newline put back keeps a name at the end of one line from running into the first
        // word of the next.
        if (!otherPrograms) aboutTalverine += line + "\n";
    }
    expectSameNames(optionsNamedIn(aboutTalverine), "README.md");
}

}  // namespace
}  // namespace talverine::batch
