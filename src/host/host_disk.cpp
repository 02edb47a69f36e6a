#include "host/host_disk.hpp"

#include "platform/cp437.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <span>
#include <utility>

namespace talverine::platform {

namespace fs = std::filesystem;

namespace {

constexpr char kCurrentDrive = 'C';

// Where temporary folders go when $TMPDIR is unset or of no use.
constexpr const char* kSystemTemporaryBase = "/tmp";

std::optional<std::size_t> driveIndex(char letter) {
    const auto c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(letter)));
    if (c < 'A' || c > 'Z') return std::nullopt;
    return static_cast<std::size_t>(c - 'A');
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The host spelling (UTF-8) of a name the program gives in the PC
// character set, or nothing when the host cannot spell it: a NUL, or more
// bytes than a host file name holds (a PC character takes up to three).
std::optional<std::string> hostName(std::string_view programName) {
    if (programName.find('\0') != std::string_view::npos) return std::nullopt;
    std::string spelled = toUtf8(programName);
    if (spelled.size() > NAME_MAX) return std::nullopt;
    return spelled;
}

// The PC character set spelling of a host name, or nothing for a name the
// program could not type; such entries stay out of the program's sight
// rather than being taken for some other name.
std::optional<std::string> programName(std::string_view host) { return fromUtf8(host); }

// Letters compared as DOS compares file names: a-z with A-Z, and the
// accented letters of the PC character set that have a capital form.
unsigned char foldCase(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    switch (c) {
        case 0x81: return 0x9A;  // u umlaut
        case 0x82: return 0x90;  // e acute
        case 0x84: return 0x8E;  // a umlaut
        case 0x86: return 0x8F;  // a ring
        case 0x87: return 0x80;  // c cedilla
        case 0x91: return 0x92;  // ae
        case 0x94: return 0x99;  // o umlaut
        case 0xA4: return 0xA5;  // n tilde
        default: return c;
    }
}

bool sameLetter(char a, char b) {
    return foldCase(static_cast<unsigned char>(a)) == foldCase(static_cast<unsigned char>(b));
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameLetter);
}

// '*' takes any run of characters, '?' exactly one.
bool matchGlob(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0;
    std::size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameLetter(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// A name as a DOS directory entry holds it: 8 characters of name and 3 of
// extension, each padded with blanks.
using ShortName = std::array<char, 11>;

// Fills one field of a short name from part of a name or pattern. In a
// pattern, '*' fills the rest of the field with '?' and whatever follows it
// in the field is ignored. False when the part does not fit.
bool fillField(std::string_view part, std::span<char> field, bool isPattern) {
    std::fill(field.begin(), field.end(), ' ');
    std::size_t at = 0;
    for (const char c : part) {
        if (isPattern && c == '*') {
            std::fill(field.begin() + static_cast<std::ptrdiff_t>(at), field.end(), '?');
            return true;
        }
        if (at == field.size()) return false;
        field[at++] = c;
    }
    return true;
}

// The short form of a name or pattern, or nothing when it has no 8.3 form:
// more than one dot, a field too long, or (for a name) an empty name field
// or a blank or wild card that no DOS name holds.
std::optional<ShortName> shortForm(std::string_view text, bool isPattern) {
    if (!isPattern && text.find_first_of(" *?") != std::string_view::npos) return std::nullopt;
    const auto dot = text.find('.');
    const std::string_view base = text.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (ext.find('.') != std::string_view::npos || (!isPattern && base.empty())) return std::nullopt;
    ShortName form{};
    if (!fillField(base, std::span(form).first(8), isPattern) || !fillField(ext, std::span(form).last(3), isPattern))
        return std::nullopt;
    return form;
}

// The last component of a search. Names that have an 8.3 form are matched
// as DOS matches them, field by field: '?' also takes the padding blanks,
// so "A?.TXT" finds A.TXT and AB.TXT, "*" finds only names without an
// extension and "*.*" every name. Longer host names, and patterns that
// have no 8.3 form, are matched as a whole: a pattern without a dot against
// the whole name, one with a dot against name and extension apart, each
// split at its last dot.
class SearchPattern {
public:
    explicit SearchPattern(std::string_view text) : text_(text), short_(shortForm(text, true)) {}

    bool matches(std::string_view name) const {
        if (short_) {
            if (const auto form = shortForm(name, false)) {
                return std::equal(short_->begin(), short_->end(), form->begin(),
                                  [](char p, char n) { return p == '?' || sameLetter(p, n); });
            }
        }
        const auto patternDot = text_.rfind('.');
        if (patternDot == std::string_view::npos) return matchGlob(text_, name);
        const auto nameDot = name.rfind('.');
        const std::string_view base = nameDot == std::string_view::npos ? name : name.substr(0, nameDot);
        const std::string_view ext = nameDot == std::string_view::npos ? std::string_view{} : name.substr(nameDot + 1);
        return matchGlob(text_.substr(0, patternDot), base) && matchGlob(text_.substr(patternDot + 1), ext);
    }

private:
    std::string_view text_;
    std::optional<ShortName> short_;
};

bool hasWildCard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool isDirectory(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writable(int folderFd, const char* name) { return ::faccessat(folderFd, name, W_OK, AT_EACCESS) == 0; }

// An open folder being read entry by entry; closed when it goes.
class FolderReader {
public:
    explicit FolderReader(const fs::path& folder)
        : dir_(::opendir(folder.c_str())), error_(dir_ == nullptr ? errno : 0) {}
    ~FolderReader() {
        if (dir_ != nullptr) ::closedir(dir_);
    }
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    bool isOpen() const { return dir_ != nullptr; }
    int error() const { return error_; }
    int fd() const { return ::dirfd(dir_); }

    // The next name other than "." and "..", or nothing at the end.
    const char* next() {
        while (const dirent* entry = ::readdir(dir_)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") return entry->d_name;
        }
        return nullptr;
    }

private:
    DIR* dir_;
    int error_;
};

enum class Outcome { Found, Missing, NotFolder, Denied };

struct Lookup {
    Outcome outcome = Outcome::Missing;
    fs::path path;
    bool directory = false;
};

// The entry of folder that the program's name stands for: the exact
// spelling first, else the first, in host byte order, of those that differ
// only in case.
Lookup lookUp(const fs::path& folder, std::string_view name) {
    struct stat info {};
    if (const auto exact = hostName(name)) {
        const fs::path path = folder / *exact;
        if (::stat(path.c_str(), &info) == 0) return {Outcome::Found, path, S_ISDIR(info.st_mode)};
        if (errno == ENOTDIR) return {Outcome::NotFolder, {}, false};
        if (errno == EACCES) return {Outcome::Denied, {}, false};
    }
    FolderReader reader(folder);
    if (!reader.isOpen()) {
        if (reader.error() == EACCES) return {Outcome::Denied, {}, false};
        if (reader.error() == ENOTDIR) return {Outcome::NotFolder, {}, false};
        return {Outcome::Missing, {}, false};
    }
    std::vector<std::string> candidates;
    while (const char* entry = reader.next()) {
        const auto spelled = programName(entry);
        if (spelled && sameName(*spelled, name)) candidates.emplace_back(entry);
    }
    std::sort(candidates.begin(), candidates.end());
    for (const auto& candidate : candidates)
        if (::fstatat(reader.fd(), candidate.c_str(), &info, 0) == 0)
            return {Outcome::Found, folder / candidate, S_ISDIR(info.st_mode)};
    return {Outcome::Missing, {}, false};
}

// A DOS path taken apart: its drive, where it starts, and its components.
struct DosPath {
    char drive = kCurrentDrive;
    bool explicitDrive = false;
    bool fromRoot = false;
    bool trailingSeparator = false;
    // Ends in "/", as a host path naming a folder does ("/home/me/paf/").
    bool trailingSlash = false;
    std::vector<std::string_view> components;
};

DosPath parse(std::string_view text) {
    DosPath path;
    if (text.size() >= 2 && text[1] == ':' && driveIndex(text[0])) {
        path.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        path.explicitDrive = true;
        text.remove_prefix(2);
    }
    path.fromRoot = !text.empty() && isSeparator(text.front());
    path.trailingSeparator = !text.empty() && isSeparator(text.back());
    path.trailingSlash = !text.empty() && text.back() == '/';
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        // Doubled separators are taken as one.
        if (end > start) path.components.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

fs::path normalised(const fs::path& path) {
    std::error_code ignored;
    fs::path absolute = fs::absolute(path, ignored);
    if (absolute.empty()) absolute = path;
    fs::path result = fs::weakly_canonical(absolute, ignored);
    if (result.empty()) result = absolute.lexically_normal();
    // "/home/me/" and "/home/me" are one folder.
    if (!result.has_filename() && result.has_relative_path()) result = result.parent_path();
    return result;
}

// The number of components by which folder lies below root, or nothing
// when it is not under root.
std::optional<std::size_t> depthBelow(const fs::path& root, const fs::path& folder) {
    auto r = root.begin();
    auto f = folder.begin();
    for (; r != root.end(); ++r, ++f)
        if (f == folder.end() || *r != *f) return std::nullopt;
    std::size_t depth = 0;
    for (; f != folder.end(); ++f)
        if (!f->empty()) ++depth;
    return depth;
}

// A folder reached on a drive, and how far it lies below the drive's root:
// ".." never climbs above it.
struct Place {
    Outcome outcome = Outcome::Missing;
    fs::path folder;
    std::size_t depth = 0;
};

}  // namespace

DriveMap::DriveMap() { roots_[kCurrentDrive - 'A'] = fs::path("/"); }

DriveMap DriveMap::fromSetting(std::string_view setting) {
    DriveMap drives;
    while (!setting.empty()) {
        const auto end = setting.find(';');
        std::string_view entry = setting.substr(0, end);
        setting = end == std::string_view::npos ? std::string_view{} : setting.substr(end + 1);
        while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
        if (entry.size() < 3 || entry[1] != '=' || !driveIndex(entry[0])) continue;
        drives.map(entry[0], fs::path(entry.substr(2)));
    }
    return drives;
}

void DriveMap::map(char letter, fs::path hostFolder) {
    if (const auto index = driveIndex(letter)) roots_[*index] = std::move(hostFolder);
}

void DriveMap::unmap(char letter) {
    if (const auto index = driveIndex(letter)) roots_[*index].reset();
}

std::optional<fs::path> DriveMap::root(char letter) const {
    if (const auto index = driveIndex(letter)) return roots_[*index];
    return std::nullopt;
}

fs::path HostDisk::defaultTemporaryBase() {
    std::error_code unset;
    fs::path base = fs::temp_directory_path(unset);
    return unset ? fs::path(kSystemTemporaryBase) : base;
}

HostDisk::HostDisk(DriveMap drives, fs::path workingFolder, fs::path temporaryBase)
    : drives_(std::move(drives)), workingFolder_(normalised(workingFolder)),
      temporaryBase_(std::move(temporaryBase)) {
    // Drive roots are made absolute and canonical once, not at every path
    // the program names.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (const auto root = drives_.root(letter)) drives_.map(letter, normalised(*root));
}

namespace {

// Where a DOS path starts: the root of its drive when it begins with a
// separator; otherwise the working folder when that lies on the drive (a
// path without a drive letter is always taken from the working folder),
// else the drive's root. The folder is not looked at yet.
Place startingPlace(const DosPath& path, const DriveMap& drives, const fs::path& workingFolder) {
    const auto mapped = drives.root(path.drive);
    if (!mapped) return {};
    const fs::path& root = *mapped;
    if (!path.fromRoot) {
        if (const auto depth = depthBelow(root, workingFolder)) return {Outcome::Found, workingFolder, *depth};
        // The working folder lies off the drive: it is its own floor.
        if (!path.explicitDrive) return {Outcome::Found, workingFolder, 0};
    }
    return {Outcome::Found, root, 0};
}

Place startOf(const DosPath& path, const DriveMap& drives, const fs::path& workingFolder) {
    Place place = startingPlace(path, drives, workingFolder);
    if (place.outcome == Outcome::Found && !isDirectory(place.folder)) place.outcome = Outcome::Missing;
    return place;
}

// Most paths are spelled as the host spells them: then one look at the
// whole path settles what a walk would find component by component, since
// the walk, too, takes the exact spelling first.
std::optional<fs::path> exactSpelling(const DosPath& path, const DriveMap& drives, const fs::path& workingFolder) {
    const Place start = startingPlace(path, drives, workingFolder);
    if (start.outcome != Outcome::Found) return std::nullopt;
    fs::path host = start.folder;
    for (const auto component : path.components) {
        if (component == "." || component == "..") return std::nullopt;
        const auto spelled = hostName(component);
        if (!spelled) return std::nullopt;
        host /= *spelled;
    }
    struct stat info {};
    if (::stat(host.c_str(), &info) != 0) return std::nullopt;
    if ((path.trailingSeparator || path.components.empty()) && !S_ISDIR(info.st_mode)) return std::nullopt;
    return host;
}

// Goes from place through components, each of which must be a folder.
Place walk(Place place, std::span<const std::string_view> components) {
    for (const auto component : components) {
        if (place.outcome != Outcome::Found) break;
        if (component == ".") continue;
        if (component == "..") {
            if (place.depth > 0) {
                place.folder = place.folder.parent_path();
                --place.depth;
            }
            continue;
        }
        const Lookup found = lookUp(place.folder, component);
        if (found.outcome != Outcome::Found) {
            place.outcome = found.outcome;
        } else if (!found.directory) {
            place.outcome = Outcome::NotFolder;
        } else {
            place.folder = found.path;
            ++place.depth;
        }
    }
    return place;
}

// The folder that holds the last component of path, and that component
// (empty when the path names no entry: "C:\", "C:" or one ending in a
// separator).
std::pair<Place, std::string_view> parentOf(const DosPath& path, const DriveMap& drives,
                                            const fs::path& workingFolder) {
    std::span<const std::string_view> components = path.components;
    std::string_view last;
    if (!path.trailingSeparator && !components.empty()) {
        last = components.back();
        components = components.first(components.size() - 1);
    }
    return {walk(startOf(path, drives, workingFolder), components), last};
}

// The same, from the folder found for the path before, when there is one.
template <class KnownFolder>
std::pair<Place, std::string_view> parentOf(const DosPath& path, const DriveMap& drives, const fs::path& workingFolder,
                                            const KnownFolder* known) {
    if (known == nullptr) return parentOf(path, drives, workingFolder);
    const bool namesEntry = !path.trailingSeparator && !path.components.empty();
    return {Place{Outcome::Found, known->host, known->depth}, namesEntry ? path.components.back() : std::string_view{}};
}

std::uint8_t attributesOf(std::string_view name, const struct stat& info, bool canWrite) {
    // Unix has no system files; the hidden ones are those whose names begin
    // with a dot.
    std::uint8_t attributes = S_ISDIR(info.st_mode) ? attribute::Directory : attribute::Archive;
    if (!name.empty() && name.front() == '.') attributes |= attribute::Hidden;
    if (!canWrite) attributes |= attribute::ReadOnly;
    return attributes;
}

bool admitted(std::uint8_t entry, std::uint8_t wanted) {
    constexpr std::uint8_t special = attribute::Hidden | attribute::System | attribute::Directory;
    return (entry & special & ~wanted) == 0;
}

}  // namespace

namespace {

// The folders a disk keeps in mind; the oldest is forgotten first.
constexpr std::size_t kKnownFolders = 4;

}  // namespace

const HostDisk::KnownFolder* HostDisk::knownFolder(std::string_view dosFolder) const {
    const auto known = std::find_if(knownFolders_.begin(), knownFolders_.end(),
                                    [&](const KnownFolder& folder) { return folder.dosFolder == dosFolder; });
    if (known == knownFolders_.end()) return nullptr;
    // A folder removed or renamed since is looked for afresh.
    if (!isDirectory(known->host)) {
        knownFolders_.erase(known);
        return nullptr;
    }
    return &*known;
}

void HostDisk::rememberFolder(std::string_view dosFolder, const fs::path& host, std::size_t depth) const {
    if (knownFolders_.size() == kKnownFolders) knownFolders_.erase(knownFolders_.begin());
    knownFolders_.push_back({std::string(dosFolder), host, depth});
}

namespace {

// The DOS spelling of the folder that holds the last component of path:
// the text before that component, or all of it when the path names a
// folder.
std::string_view folderText(std::string_view dosPath, const DosPath& path) {
    if (path.trailingSeparator || path.components.empty()) return dosPath;
    return dosPath.substr(0, static_cast<std::size_t>(path.components.back().data() - dosPath.data()));
}

}  // namespace

std::optional<fs::path> HostDisk::resolveExisting(std::string_view dosPath) const {
    if (dosPath.empty()) return std::nullopt;
    const DosPath path = parse(dosPath);
    const std::string_view folder = folderText(dosPath, path);
    const KnownFolder* known = knownFolder(folder);
    if (!known) {
        if (auto exact = exactSpelling(path, drives_, workingFolder_)) return exact;
    }
    auto [place, last] = parentOf(path, drives_, workingFolder_, known);
    if (place.outcome != Outcome::Found) return std::nullopt;
    if (!known) rememberFolder(folder, place.folder, place.depth);
    if (last.empty() || last == ".") return place.folder;
    if (last == "..") return walk(place, std::span(&last, 1)).folder;
    const Lookup found = lookUp(place.folder, last);
    if (found.outcome != Outcome::Found) return std::nullopt;
    return found.path;
}

std::optional<fs::path> HostDisk::resolveForCreate(std::string_view dosPath) const {
    const DosPath path = parse(dosPath);
    const std::string_view folder = folderText(dosPath, path);
    const KnownFolder* known = knownFolder(folder);
    auto [place, last] = parentOf(path, drives_, workingFolder_, known);
    if (place.outcome != Outcome::Found || last.empty() || last == "." || last == ".." || hasWildCard(last))
        return std::nullopt;
    if (!known) rememberFolder(folder, place.folder, place.depth);
    const Lookup found = lookUp(place.folder, last);
    if (found.outcome == Outcome::Found) return found.path;
    const auto spelled = hostName(last);
    if (!spelled) return std::nullopt;
    return place.folder / *spelled;
}

SearchResult HostDisk::search(std::string_view pattern, std::uint8_t attributes) const {
    const DosPath path = parse(pattern);
    auto [place, last] = parentOf(path, drives_, workingFolder_);
    switch (place.outcome) {
        case Outcome::Found: break;
        case Outcome::Denied: return {SearchStatus::AccessDenied, {}};
        case Outcome::Missing:
        case Outcome::NotFolder: return {SearchStatus::PathNotFound, {}};
    }
    SearchResult result;
    // The folder itself, as one directory entry.
    auto addFolder = [&](const fs::path& folder, std::string name, std::string_view attributeName) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0) return;
        const bool canWrite = ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
        const std::uint8_t found = attributesOf(attributeName, info, canWrite);
        if (admitted(found, attributes)) result.entries.push_back({std::move(name), found, 0});
    };
    if (last == "." || last == "..") {
        addFolder(walk(place, std::span(&last, 1)).folder, std::string(last), {});
    } else if (last.empty() && path.trailingSlash) {
        // A DOS search of a name ending in a separator finds nothing, but a
        // host path ending in "/" names its folder, as shell completion
        // writes it.
        const auto name = place.depth > 0 ? programName(place.folder.filename().c_str()) : std::nullopt;
        if (name) {
            addFolder(place.folder, *name, *name);
        } else {
            addFolder(place.folder, ".", {});
        }
    } else if (!last.empty()) {
        FolderReader reader(place.folder);
        if (!reader.isOpen())
            return {reader.error() == EACCES ? SearchStatus::AccessDenied : SearchStatus::PathNotFound, {}};
        const SearchPattern wanted(last);
        while (const char* entry = reader.next()) {
            const auto spelled = programName(entry);
            if (!spelled || !wanted.matches(*spelled)) continue;
            struct stat info {};
            // Entries that cannot be looked at, such as broken links, are
            // passed over: nothing could open them.
            if (::fstatat(reader.fd(), entry, &info, 0) != 0) continue;
            const std::uint8_t found = attributesOf(*spelled, info, writable(reader.fd(), entry));
            if (!admitted(found, attributes)) continue;
            const std::uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
            result.entries.push_back({*spelled, found, size});
        }
        std::sort(result.entries.begin(), result.entries.end(),
                  [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    }
    result.status = result.entries.empty() ? SearchStatus::NoMoreFiles : SearchStatus::Found;
    return result;
}

std::optional<std::uint64_t> HostDisk::freeSpace(int drive) const {
    if (drive < 0 || drive > 26) return std::nullopt;
    const char letter = drive == 0 ? kCurrentDrive : static_cast<char>('A' + drive - 1);
    const auto mapped = drives_.root(letter);
    if (!mapped) return std::nullopt;
    const fs::path& root = *mapped;
    struct statvfs info {};
    if (!isDirectory(root) || ::access(root.c_str(), R_OK | X_OK) != 0 || ::statvfs(root.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

std::optional<ReadOnlyFile> HostDisk::openRead(std::string_view dosPath) const {
    const auto path = resolveExisting(dosPath);
    if (!path || planned(Fault::Open)) return std::nullopt;
    // Opened without waiting, so that a pipe found under the name cannot
    // hang the program; anything but an ordinary file is refused.
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    ReadOnlyFile file(fd, faults_);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return file;
}

namespace {

FileIdentity identityFrom(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// What stands under a name in place of an ordinary file, in words.
std::string occupantOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a named pipe";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    return "a device";
}

// A link under the name: symbolic, or a second name of some file.
bool isLink(const struct stat& info) { return S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink > 1); }

// Later writes wait for the disk as usual.
void clearNonBlocking(int fd) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
}

// What createExclusive tells of a name that something has already.
constexpr std::string_view kTaken = "an entry of that name";

// Makes the file under a name nothing has, never through a link left
// there; the occupant is kTaken when the name is in use.
WorkFileResult createExclusive(const fs::path& path, const std::shared_ptr<FaultPlan>& faults) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return {std::nullopt, {}, errno == EEXIST ? std::string(kTaken) : std::string()};
    File file(fd, faults);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return {std::move(file), identityFrom(info), {}};
}

// Tries of a work file's name while others change what stands under it.
constexpr int kWorkFileTries = 4;

}  // namespace

WorkFileResult HostDisk::openWorkFile(std::string_view dosPath, bool empty,
                                      std::span<const FileIdentity> untouchable) const {
    const auto path = resolveForCreate(dosPath);
    if (!path || planned(Fault::Create) || keptReadOnly(path->parent_path())) return {};
    for (int attempt = 0; attempt < kWorkFileTries; ++attempt) {
        struct stat found {};
        if (::lstat(path->c_str(), &found) != 0) {
            if (errno != ENOENT) return {};
            WorkFileResult made = createExclusive(*path, faults_);
            // Something took the name since it was looked at.
            if (!made.file && !made.occupant.empty()) continue;
            return made;
        }
        if (isLink(found)) {
            if (::unlink(path->c_str()) != 0 && errno != ENOENT) return {};
            continue;
        }
        if (!S_ISREG(found.st_mode)) return {std::nullopt, {}, occupantOf(found)};
        const FileIdentity identity = identityFrom(found);
        if (std::find(untouchable.begin(), untouchable.end(), identity) != untouchable.end())
            return {std::nullopt, {}, "a file of the database"};
        // Opened without waiting, and checked again once open: the entry
        // may have been changed since it was looked at.
        const int fd = ::open(path->c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && (errno == ELOOP || errno == ENOENT)) continue;
        if (fd < 0) return {};
        File file(fd, faults_);
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) return {};
        if (!S_ISREG(opened.st_mode) || opened.st_nlink != 1 || identityFrom(opened) != identity) continue;
        clearNonBlocking(fd);
        if (empty && !file.truncate()) return {};
        return {std::move(file), identity, {}};
    }
    return {};
}

WorkFileResult HostDisk::createNew(std::string_view dosPath) const {
    const auto path = resolveForCreate(dosPath);
    if (!path || planned(Fault::Create) || keptReadOnly(path->parent_path())) return {};
    return createExclusive(*path, faults_);
}

bool HostDisk::removeIfSame(std::string_view dosPath, FileIdentity identity) const {
    const auto path = resolveForCreate(dosPath);
    struct stat found {};
    if (!path || ::lstat(path->c_str(), &found) != 0 || !S_ISREG(found.st_mode) || identityFrom(found) != identity ||
        planned(Fault::Remove))
        return false;
    return ::unlink(path->c_str()) == 0;
}

std::optional<FileIdentity> HostDisk::identityOf(std::string_view dosPath) const {
    const auto path = resolveExisting(dosPath);
    struct stat info {};
    if (!path || ::stat(path->c_str(), &info) != 0) return std::nullopt;
    return identityFrom(info);
}

bool HostDisk::rename(std::string_view from, std::string_view to) const {
    const auto source = resolveExisting(from);
    const auto target = resolveForCreate(to);
    if (!source || !target) return false;
    struct stat info {};
    if (::stat(source->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Only an ordinary file is replaced: never a folder, a device or a pipe.
    if (::stat(target->c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
    if (planned(Fault::Rename)) return false;
    return ::rename(source->c_str(), target->c_str()) == 0;
}

LockResult HostDisk::lockFolder(std::string_view dosPath) const {
    const auto path = resolveExisting(dosPath);
    if (!path || !isDirectory(*path)) return {};
    FileDescriptor folder(::open(path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) return {};
    int result;
    do {
        result = ::flock(folder.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return {LockStatus::Taken, FolderLock(std::move(folder))};
    return {errno == EWOULDBLOCK ? LockStatus::InUse : LockStatus::Unavailable, std::nullopt};
}

bool HostDisk::isSpecialFile(std::string_view dosPath) const {
    const auto path = resolveExisting(dosPath);
    struct stat info {};
    return path && ::stat(path->c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

bool HostDisk::sameFile(std::string_view a, std::string_view b) const {
    const auto first = resolveExisting(a);
    const auto second = resolveExisting(b);
    if (!first || !second) return false;
    struct stat x {}, y {};
    if (::stat(first->c_str(), &x) != 0 || ::stat(second->c_str(), &y) != 0) return false;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

namespace {

// Links end after this many in a row, as the system ends them.
constexpr int kMostLinks = 40;

// Where a write to the path lands: its links followed to the end, which
// may be a name that nothing has yet.
fs::path whereWritesLand(fs::path path) {
    for (int link = 0; link < kMostLinks; ++link) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) break;
        const fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

std::optional<FileIdentity> identityAt(const fs::path& path) {
    struct stat info {};
    if (::stat(path.empty() ? "." : path.c_str(), &info) != 0) return std::nullopt;
    return identityFrom(info);
}

}  // namespace

bool HostDisk::writesReach(const fs::path& hostPath, std::string_view dosPath) const {
    const auto named = resolveForCreate(dosPath);
    if (!named) return false;
    const fs::path landing = whereWritesLand(hostPath);
    if (const auto written = identityAt(landing)) return written == identityAt(*named);
    const auto landingName = programName(landing.filename().string());
    const auto namedName = programName(named->filename().string());
    const auto folder = identityAt(landing.parent_path());
    return landingName && namedName && sameName(*landingName, *namedName) && folder &&
           folder == identityAt(named->parent_path());
}

bool HostDisk::canCreateFilesIn(std::string_view dosFolder) const {
    const auto path = resolveExisting(dosFolder);
    return path && isDirectory(*path) && !keptReadOnly(*path) && ::access(path->c_str(), W_OK | X_OK) == 0;
}

void HostDisk::keepReadOnly(const fs::path& hostFolder) { readOnlyFolders_.push_back(normalised(hostFolder)); }

bool HostDisk::keptReadOnly(const fs::path& hostFolder) const {
    if (readOnlyFolders_.empty()) return false;
    const fs::path folder = normalised(hostFolder);
    return std::any_of(readOnlyFolders_.begin(), readOnlyFolders_.end(),
                       [&](const fs::path& kept) { return depthBelow(kept, folder).has_value(); });
}

std::optional<std::string> HostDisk::dosFolderName(const fs::path& hostFolder) const {
    const fs::path host = normalised(hostFolder);
    // The drive whose root lies closest above the folder names it; every
    // component must be one the program can spell.
    std::optional<std::string> best;
    std::size_t bestDepth = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto root = drives_.root(letter);
        if (!root) continue;
        const auto depth = depthBelow(*root, host);
        if (!depth || (best && *depth >= bestDepth)) continue;
        std::string name{letter, ':', '\\'};
        bool spelled = true;
        auto part = host.begin();
        for (auto r = root->begin(); r != root->end(); ++r) ++part;
        for (; part != host.end() && spelled; ++part) {
            if (part->empty()) continue;
            const auto spelling = programName(part->string());
            spelled = spelling.has_value();
            if (spelled) name += *spelling + '\\';
        }
        if (!spelled) continue;
        best = std::move(name);
        bestDepth = *depth;
    }
    return best;
}

std::optional<PrivateFolder> HostDisk::makePrivateFolder() const {
    auto folder = PrivateFolder::create(temporaryBase_);
    // A $TMPDIR that cannot take a folder (read-only, not the user's) is
    // passed over for the system's own.
    if (!folder && temporaryBase_ != kSystemTemporaryBase) folder = PrivateFolder::create(kSystemTemporaryBase);
    if (!folder) return std::nullopt;
    auto name = dosFolderName(folder->hostPath());
    if (!name) return std::nullopt;
    folder->setDosName(std::move(*name));
    return folder;
}

}  // namespace talverine::platform
