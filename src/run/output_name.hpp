#pragma once
// Names a report may not take: those of the database's files and the work
// files in the data directory, however their letters are cased (the
// database is looked up without regard to case, so a report named
// INDIV2.DAT beside indiv2.dat would be read as the database), and any name
// inside the tree cache, whose folders are the program's alone.

#include <filesystem>

namespace talverine::run {

enum class OutputClash {
    None,
    DatabaseName,     // a PAF file's or a work file's name in the data directory
    InsideTreeCache,
};

// `target` is the host path of the output, `dataFolder` the data
// directory's host folder (empty when there is none), `treeCache` the
// tree cache's folder (empty when unknown). Decided from the names alone,
// before any file is made.
OutputClash outputClash(const std::filesystem::path& target, const std::filesystem::path& dataFolder,
                        const std::filesystem::path& treeCache);

}  // namespace talverine::run
