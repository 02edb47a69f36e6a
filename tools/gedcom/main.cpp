// talverine-gedcom: converts a GEDCOM file into a PAF 2 database.

#include <iostream>
#include <string_view>

#include "gedcom/converter.hpp"

namespace {

constexpr std::string_view kVersion = TALVERINE_VERSION;

constexpr std::string_view kUsage =
    "Usage: talverine-gedcom INPUT.ged OUTPUT_FOLDER\n"
    "Converts a GEDCOM 5.5 or 5.5.1 file into the PAF 2 files INDIV2.DAT,\n"
    "MARR2.DAT and NAME2.DAT in OUTPUT_FOLDER, which is created when missing.\n"
    "Files already there are replaced only when the conversion succeeds.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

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
    if (argc != 3) {
        std::cerr << "talverine-gedcom: give the GEDCOM file and the output folder\n" << kUsage;
        return 1;
    }
    const talverine::gedcom::FileConversionResult result = talverine::gedcom::convertFile(argv[1], argv[2]);
    if (!result.ok) {
        std::cerr << "talverine-gedcom: " << result.error << "\n";
        return 1;
    }
    std::cout << "Converted " << argv[1] << " (" << result.charset << ") into " << argv[2] << ":\n"
              << talverine::gedcom::summaryText(result);
    return 0;
}
