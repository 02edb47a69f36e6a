#include "gather/execution.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "gather/qualify.hpp"
#include "gather/traversal.hpp"
#include "paf/records.hpp"
#include "run/event_record.hpp"
#include "run/work_files.hpp"
#include "search/identify.hpp"
#include "ui/furniture.hpp"

namespace talverine::gather {

namespace {

constexpr std::string_view kIndividualsFile = "INDIV2.DAT";
constexpr std::string_view kMarriagesFile = "MARR2.DAT";

// The most records a 16-bit record number can name.
constexpr std::int32_t kHighestAddressable = 32767;

run::RunStop headerProblem(const run::Run& run, paf::HeaderStatus status, std::string_view fileName) {
    const std::string name(fileName);
    std::string problem;
    switch (status) {
        case paf::HeaderStatus::Missing:
            problem = "The data directory does not contain " + name + ".";
            break;
        case paf::HeaderStatus::Unreadable:
        case paf::HeaderStatus::Ok:
            problem = name + " in the data directory cannot be read.";
            break;
        case paf::HeaderStatus::TooShort:
        case paf::HeaderStatus::Damaged:
            problem = name + " in the data directory is damaged: " + std::string(paf::headerDamage(status)) + ".";
            break;
    }
    return run::dataProblem({problem, run.dataDirectory});
}

// A header that claims more records than a record number can name is held
// to what a record number can name; every loop and every link test of the
// run then stays within it.
paf::FileHeader withinAddressableRange(paf::FileHeader header) {
    header.highestNumber = std::min(header.highestNumber, kHighestAddressable);
    return header;
}

paf::FileHeader readHeader(const run::Run& run, std::string_view fileName) {
    const paf::HeaderResult result = paf::readFileHeader(run.platform.disk, run.databaseFile(fileName));
    if (result.status != paf::HeaderStatus::Ok) throw headerProblem(run, result.status, fileName);
    return withinAddressableRange(result.header);
}

// Opens a PAF file for the run and, when the run reads it record by record,
// reads the part that its records can occupy into memory once.
void openDatabaseFile(const run::Run& run, std::string_view fileName, const paf::FileHeader& header,
                      std::size_t recordSize, std::optional<platform::ReadOnlyFile>& channel, bool preload = true) {
    channel = run.platform.disk.openRead(run.databaseFile(fileName));
    if (!channel) throw headerProblem(run, paf::HeaderStatus::Unreadable, fileName);
    if (preload) channel->preload((static_cast<std::uint64_t>(header.highestNumber) + 1) * recordSize);
}

// Whether the stages read individuals one by one. All the marriages of the
// database read none: their lines take the spouses' names from a table
// that one pass over INDIV2.DAT makes.
bool readsIndividuals(const run::RunContext& context) {
    return context.EventKind == run::kBirthdays || context.LivingOnly || context.Scope != run::kWholeDatabase;
}

void openFiles(run::Run& run) {
    run::RunContext& context = run.context;
    openDatabaseFile(run, kIndividualsFile, context.IndivHeader, paf::kIndividualSize, context.IndivFile,
                     readsIndividuals(context));
    openDatabaseFile(run, kMarriagesFile, context.MarrHeader, paf::kMarriageSize, context.MarrFile);
    // An event file of an earlier run keeps what lies past this run's
    // events: nothing beyond them is ever read.
    context.EventFile = run::openWorkFileOrStop(run, run::kEventWorkFile, false);
    // An event file in memory takes room for its largest size at once
    // rather than growing by copies of itself; without the room it grows.
    const paf::FileHeader& header = context.EventKind == run::kBirthdays ? context.IndivHeader : context.MarrHeader;
    context.EventFile->reserve(static_cast<std::size_t>(std::max(header.highestNumber, 0)) * run::kEventRecordSize);
}

void showCountdown(platform::Platform& platform, std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%5d", static_cast<int>(value));
    platform.screen.writeAt(15, 35, text);
    platform.display.presentSoon();
}

// Every record of the file except those in the header's chain of deleted
// records, which is walked first with a countdown of the live records.
void checkWholeDatabase(Gathering& gathering, const paf::FileHeader& header) {
    run::Run& run = gathering.run;
    const run::RunContext& context = run.context;
    platform::Platform& platform = run.platform;
    const bool birthdays = context.EventKind == run::kBirthdays;

    platform.screen.writeAt(15, 10, birthdays ? "Finding individuals......" : "Finding marriages........");
    std::int32_t live = header.highestNumber;
    showCountdown(platform, live);
    // A record met a second time ends the walk: the chain of a damaged file
    // may loop or lead into itself.
    for (paf::RecordNumber deleted = header.firstDeleted;
         isLink(deleted, header) && gathering.marks[static_cast<std::size_t>(deleted)] == kNotSeen;) {
        gathering.marks[static_cast<std::size_t>(deleted)] = kDeletedMark;
        deleted = birthdays ? paf::readIndividual(*context.IndivFile, deleted).surname
                            : paf::readMarriage(*context.MarrFile, deleted).husband;
        showCountdown(platform, --live);
    }

    ui::showStageLabel(platform, context.AlertColors, birthdays ? ui::stage::CheckingIndividuals
                                                       : ui::stage::CheckingMarriages);
    ui::showProgressScale(platform, context.ProgressColors);
    for (paf::RecordNumber number = 1; number <= header.highestNumber; ++number) {
        ui::showProgress(platform, number, header.highestNumber);
        if (gathering.marks[static_cast<std::size_t>(number)] > kDeletedMark) {
            if (birthdays)
                qualifyIndividual(gathering, number);
            else
                qualifyMarriage(gathering, number);
        }
        if (gathering.events.failed()) break;
    }
    ui::setColors(platform.screen, context.NormalColors);
}

// The ancestors or the descendants of a starting individual that the user
// chooses; the run stops, cancelled, when the user went back to the main
// menu instead.
void walkFamily(Gathering& gathering) {
    run::Run& run = gathering.run;
    const run::RunContext& context = run.context;
    platform::Platform& platform = run.platform;
    paf::IndividualRecord lastRead;
    const paf::RecordNumber start =
        run.startingIndividual > 0 ? run.startingIndividual : search::identifyStartingIndividual(run, lastRead);
    if (start < 1) throw run::RunStop{run::StopKind::Cancelled};

    const bool ancestors = context.Scope == run::kAncestorsOnly;
    ui::setColors(platform.screen, context.NormalColors);
    platform.screen.clear();
    ui::drawHeader(platform, run.shownDirectory, context);
    platform.screen.writeAt(15, 10, ancestors ? "Finding ancestors......" : "Finding descendants......");
    platform.display.presentSoon();
    if (context.EventKind == run::kBirthdays)
        (ancestors ? ancestorBirthdays : descendantBirthdays)(gathering, start);
    else
        (ancestors ? ancestorMarriages : descendantMarriages)(gathering, start);
}

// The candidates of the run's scope, each marked and qualified.
void findCandidates(Gathering& gathering, const paf::FileHeader& header) {
    const std::int16_t scope = gathering.run.context.Scope;
    if (scope == run::kAncestorsOnly || scope == run::kDescendantsOnly) {
        walkFamily(gathering);
    } else {
        checkWholeDatabase(gathering, header);
    }
}

}  // namespace

std::string eventTitle(const run::RunContext& context) {
    return eventTitle(context.EventKind, context.LivingOnly != run::kFalse);
}

std::string eventTitle(std::int16_t eventKind, bool livingOnly) {
    if (eventKind == run::kBirthdays) return livingOnly ? "Living birthdays" : "All birthdays";
    return livingOnly ? "Living marriages" : "All marriages";
}

run::GatheredEvents runExecution(run::Run& run) {
    run::RunContext& context = run.context;
    platform::Platform& platform = run.platform;
    context.IndivHeader = readHeader(run, kIndividualsFile);
    context.MarrHeader = readHeader(run, kMarriagesFile);
    const paf::FileHeader& header = context.EventKind == run::kBirthdays ? context.IndivHeader : context.MarrHeader;
    openFiles(run);

    Gathering gathering(run, *context.EventFile, header.highestNumber);
    ui::setColors(platform.screen, context.NormalColors);
    platform.screen.clear();
    ui::drawHeader(platform, run.shownDirectory, context);
    // A GEDCOM file's converted tree is read-only by design: nothing to
    // tell.
    const bool convertedTree = run.shownDirectory != run.dataDirectory;
    if (run.workDirectory != run.dataDirectory && !convertedTree)
        platform.screen.writeAt(3, 1, "The data directory cannot be written to: work files go to " + run.workDirectory);

    findCandidates(gathering, header);
    // A record that could not be read came as zeros: what was gathered
    // from it is wrong.
    const bool individualsFailed = context.IndivFile->failed();
    if (individualsFailed || context.MarrFile->failed())
        throw headerProblem(run, paf::HeaderStatus::Unreadable, individualsFailed ? kIndividualsFile : kMarriagesFile);
    if (!gathering.events.flush()) throw run::workFileStop(run, run::kEventWorkFile, run::WorkFileProblem::CannotWrite);
    if (gathering.eventCount < 1) throw run::RunStop{run::StopKind::NoEvents};
    return {gathering.eventCount, run.deathDates ? std::string(kDeathsTitle) : eventTitle(context)};
}

}  // namespace talverine::gather
