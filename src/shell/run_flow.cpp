#include "shell/run_flow.hpp"

#include <optional>

#include "gather/execution.hpp"
#include "report/destinations.hpp"
#include "report/report_lines.hpp"
#include "run/run.hpp"
#include "run/run_cleanup.hpp"
#include "run/run_stop.hpp"
#include "shell/option_menus.hpp"
#include "sort/sort_pass.hpp"
#include "ui/furniture.hpp"
#include "ui/stop_screens.hpp"

namespace talverine::shell {

namespace {

// The output of the sorted events; one that cannot be made is told, and
// the Run Again menu follows all the same. Its lines go with it: another
// output composes them anew.
void sendOutput(run::Run& run, const run::SortedEvents& events) {
    try {
        report::ComposedReport report = report::buildReportLines(run, events);
        report::sendReport(run, events, report);
    } catch (const run::RunStop& stop) {
        ui::tellStop(run.platform, run.context, run.shownDirectory, stop);
    }
}

// Gathers and sorts the events; nothing when the run stopped on the way,
// which is told.
std::optional<run::SortedEvents> gatherAndSort(run::Run& run) {
    try {
        return sort::sortEvents(run, gather::runExecution(run));
    } catch (const run::RunStop& stop) {
        ui::tellStop(run.platform, run.context, run.shownDirectory, stop);
        return std::nullopt;
    }
}

// The Run Again Options menu, entered after each output.
RunEnd runAgainMenu(Session& session, run::Run& run, const run::SortedEvents& events) {
    platform::Platform& platform = session.platform;
    for (;;) {
        ui::setColors(platform.screen, session.context.NormalColors);
        platform.screen.clear();
        ui::drawHeader(platform, session.dataDirectory, session.context);
        bool outputAgain = false;
        while (!outputAgain) {
            ui::clearMenuArea(platform.screen);
            switch (ui::showMenu<ui::RunAgainChoice>(platform, session.menus.runAgain)) {
                case ui::RunAgainChoice::ChangePrintOption:
                    printOptionsMenu(platform, session.context, session.menus, session.outputFile,
                                     session.outputDeclined, MenuCaller::RunAgain);
                    break;
                case ui::RunAgainChoice::ChangeIdentifier:
                    identifierMenu(platform, session.context, session.menus);
                    break;
                case ui::RunAgainChoice::RunOutputAgain:
                    ui::clearMenuArea(platform.screen);
                    sendOutput(run, events);
                    outputAgain = true;
                    break;
                case ui::RunAgainChoice::ReturnToMainMenu:
                    return RunEnd::MainMenu;
                case ui::RunAgainChoice::ReturnToSystem:
                    return RunEnd::EndProgram;
            }
        }
    }
}

}  // namespace

RunEnd executeRun(Session& session) {
    const platform::Disk& disk = session.platform.disk;
    // A data directory on read-only media, or on a share the user may not
    // write to, cannot hold the work files: they go to a folder of this run
    // alone, which nothing else can be using.
    // A converted GEDCOM file is read-only media too: the cache keeps
    // nothing but the database.
    std::optional<platform::PrivateFolder> privateFolder;
    if (!session.gedcomFile.empty() || !disk.canCreateFilesIn(session.databaseDirectory))
        privateFolder = disk.makePrivateFolder();

    // The work files of the data directory are this run's alone while it
    // lasts: a second program on the same database would overwrite them.
    // Where the system keeps no locks the run goes on without one.
    platform::LockResult held;
    if (!privateFolder) held = disk.lockFolder(session.databaseDirectory);
    if (held.status == platform::LockStatus::InUse) {
        ui::showProblem(session.platform, session.context.NormalColors,
                    {"The database in " + session.dataDirectory + " is in use by another run of talverine.",
                     "Try again when that run has ended."});
        ui::drawHeader(session.platform, session.dataDirectory, session.context);
        return RunEnd::MainMenu;
    }

    run::Run run{session.platform,   session.context,    session.databaseDirectory,
                 session.store,      session.outputFile, session.outputDeclined,
                 session.pendingClear};
    run.shownDirectory = session.dataDirectory;
    run.treeCache = session.trees.folder();
    if (privateFolder) run.workDirectory = privateFolder->dosName();
    RunEnd end = RunEnd::MainMenu;
    {
        run::RunCleanup cleanup(run);
        if (const auto events = gatherAndSort(run)) {
            sendOutput(run, *events);
            end = runAgainMenu(session, run, *events);
        }
    }
    // The stages leave their labels and progress bars behind; the main
    // menu, or the end of the program, starts from a clear screen.
    ui::setColors(session.platform.screen, session.context.NormalColors);
    session.platform.screen.clear();
    if (end == RunEnd::MainMenu) ui::drawHeader(session.platform, session.dataDirectory, session.context);
    return end;
}

}  // namespace talverine::shell
