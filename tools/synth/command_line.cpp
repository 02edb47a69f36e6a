/*
 * Turns the arguments of talverine-synth into a checked command and carries it out. runSynth calls
 * parseCommandLine, which touches no file and hands back either a command or one sentence saying
 * what is wrong. A command to generate builds the database in memory first and then goes one of
 * two ways: writeGedcomFile for a single GEDCOM file, or pafwrite::writeDatabase for a folder. The
 * streams and the current year come in as parameters, so the code here reads no clock and names no
 * console stream. Problems go to err with status 1 or 2, results to out with status 0.
 */
#include "synth/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <system_error>

#include "pafwrite/writer.hpp"
#include "synth/gedcom_export.hpp"

namespace talverine::synth {
namespace {

constexpr std::string_view kVersion = TALVERINE_VERSION;

// The whole text must be a number: from_chars skips no blanks and takes no plus sign, and the test
// on end refuses what is left over, so "12x" fails. Empty text and values too big for Number come
// back as errors in ec. For an unsigned Number a minus sign fails too.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The empty command marks the failure; runSynth tests it before reading anything else.
ParsedCommandLine failure(std::string message) { return {std::nullopt, std::move(message)}; }

// "1 record", "50 records".
std::string counted(std::size_t count, std::string_view thing) {
    std::string text = std::to_string(count) + " " + std::string(thing);
    if (count != 1) text += 's';
    return text;
}

// Written beside the target and renamed over it at the end, so that a
// failure never leaves half a file in place of an earlier one.
int writeGedcomFile(const pafwrite::Database& database, const std::filesystem::path& file, std::ostream& err) {
    // The suffix is added to the full path, so the partial file lies in the target's own folder
    // and the rename need not cross file systems.
    std::filesystem::path partial = file;
    partial += ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) {
        err << "talverine-synth: cannot create " << file.string() << ".\n";
        return 1;
    }
    writeGedcom(database, out);
    // Closing flushes the last buffered bytes, so a full disk may show only now; the stream is
    // therefore tested after this, not before.
    out.close();
    std::error_code ec;
    if (!out) {
        err << "talverine-synth: could not finish writing " << file.string() << " (is the disk full?).\n";
    } else {
        // The error_code form reports failure without throwing, so the partial file can still be
        // removed below.
        std::filesystem::rename(partial, file, ec);
        if (!ec) return 0;
        err << "talverine-synth: cannot put the file in place as " << file.string() << ": " << ec.message() << ".\n";
    }
    // Reached only after a failure. The new value of ec is not looked at, since the failure that
    // matters has been reported.
    std::filesystem::remove(partial, ec);
    return 1;
}

}  // namespace

std::string_view usageText() {
    return "Usage: talverine-synth --count N [--seed S] [--year Y] OUTPUT_FOLDER\n"
           "       talverine-synth --count N [--seed S] [--year Y] --gedcom FILE\n"
           "\n"
           "Writes a synthetic PAF 2 database of N individuals (1 to 32767) as\n"
           "INDIV2.DAT, MARR2.DAT and NAME2.DAT in OUTPUT_FOLDER, or the same\n"
           "database as a GEDCOM 5.5.1 file in UTF-8.\n"
           "\n"
           "  --count N     number of individuals, deleted records included\n"
           "  --seed S      seed of the generator (default 1); a seed always gives\n"
           "                the same database\n"
           "  --year Y      the present year, which decides who is living\n"
           "                (default: the current year)\n"
           "  --gedcom FILE write GEDCOM instead of the PAF files\n"
           "  --help        show this text\n"
           "  --version     show the version\n"
           "\n"
           "Exit status: 0 done, 1 the files could not be written, 2 bad usage.\n";
}

ParsedCommandLine parseCommandLine(std::span<const std::string_view> args, int currentYear) {
    CommandLine command;
    // Set before the options are read, so that --year replaces it.
    command.options.referenceYear = currentYear;
    bool haveCount = false;
    std::optional<std::filesystem::path> folder;
    std::optional<std::filesystem::path> gedcomFile;

    // --help and --version are answered wherever they stand, whatever else
    // the line holds.
    for (const std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") {
            command.action = CommandLine::Action::Help;
            return {command, {}};
        }
    }
    // A second pass of its own, so that --help wins over a --version standing before it.
    for (const std::string_view arg : args) {
        if (arg == "--version") {
            command.action = CommandLine::Action::Version;
            return {command, {}};
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view value;
        std::string_view name = arg;
        const bool isOption = arg.starts_with("--");
        if (isOption) {
            // Split at the first equals sign, so a file name may hold others: --gedcom=a=b.ged
            // gives the value a=b.ged.
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            } else if (name == "--count" || name == "--seed" || name == "--year" || name == "--gedcom") {
                if (i + 1 >= args.size()) return failure(std::string(name) + " needs a value.");
                // The next argument is taken whatever it looks like, and the loop then skips it:
                // "--gedcom --seed" names a file called --seed.
                value = args[++i];
            }
        }
        // A single dash falls here as well, so "-x" names a folder.
        if (!isOption) {
            if (folder) return failure("Only one output folder can be given.");
            folder = std::filesystem::path(std::string(arg));
        } else if (name == "--count") {
            const auto count = parseNumber<int>(value);
            if (!count || *count < kMinCount || *count > kMaxCount) {
                return failure("The count must be a whole number from 1 to 32767.");
            }
            command.options.count = *count;
            haveCount = true;
        } else if (name == "--seed") {
            const auto seed = parseNumber<std::uint64_t>(value);
            if (!seed) return failure("The seed must be a whole number from 0 to 18446744073709551615.");
            command.options.seed = *seed;
        } else if (name == "--year") {
            const auto year = parseNumber<int>(value);
            if (!year || *year < kMinReferenceYear || *year > kMaxReferenceYear) {
                return failure("The year must be a whole number from 1700 to 4000.");
            }
            command.options.referenceYear = *year;
        } else if (name == "--gedcom") {
            if (value.empty()) return failure("--gedcom needs a file name.");
            gedcomFile = std::filesystem::path(std::string(value));
        } else {
            return failure("Unknown option " + std::string(arg) + ".");
        }
    }
    if (!haveCount) return failure("Say how many individuals to make with --count N.");
    if (gedcomFile && folder) return failure("Give either an output folder or --gedcom FILE, not both.");
    if (!gedcomFile && !folder) return failure("Say where to write the database: an output folder or --gedcom FILE.");
    // The checks above leave exactly one of the two set, so the dereference below has a value
    // either way.
    command.gedcom = gedcomFile.has_value();
    command.output = gedcomFile ? *gedcomFile : *folder;
    return {command, {}};
}

int runSynth(std::span<const std::string_view> args, int currentYear, std::ostream& out, std::ostream& err) {
    const ParsedCommandLine parsed = parseCommandLine(args, currentYear);
    if (!parsed.command) {
        err << "talverine-synth: " << parsed.error << "\nTry talverine-synth --help.\n";
        return 2;
    }
    const CommandLine& command = *parsed.command;
    if (command.action == CommandLine::Action::Help) {
        out << usageText();
        return 0;
    }
    if (command.action == CommandLine::Action::Version) {
        out << "talverine-synth " << kVersion << '\n';
        return 0;
    }

    const pafwrite::Database database = generateDatabase(command.options);
    if (command.gedcom) return writeGedcomFile(database, command.output, err);

    const pafwrite::WriteResult result = pafwrite::writeDatabase(database, command.output);
    if (!result.ok) {
        err << "talverine-synth: " << result.error << '\n';
        return 1;
    }
    // The number of records includes the deleted people, so they are counted apart for the report.
    const std::size_t deleted = static_cast<std::size_t>(
        std::count_if(database.people.begin(), database.people.end(), [](const auto& p) { return p.deleted; }));
    out << "Wrote " << counted(database.people.size(), "record") << ": "
        << counted(result.summary.individuals, "individual") << ", " << deleted << " deleted; "
        << counted(result.summary.marriages, "marriage") << "; " << counted(result.summary.names, "name")
        << " to " << command.output.string() << ".\n";
    return 0;
}

}  // namespace talverine::synth
