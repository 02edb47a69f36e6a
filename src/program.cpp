// The program proper, loaded by its start (main.cpp) for every command line
// but --help and --version: a batch run of the options, or the menus.

#include <langinfo.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "batch/batch_run.hpp"
#include "batch/headless.hpp"
#include "batch/options.hpp"
#include "platform/clock.hpp"
#include "platform/command_line.hpp"
#include "platform/cp437.hpp"
#include "platform/deferred_printer.hpp"
#include "platform/disk.hpp"
#include "platform/lazy_cups_printer.hpp"
#include "platform/platform.hpp"
#include "platform/memory.hpp"
#include "platform/print_module.hpp"
#include "platform/screen.hpp"
#include "platform/system_printer.hpp"
#include "platform/terminal.hpp"
#include "platform/terminal_module.hpp"
#include "program_module.hpp"
#include "shell/program.hpp"
#include "treecache/tree_cache.hpp"

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The disk and the printer as the environment sets them up. The data the
// program was installed with (the sample database) stays as installed,
// even for root: no run leaves a work file there.
talverine::platform::Disk hostDisk() {
    using namespace talverine;
    platform::Disk disk(platform::DriveMap::fromSetting(environment("TALVERINE_DRIVES")),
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

// Where GEDCOM files are converted, and by what.
talverine::treecache::TreeCache treeCache(talverine::treecache::GedcomModuleLoader& converter) {
    return {talverine::treecache::cacheFolder(environment("XDG_CACHE_HOME"), environment("HOME")), &converter};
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
        const platform::Disk disk = hostDisk();
        const auto endWanted = [] { return batch::SignalWatch::caught() != 0; };
        platform::DeferredPrinter system = hostPrinter(endWanted);
        platform::PrintModuleLoader printModule(platform::programModule(platform::PrintModule::kFile));
        platform::LazyCupsPrinter cups(printModule, system, endWanted);
        treecache::GedcomModuleLoader gedcomModule(platform::programModule(treecache::GedcomModule::kFile));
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
                                            treeCache(gedcomModule),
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
    // Kept loaded until the end: the terminal's code restores the terminal
    // and handles the signals.
    platform::TerminalModuleLoader terminalModule(platform::programModule(platform::TerminalModule::kFile));
    const platform::TerminalModule* curses = terminalModule.module();
    if (curses == nullptr) {
        std::cerr << "talverine: the menus are not available: " << terminalModule.problem() << '\n';
        return batch::exit_status::DataProblem;
    }
    int endingSignal = 0;
    // Told once the terminal is restored.
    std::string printingNotice;
    try {
        platform::Screen screen;
        platform::SystemClock clock;
        const platform::Disk disk = hostDisk();
        platform::Memory memory;
        const std::unique_ptr<platform::Terminal> realTerminal = curses->terminal(screen);
        platform::Terminal& terminal = *realTerminal;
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
        platform::PrintModuleLoader printModule(platform::programModule(platform::PrintModule::kFile));
        platform::LazyCupsPrinter cups(printModule, system, endWanted, escPressed);
        treecache::GedcomModuleLoader gedcomModule(platform::programModule(treecache::GedcomModule::kFile));
        platform::Platform services{screen,   terminal, terminal, clock, disk,
                                    terminal, chosenPrinter(system, cups), memory};
        shell::runProgram(services, *commandTail, treeCache(gedcomModule));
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

extern "C" __attribute__((visibility("default"))) int talverine_program(int interfaceVersion, int argc,
                                                                        char** argv) {
    if (interfaceVersion != talverine::ProgramModule::kInterface) {
        std::cerr << "talverine: " << talverine::ProgramModule::kFile
                  << " was built for another version of talverine\n";
        return talverine::batch::exit_status::DataProblem;
    }
    const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc > 0 ? argc : 0));
    return runCommandLine(arguments.empty() ? arguments : arguments.subspan(1));
}

static_assert(std::is_same_v<decltype(talverine_program), talverine::ProgramEntry>,
              "the entry is what the program's start looks it up as");
