#pragma once
// One report without the menus: the run options from the command line, the
// same stages as the interactive program, and the result on standard
// output, in a file or on the printer.

#include <string>

#include "batch/options.hpp"
#include "host/print_module_loader.hpp"
#include "platform/clock.hpp"
#include "platform/disk.hpp"
#include "platform/memory.hpp"
#include "platform/printer.hpp"
#include "treecache/tree_cache.hpp"

namespace talverine::batch {

// What a batch run is given from outside.
struct BatchServices {
    const platform::Clock& clock;
    const platform::Disk& disk;
    platform::Memory& memory;
    platform::Printer& printer;  // where the printer forms go without --output
    int standardOutput;          // the descriptor the report goes to without --output
    bool showProgress;           // standard error is a terminal
    bool unicodeTerminal;        // standardOutput is a terminal of a UTF-8 locale
    std::string utcStamp;        // now, "YYYYMMDDTHHMMSSZ", for the calendar's DTSTAMP
    treecache::TreeCache trees = {};  // where GEDCOM files are converted
    // What draws the wall calendar of --format pdf; without it that form is
    // not available.
    platform::PrintModuleLoader* printModule = nullptr;
};

namespace exit_status {
inline constexpr int Done = 0;
inline constexpr int DataProblem = 1;
inline constexpr int Usage = 2;
}  // namespace exit_status

struct BatchResult {
    int status = exit_status::Done;
    std::string problem;  // one line, for standard error; empty when done
    std::string notice = {};  // one line for standard error, even when done
};

// Runs the report. Nothing reaches the output unless the whole report was
// made; with nothing to report, a file named by --output is replaced by an
// empty one (a calendar without events for iCalendar). An ending signal unwinds out as EndingSignal once everything the
// run made is gone.
BatchResult runBatch(const BatchOptions& options, const BatchServices& services);

}  // namespace talverine::batch
