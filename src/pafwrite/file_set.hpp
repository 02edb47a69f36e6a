#pragma once
// Replaces a set of files in one folder all or nothing: each is written
// under a temporary name and flushed to the disk, and only when all of them
// are there are they renamed over their final names.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace talverine::pafwrite {

struct PendingFile {
    std::string name;   // final name within the folder
    std::string bytes;
};

// Creates the folder when it is missing. Returns a plain sentence on
// failure, after removing every temporary; empty on success. A file whose
// name exists in the folder in another letter case replaces that entry.
std::string replaceFiles(const std::filesystem::path& folder, std::span<const PendingFile> files);

// Replaces one file, or makes it, all or nothing in the same way; the
// folder must exist, and the name is taken exactly as given.
std::string replaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace talverine::pafwrite
