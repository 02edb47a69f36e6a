/*
 * Tells whether a report's path would clash with the program's own files, trying the tree cache
 * first and then the reserved names in the data folder.
 */
#include "run/output_name.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "platform/ascii.hpp"
#include "run/run.hpp"

namespace talverine::run {

namespace fs = std::filesystem;

namespace {

bool sameFolder(const fs::path& a, const fs::path& b) {
    // Device and inode tell folders apart, so links and other spellings match; a folder that stat
    // cannot read matches nothing.
    struct stat x {}, y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool isWithin(const fs::path& path, const fs::path& folder) {
    // Compares whole path parts: "/a/cache2" is not within "/a/cache", but "/a/cache" itself is.
    const auto [folderEnd, pathAt] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folderEnd == folder.end();
}

bool isReservedName(const fs::path& name) {
    const std::string upper = platform::upperCased(name.string());
    const auto named = [&](std::string_view file) { return upper == file; };
    return std::any_of(kDatabaseFiles.begin(), kDatabaseFiles.end(), named) ||
           std::any_of(kWorkFiles.begin(), kWorkFiles.end(), named);
}

}  // namespace

OutputClash outputClash(const fs::path& target, const fs::path& dataFolder, const fs::path& treeCache) {
    std::error_code error;
    if (!treeCache.empty()) {
        // Resolves links and ".." as far as the path exists, since the report may not be there
        // yet.
        const fs::path where = fs::weakly_canonical(fs::absolute(target, error), error);
        const fs::path cache = fs::weakly_canonical(treeCache, error);
        if (!where.empty() && !cache.empty() && isWithin(where, cache)) return OutputClash::InsideTreeCache;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!dataFolder.empty() && isReservedName(target.filename()) && sameFolder(folder, dataFolder))
        return OutputClash::DatabaseName;
    return OutputClash::None;
}

}  // namespace talverine::run
