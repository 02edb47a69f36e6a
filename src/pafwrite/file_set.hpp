#pragma once
// Replaces a set of files in one folder all or nothing: each is written
// under a temporary name and flushed to the disk, and only when all of them
// are there are they renamed over their final names.

#include <filesystem>
#include <span>
#include <string>

namespace talverine::pafwrite {

struct PendingFile {
    std::string name;   // final name within the folder
    std::string bytes;
};

// Creates the folder when it is missing. Returns a plain sentence on
// failure, after removing every temporary; empty on success. A file whose
// name exists in the folder in another letter case replaces that entry.
std::string replaceFiles(const std::filesystem::path& folder, std::span<const PendingFile> files);

}  // namespace talverine::pafwrite
