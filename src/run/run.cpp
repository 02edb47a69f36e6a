/*
 * Keeps track of the files a run must not harm and those it may remove: it lists the files an
 * output must not replace, opens work files, and removes a work file by the identity recorded when
 * it was opened.
 */
#include "run/run.hpp"

#include <algorithm>


namespace talverine::run {

std::vector<std::string> Run::filesNotToOverwrite() const {
    std::vector<std::string> files;
    for (std::string_view file : kDatabaseFiles) files.push_back(databaseFile(file));
    for (std::string_view file : kWorkFiles) {
        files.push_back(workFile(file));
        // With a separate work directory, the same names beside the database are listed as well.
        if (workDirectory != dataDirectory) files.push_back(databaseFile(file));
    }
    // The GEDCOM file the database was converted from.
    if (shownDirectory != dataDirectory) files.push_back(shownDirectory);
    return files;
}

platform::WorkFileResult Run::openWorkFile(std::string_view name, bool empty) {
    if (workFilesInMemory) {
        platform::WorkFileResult made;
        made.file = platform::File::inMemory();
        return made;
    }
    const platform::Disk& disk = platform.disk;
    std::vector<platform::FileIdentity> database;
    for (std::string_view file : kDatabaseFiles)
        if (const auto identity = disk.identityOf(databaseFile(file))) database.push_back(*identity);
    platform::WorkFileResult opened = disk.openWorkFile(workFile(name), empty, database);
    if (opened.file) {
        // Opening a name again replaces its entry, so each name has one identity, the latest.
        std::erase_if(ownFiles_, [&](const auto& own) { return own.first == name; });
        ownFiles_.emplace_back(std::string(name), opened.identity);
    }
    return opened;
}

void Run::removeWorkFile(std::string_view name) {
    const auto own =
        std::find_if(ownFiles_.begin(), ownFiles_.end(), [&](const auto& file) { return file.first == name; });
    // A name without an entry, such as a work file held in memory, leaves the disk alone.
    if (own == ownFiles_.end()) return;
    platform.disk.removeIfSame(workFile(name), own->second);
    ownFiles_.erase(own);
}

}  // namespace talverine::run
