// The floors of src/: a folder includes its own headers and those of the
// folders below it, never one above. The floors are the folders in the
// order src/CMakeLists.txt adds them, from the bottom up. src/ is an
// include folder of every library, so an include that reaches upwards
// would build; this test is what stops it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace talverine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty text, not an error, so a missing list shows up later
// as a list with no floors.
std::string textOf(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folders src/CMakeLists.txt adds, in its order.
std::vector<std::string> floorsOf(const fs::path& src) {
    // The match is anchored to the start of a line, so a call behind a # does not count, and the
    // closing bracket must follow a single name.
    static const std::regex kFloor(R"(^[ \t]*add_subdirectory\([ \t]*([A-Za-z0-9_]+)[ \t]*\))",
                                   std::regex::multiline);
    // Kept in a named string because the regex iterators point into it while they run.
    const std::string list = textOf(src / "CMakeLists.txt");
    std::vector<std::string> floors;
    for (auto match = std::sregex_iterator(list.begin(), list.end(), kFloor); match != std::sregex_iterator(); ++match)
        floors.push_back((*match)[1]);
    return floors;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
    return text;
}

// What breaks the floors under `src`, one line each.
std::vector<std::string> floorProblems(const fs::path& src) {
    const std::vector<std::string> floors = floorsOf(src);
    // The place in the list serves as the height: with low and high listed, they are 0 and 1. A
    // folder that is not listed gets the size of the list, which is how isFloor knows it.
    const auto floorOf = [&](const std::string& folder) {
        return std::find(floors.begin(), floors.end(), folder) - floors.begin();
    };
    const auto isFloor = [&](const std::string& folder) { return floorOf(folder) < std::ssize(floors); };
    const std::string order = " (the floors from the bottom up, as src/CMakeLists.txt adds them: " + joined(floors) + ")";

    // Includes in angle brackets do not match. The backslash keeps the bracket and the quote
    // apart, since together they would end the raw string.
    static const std::regex kInclude(R"(^[ \t]*#[ \t]*include[ \t]*"([^"]+)\")");
    std::vector<std::string> problems;
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(src))
        if (entry.is_directory()) folders.push_back(entry.path());
    // Directory iteration has no fixed order, so the folders, and further down the files, are
    // sorted to give the problems in the same order on each run.
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folderPath : folders) {
        const std::string folder = folderPath.filename().string();
        // Without a place in the list there is no height to compare, so the folder is told once
        // and its files are not read.
        if (!isFloor(folder)) {
            problems.push_back("src/" + folder + " is no floor: add it to src/CMakeLists.txt in its place" + order);
            continue;
        }
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folderPath))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string name = fs::relative(file, src.parent_path()).string();
            std::istringstream lines(textOf(file));
            for (std::string line; std::getline(lines, line);) {
                std::smatch match;
                if (!std::regex_search(line, match, kInclude)) continue;
                const std::string included = match[1];
                const auto slash = included.find('/');
                if (slash == std::string::npos) {
                    // A header beside the file, or one of the program's own
                    // at the top of src/, above every floor.
                    if (!fs::exists(file.parent_path() / included) && fs::exists(src / included))
                        problems.push_back(name + " includes \"" + included + "\", which is above every floor");
                    continue;
                }
                const std::string target = included.substr(0, slash);
                // A first part that is no folder of src, as in gtest/gtest.h, belongs to a library
                // outside the floors.
                if (!fs::is_directory(src / target)) continue;
                if (!isFloor(target)) continue;  // told as a folder of its own
                // Equal floors pass, so a folder may name its own headers by their full path.
                if (floorOf(target) > floorOf(folder))
                    problems.push_back(name + " includes \"" + included + "\": " + target + " is above " + folder +
                                       order);
            }
        }
    }
    return problems;
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(IncludeFloors, NoFolderOfTheProgramIncludesOneAboveIt) {
    const fs::path src = fs::path(TALVERINE_SOURCE_DIR) / "src";
    // Checked first, since with an empty list floorProblems would report each folder of src
    // instead of the one cause behind them.
    ASSERT_FALSE(floorsOf(src).empty()) << "src/CMakeLists.txt adds no folder";
    for (const std::string& problem : floorProblems(src)) ADD_FAILURE() << problem;
}

// Runs the checker on a small tree with known breaches, since a checker that finds nothing would
// also let the real tree pass.
TEST(IncludeFloors, AnUpwardIncludeAndAFolderOffTheListAreTold) {
    const testing::TempFolder tree;
    const fs::path src = tree.path() / "src";
    // low is floor 0 and high, though indented, is floor 1. The line for old is commented out, so
    // old has a folder but no floor.
    write(src / "CMakeLists.txt", "add_subdirectory(low)\n  add_subdirectory(high)\n# add_subdirectory(old)\n");
    write(src / "top.hpp", "");
    write(src / "low/own.hpp", "");
    write(src / "low/fine.cpp", "#include \"low/own.hpp\"\n#include \"own.hpp\"\n#include <vector>\n");
    write(src / "low/upward.cpp", "#include \"high/thing.hpp\"\n");
    write(src / "low/to_top.cpp", "  #  include \"top.hpp\"\n");
    write(src / "high/thing.hpp", "#include \"low/own.hpp\"\n#include \"gtest/gtest.h\"\n");
    write(src / "old/lost.cpp", "");

    const std::string order = " (the floors from the bottom up, as src/CMakeLists.txt adds them: low, high)";
    // Files are sorted within their folder, so to_top.cpp comes before upward.cpp, and old follows
    // low. The exact comparison also shows that fine.cpp and thing.hpp raise nothing.
    EXPECT_EQ(floorProblems(src), (std::vector<std::string>{
                                      "src/low/to_top.cpp includes \"top.hpp\", which is above every floor",
                                      "src/low/upward.cpp includes \"high/thing.hpp\": high is above low" + order,
                                      "src/old is no floor: add it to src/CMakeLists.txt in its place" + order,
                                  }));
}

}  // namespace
}  // namespace talverine
