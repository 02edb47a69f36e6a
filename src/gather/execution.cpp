#include "gather/execution.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "run/event_record.hpp"
#include "gather/qualify.hpp"
#include "gather/traversal.hpp"
#include "paf/records.hpp"
#include "search/identify.hpp"
#include "ui/furniture.hpp"

namespace talverine::gather {

namespace {

constexpr std::string_view kIndividualsFile = "INDIV2.DAT";
constexpr std::string_view kMarriagesFile = "MARR2.DAT";

// The most records a 16-bit record number can name.
constexpr std::int32_t kHighestAddressable = 32767;

void showHeaderProblem(run::Run& run, paf::HeaderStatus status, std::string_view fileName) {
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
    ui::showProblem(run.platform, run.context, {problem, run.dataDirectory});
}

// A header that claims more records than a record number can name is held
// to what a record number can name; every loop and every link test of the
// run then stays within it.
paf::FileHeader withinAddressableRange(paf::FileHeader header) {
    header.highestNumber = std::min(header.highestNumber, kHighestAddressable);
    return header;
}

bool readHeader(run::Run& run, std::string_view fileName, paf::FileHeader& header) {
    const paf::HeaderResult result = paf::readFileHeader(run.platform.disk, run.databaseFile(fileName));
    if (result.status != paf::HeaderStatus::Ok) {
        showHeaderProblem(run, result.status, fileName);
        return false;
    }
    header = withinAddressableRange(result.header);
    return true;
}

// Opens a PAF file for the run and, when the run reads it record by record,
// reads the part that its records can occupy into memory once.
bool openDatabaseFile(run::Run& run, std::string_view fileName, const paf::FileHeader& header,
                      std::size_t recordSize, std::optional<platform::ReadOnlyFile>& channel, bool preload = true) {
    channel = run.platform.disk.openRead(run.databaseFile(fileName));
    if (!channel) {
        showHeaderProblem(run, paf::HeaderStatus::Unreadable, fileName);
        return false;
    }
    if (preload) channel->preload((static_cast<std::uint64_t>(header.highestNumber) + 1) * recordSize);
    return true;
}

// Whether the stages read individuals one by one. All the marriages of the
// database read none: their lines take the spouses' names from a table
// that one pass over INDIV2.DAT makes.
bool readsIndividuals(const run::RunContext& context) {
    return context.EventKind == run::kBirthdays || context.LivingOnly || context.Scope != run::kWholeDatabase;
}

bool openFiles(run::Run& run) {
    run::RunContext& context = run.context;
    if (!openDatabaseFile(run, kIndividualsFile, context.IndivHeader, paf::kIndividualSize, context.IndivFile,
                          readsIndividuals(context)) ||
        !openDatabaseFile(run, kMarriagesFile, context.MarrHeader, paf::kMarriageSize, context.MarrFile))
        return false;
    // An event file of an earlier run keeps what lies past this run's
    // events: nothing beyond them is ever read.
    context.EventFile = openWorkFile(run, run::kEventWorkFile, false);
    if (!context.EventFile) return false;
    // An event file in memory takes room for its largest size at once
    // rather than growing by copies of itself; without the room it grows.
    const paf::FileHeader& header = context.EventKind == run::kBirthdays ? context.IndivHeader : context.MarrHeader;
    context.EventFile->reserve(static_cast<std::size_t>(std::max(header.highestNumber, 0)) * run::kEventRecordSize);
    return true;
}

std::string eventTitle(const run::RunContext& context) {
    if (context.EventKind == run::kBirthdays) return context.LivingOnly ? "Living birthdays" : "All birthdays";
    return context.LivingOnly ? "Living marriages" : "All marriages";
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

    ui::showStageLabel(platform, context, birthdays ? ui::stage::CheckingIndividuals
                                                       : ui::stage::CheckingMarriages);
    ui::showProgressScale(platform, context);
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
// chooses; false when the user went back to the main menu instead.
bool walkFamily(Gathering& gathering) {
    run::Run& run = gathering.run;
    const run::RunContext& context = run.context;
    platform::Platform& platform = run.platform;
    paf::IndividualRecord lastRead;
    const paf::RecordNumber start =
        run.startingIndividual > 0 ? run.startingIndividual : search::identifyStartingIndividual(run, lastRead);
    if (start < 1) return false;

    const bool ancestors = context.Scope == run::kAncestorsOnly;
    ui::setColors(platform.screen, context.NormalColors);
    platform.screen.clear();
    ui::drawHeader(platform, run.dataDirectory, context);
    platform.screen.writeAt(15, 10, ancestors ? "Finding ancestors......" : "Finding descendants......");
    platform.display.presentSoon();
    if (context.EventKind == run::kBirthdays)
        (ancestors ? ancestorBirthdays : descendantBirthdays)(gathering, start);
    else
        (ancestors ? ancestorMarriages : descendantMarriages)(gathering, start);
    return true;
}

// The candidates of the run's scope, each marked and qualified; false when
// no starting individual was chosen for a walk over the family links.
bool findCandidates(Gathering& gathering, const paf::FileHeader& header) {
    const std::int16_t scope = gathering.run.context.Scope;
    if (scope == run::kAncestorsOnly || scope == run::kDescendantsOnly) return walkFamily(gathering);
    checkWholeDatabase(gathering, header);
    return true;
}

std::string workPlace(const run::Run& run) {
    return run.workDirectory == run.dataDirectory ? "the data directory" : "the work folder";
}

}  // namespace

std::optional<platform::File> openWorkFile(run::Run& run, std::string_view fileName, bool empty) {
    platform::WorkFileResult opened = run.openWorkFile(fileName, empty);
    if (opened.file) return std::move(opened.file);
    if (opened.occupant.empty()) {
        showWorkFileProblem(run, fileName, WorkFileProblem::CannotCreate);
    } else {
        ui::showProblem(run.platform, run.context,
                        {std::string(fileName) + " in " + workPlace(run) + " is " + opened.occupant +
                             ", not a work file.",
                         run.workDirectory, "Move it out of the way, then run again."});
    }
    return std::nullopt;
}

void showWorkFileProblem(run::Run& run, std::string_view fileName, WorkFileProblem problem) {
    const std::string name(fileName);
    const std::string place = workPlace(run);
    std::string what;
    std::string_view advice;
    switch (problem) {
        case WorkFileProblem::CannotCreate:
            what = "The work file " + name + " cannot be created in " + place;
            advice = "Check that the directory can be written to.";
            break;
        case WorkFileProblem::CannotWrite:
            what = "The work file " + name + " could not be written in " + place;
            advice = "The disk may be full.";
            break;
        case WorkFileProblem::CannotRead:
            what = "The work file " + name + " could not be read back from " + place;
            advice = "The disk may be failing.";
            break;
    }
    ui::showProblem(run.platform, run.context, {what, run.workDirectory, advice});
}

run::StageEnd runExecution(run::Run& run) {
    run::RunContext& context = run.context;
    platform::Platform& platform = run.platform;
    if (!readHeader(run, kIndividualsFile, context.IndivHeader) || !readHeader(run, kMarriagesFile, context.MarrHeader))
        return run::StageEnd::BackToMenu;
    const paf::FileHeader& header = context.EventKind == run::kBirthdays ? context.IndivHeader : context.MarrHeader;
    if (!openFiles(run)) return run::StageEnd::BackToMenu;

    Gathering gathering(run, *context.EventFile, header.highestNumber);
    run.eventCount = 0;
    ui::setColors(platform.screen, context.NormalColors);
    platform.screen.clear();
    ui::drawHeader(platform, run.dataDirectory, context);
    if (run.workDirectory != run.dataDirectory)
        platform.screen.writeAt(3, 1, "The data directory cannot be written to: work files go to " + run.workDirectory);
    run.eventTitle = eventTitle(context);

    if (!findCandidates(gathering, header)) return run::StageEnd::BackToMenu;
    // A record that could not be read came as zeros: what was gathered
    // from it is wrong.
    const bool individualsFailed = context.IndivFile->failed();
    if (individualsFailed || context.MarrFile->failed()) {
        showHeaderProblem(run, paf::HeaderStatus::Unreadable, individualsFailed ? kIndividualsFile : kMarriagesFile);
        return run::StageEnd::BackToMenu;
    }
    if (!gathering.events.flush()) {
        showWorkFileProblem(run, run::kEventWorkFile, WorkFileProblem::CannotWrite);
        return run::StageEnd::BackToMenu;
    }
    if (run.eventCount < 1) {
        platform.screen.writeAt(18, 20, "No events found.  Hit any key to continue.");
        ui::getKey(platform);
        return run::StageEnd::BackToMenu;
    }
    return run::StageEnd::Continue;
}

}  // namespace talverine::gather
