#include "ui/existence.hpp"

#include <algorithm>

#include "platform/ascii.hpp"

namespace talverine::ui {

namespace {

std::string withoutTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1);
    return path;
}

run::Boolean driveRootExists(const platform::Disk& disk, int drive) {
    return disk.freeSpace(drive) ? run::kTrue : run::kFalse;
}

run::Boolean dirExists(const platform::Disk& disk, const std::string& path) {
    if (path.empty()) return run::kFalse;
    if (path == "\\") return driveRootExists(disk, 0);
    if (path.size() == 3 && path[1] == ':') {
        // Only the letter counts; the third character is the backslash the
        // validation appends.
        const char letter = platform::upperCased(path[0]);
        if (letter >= 'A' && letter <= 'Z') return driveRootExists(disk, letter - 'A' + 1);
        return run::kFalse;
    }
    using namespace platform::attribute;
    const auto found = disk.search(withoutTrailingBackslash(path), Hidden | System | Directory);
    if (found.status != platform::SearchStatus::Found) return run::kFalse;
    const bool folder = std::any_of(found.entries.begin(), found.entries.end(),
                                    [](const platform::FoundEntry& e) { return (e.attributes & Directory) != 0; });
    return folder ? run::kTrue : run::kFalse;
}

run::Boolean fileExists(const platform::Disk& disk, const std::string& path) {
    if (path.empty()) return run::kFalse;
    using namespace platform::attribute;
    const auto found = disk.search(withoutTrailingBackslash(path), Hidden | System);
    return found.status == platform::SearchStatus::Found && !found.entries.empty() ? run::kTrue : run::kFalse;
}

}  // namespace

// A failure of any kind inside a test is an answer of false, as a failing
// drive is on the PC: the caller's message then tells the user.
run::Boolean DirExists(const platform::Disk& disk, const std::string& path) noexcept {
    try {
        return dirExists(disk, path);
    } catch (...) {
        return run::kFalse;
    }
}

run::Boolean FileExists(const platform::Disk& disk, const std::string& path) noexcept {
    try {
        return fileExists(disk, path);
    } catch (...) {
        return run::kFalse;
    }
}

}  // namespace talverine::ui
