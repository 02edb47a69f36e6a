#pragma once
// What the stages of one run share, from "Execution" to the Run Again menu:
// the services, the options, the data directory and the store, and where
// the run keeps its work files. Each stage hands the next what it made as
// a value (run/events.hpp); nothing of it is left here.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paf/person_table.hpp"
#include "platform/platform.hpp"
#include "run/run_context.hpp"
#include "store/record_store.hpp"

namespace talverine::run {

// The files of the database, in the data directory.
inline constexpr std::array<std::string_view, 3> kDatabaseFiles = {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"};

// The run's own files, kept in its work directory.
inline constexpr std::string_view kEventWorkFile = "TEMP.FIL";
inline constexpr std::string_view kSortedEventFile = "TEMP.DAT";
inline constexpr std::string_view kIndexFileName = "TV.IDX";
inline constexpr std::array<std::string_view, 3> kWorkFiles = {kEventWorkFile, kSortedEventFile, kIndexFileName};

struct Run {
    Run(platform::Platform& services, RunContext& options, const std::string& directory, store::RecordStore& records,
        const std::string& reportFile, bool& reportDeclined, bool& editorClear)
        : platform(services), context(options), dataDirectory(directory), store(records), outputFile(reportFile),
          outputDeclined(reportDeclined), pendingClear(editorClear), workDirectory(directory),
          shownDirectory(directory) {}

    platform::Platform& platform;
    RunContext& context;
    const std::string& dataDirectory;
    store::RecordStore& store;
    const std::string& outputFile;
    // The user declined to overwrite OutputFile at the file-name prompt;
    // the file is not written until a later question is answered Yes.
    bool& outputDeclined;
    // The field editor's pending clear (Ctrl+Q): it belongs to the editor
    // for the whole session, so the next character typed carries it out or
    // drops it, in whichever Individual Search that is.
    bool& pendingClear;

    // The report is written as UTF-8 text: names in Unicode, lines ended by
    // LF alone. The batch run's UTF-8 forms ask for it; the menus always
    // write PC text.
    bool unicodeText = false;

    // Where TEMP.FIL, TEMP.DAT and TV.IDX go: the data directory, unless it
    // cannot hold them; then a private folder of this run.
    std::string workDirectory;
    // The data directory as the header shows it: the GEDCOM file the
    // database was converted from, when it was.
    std::string shownDirectory;
    // The person an ancestor or descendant run starts from when it is known
    // before the run; 0: the run asks for one.
    paf::RecordNumber startingIndividual = 0;
    // TEMP.FIL, TEMP.DAT and TV.IDX are kept in memory, not in the work
    // directory: a batch run's work files are its own, and nobody looks at
    // them.
    bool workFilesInMemory = false;
    // The host folder of the tree cache, where no report may go.
    std::filesystem::path treeCache;
    // The person table of a database converted from a GEDCOM file: the
    // names and identities the forms that are not the PC's take from it.
    const paf::PersonTable* tree = nullptr;
    // A birthday run gathers the days of death instead, of everyone who
    // has one with its month and day: the remembrance days of a batch run.
    bool deathDates = false;

    std::string databaseFile(std::string_view name) const { return dataDirectory + std::string(name); }
    std::string workFile(std::string_view name) const { return workDirectory + std::string(name); }

    // The files that no report or printed output may be written over: the
    // database's, the GEDCOM file it was converted from, and the work files
    // of this run and of the data directory (where another run may be using
    // them).
    std::vector<std::string> filesNotToOverwrite() const;

    // Opens the work file `name` for this run (see Disk::openWorkFile; the
    // database files are never taken for one) and remembers which file it
    // is; with workFilesInMemory, they are made in memory.
    platform::WorkFileResult openWorkFile(std::string_view name, bool empty);
    // Removes the work file `name` when it is still the one this run
    // opened: never what someone put in its place since.
    void removeWorkFile(std::string_view name);

private:
    std::vector<std::pair<std::string, platform::FileIdentity>> ownFiles_;
};

}  // namespace talverine::run
