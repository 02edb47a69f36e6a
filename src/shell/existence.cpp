#include "shell/existence.hpp"

#include <algorithm>

#include "platform/ascii.hpp"

namespace talverine::shell {

namespace {

std::string withoutTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1);
    return path;
}

Boolean driveRootExists(const platform::Disk& disk, int drive) {
    return disk.freeSpace(drive) ? kTrue : kFalse;
}

Boolean dirExists(const platform::Disk& disk, const std::string& path) {
    if (path.empty()) return kFalse;
    if (path == "\\") return driveRootExists(disk, 0);
    if (path.size() == 3 && path[1] == ':') {
        // Only the letter counts; the third character is the backslash the
        // validation appends.
        const char letter = platform::upperCased(path[0]);
        if (letter >= 'A' && letter <= 'Z') return driveRootExists(disk, letter - 'A' + 1);
        return kFalse;
    }
    using namespace platform::attribute;
    const auto found = disk.search(withoutTrailingBackslash(path), Hidden | System | Directory);
    if (found.status != platform::SearchStatus::Found) return kFalse;
    const bool folder = std::any_of(found.entries.begin(), found.entries.end(),
                                    [](const platform::FoundEntry& e) { return (e.attributes & Directory) != 0; });
    return folder ? kTrue : kFalse;
}

Boolean fileExists(const platform::Disk& disk, const std::string& path) {
    if (path.empty()) return kFalse;
    using namespace platform::attribute;
    const auto found = disk.search(withoutTrailingBackslash(path), Hidden | System);
    return found.status == platform::SearchStatus::Found && !found.entries.empty() ? kTrue : kFalse;
}

}  // namespace

// A failure of any kind inside a test is an answer of false, as a failing
// drive is on the PC: the caller's message then tells the user.
Boolean DirExists(const platform::Disk& disk, const std::string& path) noexcept {
    try {
        return dirExists(disk, path);
    } catch (...) {
        return kFalse;
    }
}

Boolean FileExists(const platform::Disk& disk, const std::string& path) noexcept {
    try {
        return fileExists(disk, path);
    } catch (...) {
        return kFalse;
    }
}

}  // namespace talverine::shell
