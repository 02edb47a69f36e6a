// talverine-gedcom: converts a GEDCOM file into a PAF 2 database, and a
// PAF 2 database into a GEDCOM file.

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/converter.hpp"
#include "gedcom/export.hpp"

namespace {

// The macro must expand to something a string_view can be built from at compile time, such as a
// quoted literal.
constexpr std::string_view kVersion = TALVERINE_VERSION;

// The exit statuses of the three programs: done, the data or the output
// failed, bad usage.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

constexpr std::string_view kUsage =
    "Usage: talverine-gedcom [OPTIONS] INPUT.ged OUTPUT_FOLDER\n"
    "       talverine-gedcom --from-paf [--gedcom-version 7] DATA_DIRECTORY OUTPUT.ged\n"
    "Converts a GEDCOM 5.5 or 5.5.1 file into the PAF 2 files INDIV2.DAT,\n"
    "MARR2.DAT and NAME2.DAT in OUTPUT_FOLDER, which is created when missing.\n"
    "Files already there are replaced only when the conversion succeeds.\n"
    "\n"
    "Julian, French Republican and Hebrew dates become the Gregorian dates they\n"
    "name.\n"
    "\n"
    "With --from-paf it goes the other way: the PAF 2 database in\n"
    "DATA_DIRECTORY is written as a GEDCOM file in UTF-8 (- for standard\n"
    "output), every live person and family with its names, dates and places.\n"
    "The PAF files are only read; OUTPUT.ged is replaced only once it is whole.\n"
    "\n"
    "  --keep-julian          keep Julian dates (@#DJULIAN@) as written\n"
    "  --day-first            read 01/02/1900 as 1 February; without it the first\n"
    "                         number is the day only when it is over 12\n"
    "  --from-paf             write a PAF 2 database as a GEDCOM file\n"
    "  --gedcom-version V     the GEDCOM that --from-paf writes: 5.5.1 (the\n"
    "                         default) or 7.0 (also written 7)\n"
    "  --help                 show this text\n"
    "  --version              show the version\n"
    "\n"
    "Exit status: 0 done, 1 the GEDCOM file or the database could not be read,\n"
    "or the output could not be written, 2 bad usage.\n";

// Bad usage: what is wrong in one line, and where help is.
int badUsage(std::string_view problem) {
    std::cerr << "talverine-gedcom: " << problem << "\nTry talverine-gedcom --help.\n";
    // Handing the status back lets main report and leave in one statement, return badUsage(...).
    return kBadUsage;
}

// The match is exact, so 5.5 or 7.0.1 gives nullopt, which main turns into bad usage.
std::optional<talverine::gedcom::GedcomVersion> versionNamed(std::string_view name) {
    if (name == "5.5.1") return talverine::gedcom::GedcomVersion::V551;
    if (name == "7" || name == "7.0") return talverine::gedcom::GedcomVersion::V70;
    return std::nullopt;
}

// The database written as GEDCOM; the report of it goes to standard error
// when the GEDCOM itself goes to standard output.
int exportDatabase(std::string_view dataDirectory, std::string_view output,
                   const talverine::gedcom::ExportOptions& options) {
    using namespace talverine::gedcom;
    ExportResult result;
    // Only a bare - means standard output; a file of that name can still be given as ./-.
    if (output == "-") {
        std::string text;
        // The GEDCOM is collected in memory first, so a failed export puts nothing on standard
        // output.
        result = exportGedcom(dataDirectory, options, text);
        if (result.ok) {
            // The flush has to come before the stream is tested: a full disk or closed pipe may
            // otherwise show only when the buffer is emptied at exit, after status 0 was chosen.
            std::cout.write(text.data(), static_cast<std::streamsize>(text.size())).flush();
            if (!std::cout) {
                std::cerr << "talverine-gedcom: cannot write the GEDCOM to standard output\n";
                return kFailed;
            }
        }
    } else {
        result = exportFile(dataDirectory, output, options);
    }
    if (!result.ok) {
        std::cerr << "talverine-gedcom: " << result.error << "\n";
        return kFailed;
    }
    // Both choices are ostream lvalues, so the reference binds to the stream itself and nothing is
    // copied.
    std::ostream& report = output == "-" ? std::cerr : std::cout;
    report << "Exported " << dataDirectory << " into " << (output == "-" ? "standard output" : output) << " ("
           << versionName(options.version) << ", UTF-8):\n"
           << exportSummaryText(result);
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is skipped only when there is one; with argc 0 the range is empty. The
    // views point into argv, so they stay valid for the whole run.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // --help and --version are answered wherever they stand before a "--".
    const auto end = std::find(args.begin(), args.end(), "--");
    // This search runs before the options are parsed, so help is shown even beside an unknown
    // option. After a "--" the same word is a path.
    if (std::find(args.begin(), end, "--help") != end) {
        std::cout << kUsage;
        return kDone;
    }
    if (std::find(args.begin(), end, "--version") != end) {
        std::cout << "talverine-gedcom " << kVersion << "\n";
        return kDone;
    }
    talverine::gedcom::ConversionOptions options;
    talverine::gedcom::ExportOptions exportOptions;
    std::vector<std::string_view> paths;
    // These keep the name of an option seen, empty when there was none. The checks wait until
    // after the loop because --from-paf may stand behind the options it conflicts with or needs.
    std::string_view conversionOption, versionOption;
    bool onlyPaths = false, fromPaf = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone - and words such as -x count as paths, since only two dashes mark an option.
        // Testing onlyPaths first makes a second "--" a path too.
        if (onlyPaths || !arg.starts_with("--")) {
            paths.push_back(arg);
        } else if (arg == "--") {
            onlyPaths = true;
        } else if (arg == "--keep-julian") {
            options.julianToGregorian = false;
        } else if (arg == "--julian-to-gregorian") {
            // What earlier versions had to be asked for, and now do anyway.
            options.julianToGregorian = true;
            conversionOption = arg;
        } else if (arg == "--day-first") {
            options.dayFirst = true;
            conversionOption = arg;
        } else if (arg == "--from-paf") {
            fromPaf = true;
        } else if (arg == "--gedcom-version" || arg.starts_with("--gedcom-version=")) {
            // The bare name is stored, not arg, because its length of 16 splits the joined form:
            // --gedcom-version=7 has 18 characters, so it is joined and its value starts at
            // position 17.
            versionOption = "--gedcom-version";
            const bool joined = arg.size() > versionOption.size();
            if (!joined && i + 1 == args.size()) return badUsage("--gedcom-version needs 5.5.1 or 7.0");
            // In the separate form ++i consumes the value, so the loop does not take it for a
            // path; the check above ensures that it exists. An empty value after = is refused by
            // versionNamed.
            const std::string_view value = joined ? arg.substr(versionOption.size() + 1) : args[++i];
            const auto version = versionNamed(value);
            if (!version) return badUsage("--gedcom-version is 5.5.1 or 7.0, not " + std::string(value));
            exportOptions.version = *version;
        } else {
            return badUsage("unknown option " + std::string(arg));
        }
    }
    if (fromPaf) {
        if (!conversionOption.empty())
            return badUsage(std::string(conversionOption) + " reads GEDCOM dates; --from-paf writes them");
        if (paths.size() != 2) return badUsage("give the PAF data directory and the GEDCOM file to write");
        // From here the export alone decides the exit status; the conversion below is not reached.
        return exportDatabase(paths[0], paths[1], exportOptions);
    }
    if (!versionOption.empty()) return badUsage("--gedcom-version goes with --from-paf");
    // Paths are counted only after the option checks, so a misplaced option is reported before a
    // missing path.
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
