// talverine-gedcom: converts a GEDCOM file into a PAF 2 database.

#include <iostream>
#include <string_view>
#include <vector>

#include "gedcom/converter.hpp"

namespace {

constexpr std::string_view kVersion = TALVERINE_VERSION;

constexpr std::string_view kUsage =
    "Usage: talverine-gedcom [OPTIONS] INPUT.ged OUTPUT_FOLDER\n"
    "Converts a GEDCOM 5.5 or 5.5.1 file into the PAF 2 files INDIV2.DAT,\n"
    "MARR2.DAT and NAME2.DAT in OUTPUT_FOLDER, which is created when missing.\n"
    "Files already there are replaced only when the conversion succeeds.\n"
    "\n"
    "French Republican and Hebrew dates become the Gregorian dates they name.\n"
    "\n"
    "  --julian-to-gregorian  convert Julian dates (@#DJULIAN@) to the Gregorian\n"
    "                         dates they name; without it they are kept as written\n"
    "  --day-first            read 01/02/1900 as 1 February; without it the first\n"
    "                         number is the day only when it is over 12\n"
    "  --help                 show this text\n"
    "  --version              show the version\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "talverine-gedcom " << kVersion << "\n";
        return 0;
    }
    talverine::gedcom::ConversionOptions options;
    std::vector<std::string_view> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--julian-to-gregorian") {
            options.julianToGregorian = true;
        } else if (arg == "--day-first") {
            options.dayFirst = true;
        } else if (arg.starts_with("--")) {
            std::cerr << "talverine-gedcom: unknown option " << arg << "\n" << kUsage;
            return 1;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 2) {
        std::cerr << "talverine-gedcom: give the GEDCOM file and the output folder\n" << kUsage;
        return 1;
    }
    const talverine::gedcom::FileConversionResult result =
        talverine::gedcom::convertFile(paths[0], paths[1], options);
    if (!result.ok) {
        std::cerr << "talverine-gedcom: " << result.error << "\n";
        return 1;
    }
    std::cout << "Converted " << paths[0] << " (" << result.charset << ") into " << paths[1] << ":\n"
              << talverine::gedcom::summaryText(result);
    return 0;
}
