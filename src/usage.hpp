#pragma once
// What talverine --help shows: the options from their table, the rest as
// written here. The text is made when the program is compiled, so that
// the answer costs nothing but its writing.

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "batch/option_table.hpp"

namespace talverine {

namespace usage {

inline constexpr std::string_view kHead =
    "Usage: talverine [TREE.ged | DATA-DIRECTORY]\n"
    "       talverine [OPTIONS] TREE.ged | DATA-DIRECTORY\n"
    "\n"
    "Lists the birthdays or wedding anniversaries of a family tree in calendar\n"
    "order, on the screen, on the printer or in a file. It runs in an 80 x 25\n"
    "terminal window.\n"
    "\n"
    "The rest of the command line, as typed, is the tree: a GEDCOM file, or the\n"
    "data directory of a PAF 2 database (INDIV2.DAT, MARR2.DAT, NAME2.DAT),\n"
    "written as on DOS (C:\\PAF\\DATA) or as a host path (/home/me/paf); letter\n"
    "case does not matter. Without it the program asks for one. A GEDCOM file is\n"
    "converted once into a PAF database in $XDG_CACHE_HOME/talverine (else\n"
    "~/.cache/talverine) and read from there while it is unchanged.\n"
    "\n";

inline constexpr std::string_view kBatchHeading =
    "\n"
    "Any other option makes one report without the menus (a batch run) and ends:\n";

inline constexpr std::string_view kTail =
    "\n"
    "Exit status: 0 done (also when no event qualifies), 1 the database or the\n"
    "output failed, 2 bad usage.\n"
    "\n"
    "Environment:\n"
    "  XDG_CACHE_HOME     the converted GEDCOM files go to its talverine folder;\n"
    "                     remove that folder to clear them\n"
    "  TALVERINE_DRIVES   which host folder each DOS drive letter stands for,\n"
    "                     for example A=/media/floppy;C=/home/me/dos\n"
    "                     (C: is the host's root folder unless set here)\n"
    "  TALVERINE_PRINTER  where printed output goes: a file or device path, or\n"
    "                     |command; unset, the CUPS queue of LPDEST or PRINTER,\n"
    "                     else the default queue\n";

// "--events KIND"
constexpr std::string label(const batch::OptionRow& row) {
    std::string text(row.name);
    if (!row.argument.empty()) {
        text += ' ';
        text += row.argument;
    }
    return text;
}

// The rows as a block of two columns: the labels, and two blanks after the
// longest label their help, its further lines under its first.
constexpr void appendRows(std::string& text, std::span<const batch::OptionRow> rows) {
    constexpr std::string_view kIndent = "  ";
    std::size_t column = 0;
    for (const batch::OptionRow& row : rows) column = std::max(column, label(row).size());
    column += kIndent.size();
    for (const batch::OptionRow& row : rows) {
        std::string line(kIndent);
        line += label(row);
        std::string_view help = row.help;
        for (;;) {
            line.resize(kIndent.size() + column, ' ');
            const std::size_t end = std::min(help.find('\n'), help.size());
            line += help.substr(0, end);
            text += line;
            text += '\n';
            if (end == help.size()) break;
            help.remove_prefix(end + 1);
            line.clear();
        }
    }
}

constexpr std::string composed() {
    std::string text(kHead);
    appendRows(text, batch::kStartOptions);
    text += kBatchHeading;
    appendRows(text, batch::kBatchOptions);
    text += kTail;
    return text;
}

// The text kept in the program, as constant as if it were written out.
inline constexpr auto kText = [] {
    std::array<char, composed().size()> text{};
    const std::string made = composed();
    std::copy(made.begin(), made.end(), text.begin());
    return text;
}();

}  // namespace usage

// The answer to --help.
constexpr std::string_view usageText() { return {usage::kText.data(), usage::kText.size()}; }

// As today's start names it.
inline constexpr std::string_view kUsage = usageText();

}  // namespace talverine
