#include "batch/batch_run.hpp"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "batch/delivery.hpp"
#include "batch/sure_dates.hpp"
#include "run/output_name.hpp"
#include "batch/headless.hpp"
#include "batch/kin_scope.hpp"
#include "batch/upcoming.hpp"
#include "gather/execution.hpp"
#include "host/first_weekday.hpp"
#include "host/host_disk.hpp"
#include "host/system_printer.hpp"
#include "paf/records.hpp"
#include "platform/cp437.hpp"
#include "platform/descriptor.hpp"
#include "platform/platform.hpp"
#include "platform/print_module.hpp"
#include "report/calendar_ics.hpp"
#include "report/destinations.hpp"
#include "report/reminder_list.hpp"
#include "report/report_lines.hpp"
#include "report/wall_calendar.hpp"
#include "run/data_directory.hpp"
#include "run/run.hpp"
#include "run/run_cleanup.hpp"
#include "run/run_stop.hpp"
#include "sort/sort_pass.hpp"
#include "treecache/gedcom_path.hpp"
#include "treecache/tree_cache.hpp"
#include "ui/existence.hpp"
#include "ui/stop_screens.hpp"

namespace talverine::batch {

namespace {

constexpr std::string_view kReportName = "REPORT.OUT";
constexpr std::string_view kPrinterName = "PRINTER.OUT";
constexpr std::int32_t kHighestRin = 32767;
// An iCalendar file's titles give the age this year and the next: one
// imported at any time of the year is right for the twelve months ahead at
// least, and the file stays about three times the size of one without.
constexpr int kDefaultTitledYears = 2;

BatchResult failed(int status, std::string problem) { return {status, std::move(problem)}; }

// A start that is not a person of the database: beyond its highest RIN, or
// a record on the chain of deleted ones.
std::optional<std::string> startingIndividualProblem(const platform::Disk& disk, const std::string& dataDirectory,
                                                     std::int32_t rin) {
    const paf::HeaderResult header = paf::readFileHeader(disk, dataDirectory + "INDIV2.DAT");
    // An unreadable INDIV2.DAT is told by the run itself.
    if (header.status != paf::HeaderStatus::Ok) return std::nullopt;
    // A header may claim more records than a RIN can name; the run holds
    // it to those, and so does this look.
    const std::int32_t highest = std::clamp(header.header.highestNumber, 0, kHighestRin);
    if (rin > highest)
        return "RIN " + std::to_string(rin) + " is not in the database (its highest RIN is " +
               std::to_string(highest) + ")";
    auto file = disk.openRead(dataDirectory + "INDIV2.DAT");
    if (!file) return std::nullopt;
    file->preload((static_cast<std::uint64_t>(highest) + 1) * paf::kIndividualSize);
    // The chain may loop in a damaged file: it is followed no further than
    // the number of records.
    std::int32_t deleted = header.header.firstDeleted;
    for (std::int32_t steps = 0; deleted >= 1 && deleted <= highest && steps < highest; ++steps) {
        if (deleted == rin) return "RIN " + std::to_string(rin) + " is a deleted record of the database";
        deleted = paf::readIndividual(*file, deleted).surname;
    }
    return std::nullopt;
}

// A PAF file whose header the run could not use, told in one line that
// names the file as the host does; nothing when both headers are sound.
std::optional<std::string> headerProblem(const platform::Disk& disk, const std::string& dataDirectory,
                                         const std::string& typedDirectory) {
    for (std::string_view name : {"INDIV2.DAT", "MARR2.DAT"}) {
        const std::string file = dataDirectory + std::string(name);
        const paf::HeaderResult header = paf::readFileHeader(disk, file);
        const auto host = disk.resolveExisting(file);
        // Problems are told in the PC character set, like the rest.
        const std::string shown =
            host ? platform::fromUtf8(host->string()).value_or(std::string(name)) : std::string(name);
        switch (header.status) {
            case paf::HeaderStatus::Ok: break;
            case paf::HeaderStatus::Missing:
                return "the data directory " + typedDirectory + " does not contain " + std::string(name);
            case paf::HeaderStatus::Unreadable: return shown + " cannot be read";
            case paf::HeaderStatus::TooShort:
            case paf::HeaderStatus::Damaged:
                return shown + " is damaged: " + std::string(paf::headerDamage(header.status));
        }
    }
    return std::nullopt;
}

// The database as the calendar's name gives it: its folder's own name,
// however the path to it was written.
std::string databaseName(const platform::Disk& disk, std::string_view dataDirectory) {
    if (dataDirectory.ends_with('\\')) dataDirectory.remove_suffix(1);
    const auto folder = disk.resolveExisting(dataDirectory);
    if (!folder) return {};
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(*folder, error);
    return (error ? *folder : real).filename().string();
}

// A GEDCOM file is known by its own name.
report::IcsSettings icsSettings(const run::Run& run, const BatchServices& services,
                                const std::filesystem::path& gedcomFile) {
    const std::string name =
        gedcomFile.empty() ? databaseName(services.disk, run.dataDirectory) : gedcomFile.filename().string();
    return {TALVERINE_VERSION, services.utcStamp, name};
}

std::vector<std::filesystem::path> databaseFilesOnHost(const platform::Disk& disk, const std::string& dataDirectory) {
    std::vector<std::filesystem::path> files;
    for (std::string_view name : run::kDatabaseFiles)
        if (const auto path = disk.resolveExisting(dataDirectory + std::string(name))) files.push_back(*path);
    return files;
}

// The wall calendar's settings for --format pdf: the year asked, else this
// year, or the next one once December has come; the machine's paper and
// the locale's first weekday; the print module to draw it. Nothing for
// another form, or when the print module cannot be had.
std::optional<report::WallCalendarSettings> wallCalendarSettings(const BatchOptions& options,
                                                                 const BatchServices& services) {
    if (options.form != OutputForm::Pdf || services.printModule == nullptr) return std::nullopt;
    const platform::PrintModule* drawing = services.printModule->module();
    if (drawing == nullptr) return std::nullopt;
    const platform::DateTime today = services.clock.now();
    const int year = options.year.value_or(today.month == 12 ? today.year + 1 : today.year);
    return report::WallCalendarSettings{year, platform::firstWeekday(), drawing->systemPaper(), options.dataDirectory,
                                        *drawing};
}

// What the stages of a run made: whether the report was, and of how many
// events.
struct MadeReport {
    bool written = true;  // false: the report file was not written
    std::int32_t events = 0;
    std::int32_t boundsLeftOut = 0;  // events whose date is only a bound
    bool fileMade = false;           // the calendar was written, events or none
};

// The events of the run's kind through the stages, narrowed as the options
// say; the forms that celebrate a day want one the tree is sure of, and
// count those left out. A stage that stops throws run::RunStop.
SureEvents narrowEvents(run::Run& run, const BatchOptions& options, const kin::Kin* kin, bool celebrates) {
    run::SortedEvents events = sort::sortEvents(run, gather::runExecution(run));
    if (kin) events = keepKin(run, events, *kin);
    if (options.withinDays) events = keepUpcoming(run, events, *options.withinDays);
    if (celebrates && !options.approximate) return keepSureDates(run, events);
    return {events};
}

// The settings of the calendar forms of a run.
struct CalendarSettings {
    const report::IcsSettings& ics;
    const std::optional<report::WallCalendarSettings>& wall;
    const kin::Kin* kin = nullptr;
    bool writeEmpty = false;  // a calendar file is made even without events
};

// The title of the events of one kind: "All birthdays", "Deaths".
std::string kindTitle(const EventKindChoice& choice) {
    return choice.deaths ? std::string(gather::kDeathsTitle) : gather::eventTitle(choice.eventKind, choice.livingOnly);
}

// Each kind of event asked for is a run of its own that adds its events to
// the form: a reminder, an iCalendar file or a wall calendar, one list.
// Gives the events whose date is only a bound, left out.
template <typename Form>
std::int32_t addEachKind(run::Run& run, const BatchOptions& options, const kin::Kin* kin, Form& form) {
    std::int32_t boundsLeftOut = 0;
    for (const EventKindChoice& choice : options.chosenEvents()) {
        run::SortedEvents events{0, kindTitle(choice)};
        applyEventChoice(choice, run.context);
        run.deathDates = choice.deaths;
        run::RunCleanup cleanup(run);
        try {
            const SureEvents narrowed = narrowEvents(run, options, kin, true);
            events = narrowed.events;
            boundsLeftOut += narrowed.leftOut;
        } catch (const run::RunStop& stop) {
            // A kind of which nothing qualified leaves the others.
            if (stop.kind != run::StopKind::NoEvents) throw;
        }
        form.add(run, events);
    }
    return boundsLeftOut;
}

// A form that holds what the kinds add, then is written.
template <typename Form>
MadeReport makeHeldForm(run::Run& run, const BatchOptions& options, const kin::Kin* kin, Form& form,
                        bool writeEmpty) {
    MadeReport made;
    made.boundsLeftOut = addEachKind(run, options, kin, form);
    made.events = form.count();
    if (made.events == 0 && !writeEmpty) return made;
    made.written = form.write(run);
    made.fileMade = true;
    return made;
}

// The stages of one run in order; a stage that stops throws run::RunStop.
MadeReport makeReport(run::Run& run, const BatchOptions& options, const CalendarSettings& calendars) {
    const kin::Kin* kin = calendars.kin;
    if (options.form == OutputForm::Ics) {
        // Written as the kinds add their events: a large tree's calendar
        // is never held whole. Made even without events; it goes where
        // --output says only then.
        report::IcsSettings settings = calendars.ics;
        for (const EventKindChoice& choice : options.chosenEvents())
            settings.titles.push_back(kindTitle(choice));
        report::IcsCalendar calendar(settings);
        MadeReport made;
        made.written = calendar.write(run, [&] { made.boundsLeftOut = addEachKind(run, options, kin, calendar); });
        made.events = calendar.count();
        made.fileMade = made.events > 0 || calendars.writeEmpty;
        return made;
    }
    if (calendars.wall) {
        report::WallCalendar calendar(*calendars.wall);
        return makeHeldForm(run, options, kin, calendar, calendars.writeEmpty);
    }
    if (isReminder(options)) {
        // A reminder with nothing in its days is no file at all.
        report::Reminder reminder(*options.withinDays, run.platform.clock.now(), kin,
                                  options.milestones ? &*options.milestones : nullptr,
                                  options.chosenEvents().size() > 1);
        return makeHeldForm(run, options, kin, reminder, false);
    }
    run.deathDates = options.chosenEvents().front().deaths;
    const run::SortedEvents events = narrowEvents(run, options, kin, false).events;
    if (events.count == 0) return {};
    if (!isPrinterForm(options.form)) return {report::writeReportFileAsMade(run, events), events.count};
    report::ComposedReport composed = report::buildReportLines(run, events);
    report::sendReport(run, events, composed);
    return {true, events.count};
}

// A run that stopped ends the batch run with status 1 and the words its
// screen shows in the menus; nothing found is no failure.
std::optional<BatchResult> stoppedRun(const run::RunStop& stop) {
    switch (stop.kind) {
        case run::StopKind::NoEvents: return std::nullopt;
        case run::StopKind::Cancelled: return failed(exit_status::DataProblem, "no starting individual was chosen");
        default: return failed(exit_status::DataProblem, ui::stopInOneLine(stop));
    }
}

// Where the PAF files of a data directory are: the folder itself, or the
// cached conversion of the GEDCOM file it names.
struct Database {
    std::optional<BatchResult> failure = {};
    std::string directory = {};
    std::filesystem::path gedcomFile = {};  // when converted from one
    std::string notice = {};                // what the conversion could not keep
    treecache::EntryHold hold = {};         // the converted tree stays in place for the run
};

// Nothing qualified, yet the file that --output names is replaced all the
// same, so that no earlier report stays there looking current: by an empty
// file (a calendar is written without events by its form). Gives the
// problem, or nothing.
std::optional<std::string> makeEmptyReport(const std::filesystem::path& finished) {
    platform::FileDescriptor empty(::open(finished.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!empty.isOpen() || !empty.close()) return std::string("cannot make the empty report: ") + std::strerror(errno);
    return std::nullopt;
}

// A sentence as one line of standard error: from a small letter, without
// its full stop.
std::string asProblemLine(std::string text) {
    if (!text.empty() && text.front() >= 'A' && text.front() <= 'Z')
        text.front() = static_cast<char>(text.front() - 'A' + 'a');
    if (text.ends_with('.')) text.pop_back();
    return text;
}

// A name that --output may not take, told before anything is read or made.
std::optional<std::string> outputNameProblem(const BatchOptions& options, const BatchServices& services,
                                             const std::string& dataDirectory) {
    if (options.output.empty()) return std::nullopt;
    const auto dataFolder = services.disk.resolveExisting(dataDirectory);
    switch (run::outputClash(options.output, dataFolder.value_or(std::filesystem::path()), services.trees.folder())) {
        case run::OutputClash::DatabaseName:
            return options.output + " is the name of a PAF file or work file of the database in " + options.dataDirectory +
                   "; give --output another name";
        case run::OutputClash::InsideTreeCache:
            return options.output + " lies inside the tree cache " + services.trees.folder().string() +
                   ", which keeps the program's own files; give --output another name";
        case run::OutputClash::None:
            break;
    }
    return std::nullopt;
}

// A folder without a PAF database may hold the GEDCOM file that was meant.
std::string gedcomHint(const platform::Disk& disk, const std::string& folder) {
    const platform::SearchResult found = disk.search(folder + "*.GED", 0);
    if (found.status != platform::SearchStatus::Found) return {};
    return "; to open the GEDCOM file " + platform::toUtf8(found.entries.front().name) + " in it, name the file";
}

Database openDatabase(const BatchOptions& options, const BatchServices& services, std::string_view typed,
                      const std::string& dataDirectory, const run::RunContext& context) {
    const platform::Disk& disk = services.disk;
    // A file is looked for as typed: upper-cased, its name could reach
    // another file that differs only in letter case.
    const treecache::NamedFile named = treecache::fileNamed(disk, typed);
    switch (named.kind) {
        case treecache::PathKind::NotAFile:
            if (!ui::DirExists(disk, dataDirectory))
                return {failed(exit_status::DataProblem,
                               "the data directory " + options.dataDirectory + " does not exist")};
            if (!ui::FileExists(disk, dataDirectory + "NAME2.DAT"))
                return {failed(exit_status::DataProblem, "the data directory " + options.dataDirectory +
                                                             " does not contain a PAF database (no NAME2.DAT)" +
                                                             gedcomHint(disk, dataDirectory))};
            return {std::nullopt, dataDirectory};
        case treecache::PathKind::Gedcom:
            break;
        default:
            return {failed(exit_status::DataProblem, asProblemLine(treecache::fileProblem(named)))};
    }
    platform::Screen screen;
    BatchKeyboard keyboard;
    BatchDisplay display(screen, services.showProgress);
    SilentSpeaker speaker;
    platform::Platform converting{screen, keyboard, display, services.clock, disk, speaker, services.printer,
                                  services.memory};
    treecache::OpenedTree tree = services.trees.open(converting, context, named.host);
    display.clear();
    if (!tree.ok) return {failed(exit_status::DataProblem, asProblemLine(tree.problem))};
    Database database{std::nullopt, tree.databaseDirectory, named.host, {}, std::move(tree.hold)};
    if (!tree.notice.empty()) database.notice = asProblemLine(tree.notice);
    if (!tree.losses.empty())
        database.notice += std::string(database.notice.empty() ? "" : "; ") + asProblemLine(treecache::readText(tree.individuals, tree.families)) +
                           " from " + named.host.string() + "; not kept: " +
                           treecache::lossText(tree.losses) + " (talverine-gedcom tells more)";
    return database;
}

BatchResult runOnDatabase(const BatchOptions& options, const BatchServices& services, const Database& database,
                          const std::string& shownDirectory, run::RunContext& context,
                          std::optional<report::WallCalendarSettings> wall, std::string& kinNotice) {
    const platform::Disk& disk = services.disk;
    const std::string& dataDirectory = database.directory;
    if (const auto problem = headerProblem(disk, dataDirectory, options.dataDirectory))
        return failed(exit_status::DataProblem, *problem);
    paf::RecordNumber startingRin = options.startingRin;
    if (!options.startingPerson.empty()) {
        startingRin = personNamed(disk, dataDirectory, options.startingPerson);
        if (startingRin == 0)
            return failed(exit_status::DataProblem, "no one in the database has the ID number or cross-reference \"" +
                                                        options.startingPerson + "\"");
    }
    if (startingRin > 0) {
        if (const auto problem = startingIndividualProblem(disk, dataDirectory, startingRin))
            return failed(exit_status::DataProblem, *problem);
    }
    KinOfPerson kinOf;
    if (!options.kinOf.empty()) {
        kinOf = findKinOf(disk, dataDirectory, options.kinOf,
                          {options.degree.value_or(kin::kDefaultDegree), options.inLaws});
        if (!kinOf.kin) return failed(exit_status::DataProblem, kinOf.problem);
        kinNotice = kinOf.notice;
    }
    const kin::Kin* kin = kinOf.kin ? &*kinOf.kin : nullptr;
    if (wall) wall->kin = kin;

    auto folder = disk.makePrivateFolder();
    if (const std::string base = platform::HostDisk::defaultTemporaryBase().string(); !folder)
        return failed(exit_status::DataProblem, "no private folder for the work files could be made in " +
                                                    (base == "/tmp" ? base : base + " or /tmp"));
    const bool toPrinter = isPrinterForm(options.form);
    const bool printerToFile = toPrinter && options.outputGiven;
    const std::filesystem::path finished =
        folder->hostPath() / std::string(printerToFile ? kPrinterName : kReportName);

    platform::Screen screen;
    BatchKeyboard keyboard;
    BatchDisplay display(screen, services.showProgress);
    SilentSpeaker speaker;
    std::optional<platform::SystemPrinter> filePrinter;
    if (printerToFile) filePrinter.emplace(finished.string(), "", folder->hostPath());
    platform::Platform platform{screen,       keyboard, display, services.clock, disk, speaker,
                                filePrinter ? *filePrinter : services.printer, services.memory};

    store::RecordStore store(services.memory);
    const std::string outputFile = folder->dosName() + std::string(kReportName);
    bool declined = false;
    bool pendingClear = false;
    run::Run run{platform, context, dataDirectory, store, outputFile, declined, pendingClear};
    run.workDirectory = folder->dosName();
    run.shownDirectory = shownDirectory;
    run.treeCache = services.trees.folder();
    // A converted GEDCOM file's names and identities, for the forms that are
    // not the PC's; without its table they come from the records.
    const bool namesPeople = isCalendarForm(options);
    const std::optional<paf::PersonTable> tree =
        database.gedcomFile.empty() || !namesPeople ? std::nullopt : paf::readPersonTable(disk, dataDirectory);
    if (tree) run.tree = &*tree;
    run.workFilesInMemory = true;
    run.startingIndividual = startingRin;

    // UTF-8 for the text forms when asked, or to a terminal that reads it;
    // files and pipes get the bytes the menus write.
    // A reminder is not a PC form: it is mailed and read today, in UTF-8.
    run.unicodeText = !toPrinter && options.form != OutputForm::Ics &&
                      options.utf8.value_or(isReminder(options) || (options.output.empty() && services.unicodeTerminal));

    report::IcsSettings ics = icsSettings(run, services, database.gedcomFile);
    ics.kin = kin;
    ics.firstTitledYear = services.clock.now().year;
    ics.titledYears = options.titledYears.value_or(kDefaultTitledYears);
    ics.alarmDays = options.alarmDays;
    ics.milestones = options.milestones ? &*options.milestones : nullptr;
    if (wall) wall->milestones = ics.milestones;
    const bool toFile = !options.output.empty() && (!toPrinter || printerToFile);
    std::int32_t reported = 0;
    std::int32_t boundsLeftOut = 0;
    bool fileMade = false;
    try {
        run::RunCleanup cleanup(run);
        const MadeReport made = makeReport(run, options, {ics, wall, kin, toFile});
        if (!made.written) return failed(exit_status::DataProblem, "the run stopped");
        reported = made.events;
        boundsLeftOut = made.boundsLeftOut;
        fileMade = made.fileMade;
    } catch (const run::RunStop& stop) {
        display.clear();
        if (auto stopped = stoppedRun(stop)) return *stopped;
    }
    // What the forms that celebrate a day left out, said in one line.
    BatchResult done;
    if (boundsLeftOut > 0)
        done.notice = std::to_string(boundsLeftOut) + (boundsLeftOut == 1 ? " event" : " events") +
                      " whose date is only a bound (before, after, between) left out (--approximate lists " +
                      (boundsLeftOut == 1 ? "it" : "them") + ")";
    display.clear();
    if (reported == 0 && !fileMade) {
        // To standard output or the printer, nothing is nothing.
        if (!toFile) return done;
        const auto problem = makeEmptyReport(finished);
        display.clear();
        if (problem) return failed(exit_status::DataProblem, *problem);
    }
    if (toPrinter && !printerToFile) return done;

    if (options.output.empty()) {
        if (const int error = copyToDescriptor(finished, services.standardOutput)) {
            if (error == EPIPE) throw EndingSignal{SIGPIPE};
            return failed(exit_status::DataProblem, std::string("cannot write the report: ") + std::strerror(error));
        }
        return done;
    }
    auto protectedFiles = databaseFilesOnHost(disk, dataDirectory);
    if (!database.gedcomFile.empty()) protectedFiles.push_back(database.gedcomFile);
    if (std::string problem = deliverToFile(finished, options.output, protectedFiles); !problem.empty())
        return failed(exit_status::DataProblem, problem);
    return done;
}

}  // namespace

BatchResult runBatch(const BatchOptions& options, const BatchServices& services) {
    const auto typed = platform::fromUtf8(options.dataDirectory);
    if (!typed)
        return failed(exit_status::DataProblem, "the data directory " + options.dataDirectory +
                                                    " holds a character that the PC character set lacks");
    const std::string dataDirectory = run::dataDirectoryName(*typed);
    // A wall calendar that cannot be drawn is told before anything is read.
    const auto wall = wallCalendarSettings(options, services);
    if (options.form == OutputForm::Pdf && !wall)
        return failed(exit_status::DataProblem,
                      "drawing PDF is not available: " +
                          (services.printModule ? services.printModule->problem() : "the program has no print module"));
    run::RunContext context = run::startRunContext(services.clock);
    applyOptions(options, context);
    if (auto problem = outputNameProblem(options, services, dataDirectory)) return failed(exit_status::DataProblem, *problem);
    // Nothing of a batch run may wait for a key; one that does is a fault
    // of the program, told as such once all it made is gone.
    try {
        const Database database = openDatabase(options, services, *typed, dataDirectory, context);
        if (database.failure) return *database.failure;
        // A GEDCOM file is named as a file, without the closing backslash.
        const std::string shown =
            database.gedcomFile.empty() ? dataDirectory : dataDirectory.substr(0, dataDirectory.size() - 1);
        std::string kinNotice;
        BatchResult result = runOnDatabase(options, services, database, shown, context, wall, kinNotice);
        if (!kinNotice.empty()) result.notice = kinNotice + (result.notice.empty() ? "" : "; ") + result.notice;
        if (!database.notice.empty())
            result.notice = database.notice + (result.notice.empty() ? "" : "; ") + result.notice;
        return result;
    } catch (const KeyAwaited&) {
        return failed(exit_status::DataProblem, "the run waited for a key, which a batch run cannot give");
    }
}

}  // namespace talverine::batch
