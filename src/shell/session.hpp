#pragma once
// What the program holds from start-up to the end.

#include <filesystem>
#include <string>

#include "platform/platform.hpp"
#include "run/run_context.hpp"
#include "store/record_store.hpp"
#include "treecache/tree_cache.hpp"
#include "ui/menu.hpp"

namespace talverine::shell {

struct Session {
    Session(platform::Platform& services, const treecache::TreeCache& treeCache);

    platform::Platform& platform;
    run::RunContext context;
    ui::MenuTables menus;
    // As the header shows it; a GEDCOM file's path when one was chosen.
    std::string dataDirectory;
    // Where the PAF files are: the data directory, or the converted GEDCOM
    // file in the tree cache, which the run treats as read-only media.
    std::string databaseDirectory;
    std::filesystem::path gedcomFile;  // the host file, when the data directory names one
    treecache::TreeCache trees;
    // Keeps the GEDCOM file's converted tree in place until the next
    // Execution opens the file again.
    treecache::EntryHold treeHold;
    std::string outputFile = "TOLM.DAT";
    // The user said No to overwriting OutputFile and has chosen no other
    // file since: the file is not written without a Yes.
    bool outputDeclined = false;
    // The field editor's pending clear, kept from one Individual Search to
    // the next.
    bool pendingClear = false;
    store::RecordStore store;
};

}  // namespace talverine::shell
