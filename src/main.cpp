// talverine: birthdays and wedding anniversaries from a PAF 2 database, in
// calendar order, in an 80 x 25 text screen.

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "platform/command_line.hpp"
#include "platform/disk.hpp"
#include "platform/platform.hpp"
#include "platform/memory.hpp"
#include "platform/screen.hpp"
#include "platform/system_printer.hpp"
#include "platform/terminal.hpp"
#include "shell/program.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: talverine [DATA-DIRECTORY]\n"
    "\n"
    "Lists the birthdays or wedding anniversaries of a PAF 2 genealogy database\n"
    "(INDIV2.DAT, MARR2.DAT, NAME2.DAT) in calendar order, on the screen, on the\n"
    "printer or in a file. It runs in an 80 x 25 terminal window.\n"
    "\n"
    "The rest of the command line, as typed, is the data directory, written as\n"
    "on DOS (C:\\PAF\\DATA) or as a host path (/home/me/paf); letter case does not\n"
    "matter. Without it the program asks for one.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Environment:\n"
    "  TALVERINE_DRIVES   which host folder each DOS drive letter stands for,\n"
    "                     for example A=/media/floppy;C=/home/me/dos\n"
    "                     (C: is the host's root folder unless set here)\n"
    "  TALVERINE_PRINTER  where printed output goes: a file or device path, or\n"
    "                     |command\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace talverine;
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "talverine " << TALVERINE_VERSION << '\n';
        return 0;
    }
    // The data directory is converted once, here; the program works in the
    // PC character set from then on.
    const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc > 0 ? argc : 0));
    const auto commandTail = platform::commandTail(arguments.empty() ? arguments : arguments.subspan(1));
    if (!commandTail) {
        std::cerr << "talverine: the data directory on the command line holds a character that the PC\n"
                     "character set lacks, or bytes that are not UTF-8, so the program cannot name it.\n"
                     "Rename the folder, or map a drive letter to it (TALVERINE_DRIVES=D=/path/to/it)\n"
                     "and give D: instead.\n";
        return 2;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::cerr << "talverine: this program runs in a terminal; its input and output must not be "
                     "redirected.\n";
        return 1;
    }
    int endingSignal = 0;
    try {
        const char* drives = std::getenv("TALVERINE_DRIVES");
        platform::Screen screen;
        platform::SystemClock clock;
        const platform::Disk disk(platform::DriveMap::fromSetting(drives != nullptr ? drives : ""),
                                  std::filesystem::current_path());
        const char* printerSetting = std::getenv("TALVERINE_PRINTER");
        const char* searchPath = std::getenv("PATH");
        platform::SystemPrinter printer(printerSetting != nullptr ? printerSetting : "",
                                        searchPath != nullptr ? searchPath : "", std::filesystem::current_path());
        platform::Memory memory;
        platform::Terminal terminal(screen);
        platform::Platform services{screen, terminal, terminal, clock, disk, terminal, printer, memory};
        shell::runProgram(services, *commandTail);
    } catch (const platform::ProgramEnd&) {
        // The user left the program; the terminal is already restored.
    } catch (const platform::TerminalSignal& ending) {
        endingSignal = ending.signal;
    } catch (const std::exception& error) {
        std::cerr << "talverine: " << error.what() << '\n';
        return 1;
    }
    if (endingSignal != 0) platform::endBySignal(endingSignal);
    return 0;
}
