// talverine: birthdays and wedding anniversaries from a PAF 2 database, in
// calendar order, in an 80 x 25 text screen: a batch run of the options, or
// the menus. --help and --version are answered before anything is set up.

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/batch_run.hpp"
#include "batch/headless.hpp"
#include "batch/options.hpp"
#include "host/curses_terminal.hpp"
#include "host/deferred_printer.hpp"
#include "host/end_by_signal.hpp"
#include "host/host_disk.hpp"
#include "host/lazy_cups_printer.hpp"
#include "host/print_module_loader.hpp"
#include "host/system_clock.hpp"
#include "host/system_printer.hpp"
#include "platform/command_line.hpp"
#include "platform/cp437.hpp"
#include "platform/memory.hpp"
#include "platform/platform.hpp"
#include "platform/screen.hpp"
#include "platform/terminal.hpp"
#include "shell/program.hpp"
#include "treecache/tree_cache.hpp"
#include "usage.hpp"

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// --help and --version are answered wherever they stand before a "--".
bool asked(std::span<const char* const> options, std::string_view wanted) {
    for (const std::string_view option : options) {
        if (option == "--") return false;
        if (option == wanted) return true;
    }
    return false;
}

// Written straight to the descriptor, so that a failed write is told.
int answer(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = errno;
            std::cerr << "talverine: cannot write to the standard output: " << std::strerror(error) << '\n';
            return talverine::batch::exit_status::DataProblem;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// The disk and the printer as the environment sets them up. The data the
// program was installed with (the sample database) stays as installed,
// even for root: no run leaves a work file there.
talverine::platform::HostDisk hostDisk() {
    using namespace talverine;
    platform::HostDisk disk(platform::DriveMap::fromSetting(environment("TALVERINE_DRIVES")),
                        std::filesystem::current_path());
    std::error_code error;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    if (!error) disk.keepReadOnly(program.parent_path().parent_path() / "share" / "talverine");
    return disk;
}

// Made when the first printed output begins, so that a run that prints
// nothing does not look for the print command.
talverine::platform::DeferredPrinter hostPrinter(std::function<bool()> endWanted,
                                                 std::function<bool()> cancelWanted = {}) {
    using namespace talverine;
    return platform::DeferredPrinter([endWanted = std::move(endWanted), cancelWanted = std::move(cancelWanted)] {
        auto printer = std::make_unique<platform::SystemPrinter>(
            environment("TALVERINE_PRINTER"), environment("PATH"), std::filesystem::current_path(), endWanted);
        if (cancelWanted) printer->cancelWhen(cancelWanted);
        return printer;
    });
}

// Where GEDCOM files are converted.
talverine::treecache::TreeCache treeCache() {
    return talverine::treecache::TreeCache(
        talverine::treecache::cacheFolder(environment("XDG_CACHE_HOME"), environment("HOME")));
}

// Without TALVERINE_PRINTER printed output goes to CUPS, and to the system
// printer (lp, or LPT1.PRN) only where no CUPS scheduler answers.
talverine::platform::Printer& chosenPrinter(talverine::platform::Printer& system,
                                            talverine::platform::LazyCupsPrinter& cups) {
    if (environment("TALVERINE_PRINTER").empty()) return cups;
    return system;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[20];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Bad usage: one line that says what is wrong, one that says where help is.
int badUsage(std::string_view problem) {
    std::cerr << "talverine: " << problem << "\nTry talverine --help.\n";
    return talverine::batch::exit_status::Usage;
}

// Standard output is a terminal whose locale reads UTF-8.
bool unicodeTerminal() {
    if (isatty(STDOUT_FILENO) != 1 || std::setlocale(LC_CTYPE, "") == nullptr) return false;
    const std::string_view codeset = nl_langinfo(CODESET);
    return codeset == "UTF-8" || codeset == "utf8";
}

// One report from the options, then the end of the program.
int runBatch(std::span<const std::string_view> arguments) {
    using namespace talverine;
    const batch::ParsedOptions parsed = batch::parseBatchOptions(arguments);
    if (!parsed.options) return badUsage(parsed.problem);
    // A reader that goes away (| head) is an error that the copy reports,
    // not a signal that would leave the work files behind.
    std::signal(SIGPIPE, SIG_IGN);
    int endingSignal = 0;
    batch::BatchResult result;
    std::string printingNotice;
    try {
        const batch::SignalWatch signals;
        const platform::HostDisk disk = hostDisk();
        const auto endWanted = [] { return batch::SignalWatch::caught() != 0; };
        platform::DeferredPrinter system = hostPrinter(endWanted);
        platform::PrintModuleLoader printModule(platform::installedPrintModule());
        platform::LazyCupsPrinter cups(printModule, system, endWanted);
        const platform::SystemClock clock;
        platform::Memory memory;
        const batch::BatchServices services{clock,
                                            disk,
                                            memory,
                                            chosenPrinter(system, cups),
                                            STDOUT_FILENO,
                                            isatty(STDERR_FILENO) == 1,
                                            unicodeTerminal(),
                                            utcStamp(),
                                            treeCache(),
                                            &printModule};
        result = batch::runBatch(*parsed.options, services);
        printingNotice = cups.notice();
        endingSignal = batch::SignalWatch::caught();
    } catch (const batch::EndingSignal& ending) {
        endingSignal = ending.signal;
    } catch (const std::exception& error) {
        std::cerr << "talverine: " << error.what() << '\n';
        return batch::exit_status::DataProblem;
    }
    if (endingSignal != 0) platform::endBySignal(endingSignal);
    if (!printingNotice.empty()) std::cerr << "talverine: " << printingNotice << '\n';
    if (!result.notice.empty()) std::cerr << "talverine: " << result.notice << '\n';
    if (!result.problem.empty()) std::cerr << "talverine: " << platform::toUtf8(result.problem) << '\n';
    return result.status;
}

// The command line without the program's name.
int runCommandLine(std::span<const char* const> arguments) {
    using namespace talverine;
    const std::vector<std::string_view> options(arguments.begin(), arguments.end());
    if (batch::isBatchCommandLine(options)) return runBatch(options);
    // The data directory is converted once, here; the program works in the
    // PC character set from then on.
    const auto commandTail = platform::commandTail(arguments);
    if (!commandTail) {
        std::cerr << "talverine: the data directory on the command line holds a character that the PC\n"
                     "character set lacks, or bytes that are not UTF-8, so the program cannot name it.\n"
                     "Rename the folder, or map a drive letter to it (TALVERINE_DRIVES=D=/path/to/it)\n"
                     "and give D: instead.\n";
        return batch::exit_status::DataProblem;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return badUsage("the menus need a terminal; for a report in a file or a pipe, give batch options "
                        "such as --output FILE or --format FORM");
    int endingSignal = 0;
    // Told once the terminal is restored.
    std::string printingNotice;
    try {
        platform::Screen screen;
        platform::SystemClock clock;
        const platform::HostDisk disk = hostDisk();
        platform::Memory memory;
        platform::CursesTerminal terminal(screen);
        // Esc gives up an output that the printer does not take; other keys
        // pressed while it waits are passed over. An ending signal or a lost
        // terminal gives it up too, and is thrown at the next key wait, not
        // from inside the printer.
        const auto escPressed = [&terminal] {
            try {
                return terminal.poll(std::chrono::milliseconds(0)) == platform::key::Esc;
            } catch (const platform::TerminalSignal&) {
                return true;
            }
        };
        const auto endWanted = [&terminal] { return terminal.endingSignalArrived(); };
        platform::DeferredPrinter system = hostPrinter(endWanted, escPressed);
        platform::PrintModuleLoader printModule(platform::installedPrintModule());
        platform::LazyCupsPrinter cups(printModule, system, endWanted, escPressed);
        platform::Platform services{screen,   terminal, terminal, clock, disk,
                                    terminal, chosenPrinter(system, cups), memory};
        shell::runProgram(services, *commandTail, treeCache());
        printingNotice = cups.notice();
    } catch (const platform::ProgramEnd&) {
        // A failure that ends the program (the record store could not be
        // had) was shown and seen; the terminal is already restored.
        return 1;
    } catch (const platform::TerminalSignal& ending) {
        endingSignal = ending.signal;
    } catch (const std::exception& error) {
        std::cerr << "talverine: " << error.what() << '\n';
        return 1;
    }
    if (endingSignal != 0) platform::endBySignal(endingSignal);
    if (!printingNotice.empty()) std::cerr << "talverine: " << printingNotice << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc > 0 ? argc : 0));
    const std::span<const char* const> options = arguments.empty() ? arguments : arguments.subspan(1);
    if (asked(options, "--help")) return answer(talverine::kUsage);
    if (asked(options, "--version")) return answer("talverine " TALVERINE_VERSION "\n");
    return runCommandLine(options);
}
