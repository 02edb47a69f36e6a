// talverine-gedcom: converts a GEDCOM file into a PAF 2 database.

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/converter.hpp"

namespace {

constexpr std::string_view kVersion = TALVERINE_VERSION;

// The exit statuses of the three programs: done, the data or the output
// failed, bad usage.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

constexpr std::string_view kUsage =
    "Usage: talverine-gedcom [OPTIONS] INPUT.ged OUTPUT_FOLDER\n"
    "Converts a GEDCOM 5.5 or 5.5.1 file into the PAF 2 files INDIV2.DAT,\n"
    "MARR2.DAT and NAME2.DAT in OUTPUT_FOLDER, which is created when missing.\n"
    "Files already there are replaced only when the conversion succeeds.\n"
    "\n"
    "Julian, French Republican and Hebrew dates become the Gregorian dates they\n"
    "name.\n"
    "\n"
    "  --keep-julian          keep Julian dates (@#DJULIAN@) as written\n"
    "  --day-first            read 01/02/1900 as 1 February; without it the first\n"
    "                         number is the day only when it is over 12\n"
    "  --help                 show this text\n"
    "  --version              show the version\n"
    "\n"
    "Exit status: 0 done, 1 the GEDCOM file could not be read or the database\n"
    "could not be written, 2 bad usage.\n";

// Bad usage: what is wrong in one line, and where help is.
int badUsage(std::string_view problem) {
    std::cerr << "talverine-gedcom: " << problem << "\nTry talverine-gedcom --help.\n";
    return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // --help and --version are answered wherever they stand before a "--".
    const auto end = std::find(args.begin(), args.end(), "--");
    if (std::find(args.begin(), end, "--help") != end) {
        std::cout << kUsage;
        return kDone;
    }
    if (std::find(args.begin(), end, "--version") != end) {
        std::cout << "talverine-gedcom " << kVersion << "\n";
        return kDone;
    }
    talverine::gedcom::ConversionOptions options;
    std::vector<std::string_view> paths;
    bool onlyPaths = false;
    for (const std::string_view arg : args) {
        if (onlyPaths || !arg.starts_with("--")) {
            paths.push_back(arg);
        } else if (arg == "--") {
            onlyPaths = true;
        } else if (arg == "--keep-julian") {
            options.julianToGregorian = false;
        } else if (arg == "--julian-to-gregorian") {
            // What earlier versions had to be asked for, and now do anyway.
            options.julianToGregorian = true;
        } else if (arg == "--day-first") {
            options.dayFirst = true;
        } else {
            return badUsage("unknown option " + std::string(arg));
        }
    }
    if (paths.size() != 2) return badUsage("give the GEDCOM file and the output folder");
    const talverine::gedcom::FileConversionResult result =
        talverine::gedcom::convertFile(paths[0], paths[1], options);
    if (!result.ok) {
        std::cerr << "talverine-gedcom: " << result.error << "\n";
        return kFailed;
    }
    std::cout << "Converted " << paths[0] << " (" << result.charset << ") into " << paths[1] << ":\n"
              << talverine::gedcom::summaryText(result);
    return kDone;
}
