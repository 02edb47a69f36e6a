/*
 * Decides what a data directory given to the program really names. fileNamed resolves the name on
 * the host, sorts out links that loop and special files by status alone, and only then opens a
 * regular file to look at its first bytes. beginsWithHead judges those bytes after narrowed has
 * brought UTF-16 down to single bytes. fileProblem turns the result into a sentence for the user.
 */
#include "treecache/gedcom_path.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/descriptor.hpp"

namespace talverine::treecache {

namespace {

// Enough for a byte order mark, some blanks and "0 HEAD" in UTF-16.
constexpr std::size_t kLookedAt = 64;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The first bytes as single-byte text: UTF-16 of either order loses its
// zero bytes, and a byte order mark goes.
std::string narrowed(std::string_view bytes) {
    const auto starts = [&](std::string_view mark) { return bytes.starts_with(mark); };
    if (starts("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    // Without a byte order mark the first two bytes decide: the "0" of "0 HEAD" is 30 00 in
    // little-endian order and 00 30 in big-endian.
    bool littleEndian = starts("\xFF\xFE") || (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0');
    bool bigEndian = starts("\xFE\xFF") || (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0');
    if (!littleEndian && !bigEndian) return std::string(bytes);
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) bytes.remove_prefix(2);
    std::string text;
    // Goes by pairs, so an odd last byte, as a cut-off read may leave, is dropped.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const char high = littleEndian ? bytes[at + 1] : bytes[at];
        const char low = littleEndian ? bytes[at] : bytes[at + 1];
        // A character beyond Latin-1 cannot belong to "0 HEAD".
        text += high == '\0' ? low : '\x7F';
    }
    return text;
}

// What a file that is neither a regular file nor a folder is; reading one
// could wait for ever or never end.
std::string_view specialKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return {};
}

}  // namespace

bool beginsWithHead(std::string_view firstBytes) {
    const std::string text = narrowed(firstBytes);
    std::string_view rest = text;
    while (!rest.empty() && (isBlank(rest.front()) || rest.front() == '\r' || rest.front() == '\n'))
        rest.remove_prefix(1);
    if (!rest.starts_with('0')) return false;
    rest.remove_prefix(1);
    // At least one blank must part the level from the tag: "0HEAD" is refused, "0   HEAD"
    // accepted.
    if (rest.empty() || !isBlank(rest.front())) return false;
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    if (!rest.starts_with("HEAD")) return false;
    rest.remove_prefix(4);
    // The tag must end here, so "0 HEADER" is refused. Running out of bytes counts as an end.
    return rest.empty() || isBlank(rest.front()) || rest.front() == '\r' || rest.front() == '\n';
}

NamedFile fileNamed(const platform::Disk& disk, std::string_view dataDirectory) {
    std::string_view named = dataDirectory;
    if (named.ends_with('\\')) named.remove_suffix(1);
    if (named.empty()) return {};
    const auto host = disk.resolveExisting(named);
    struct stat info {};
    if (!host) {
        // A link that loops reaches nothing, yet is there under its name.
        const auto link = disk.resolveForCreate(named);
        // lstat looks at the link itself and stat follows it. errno is read only after stat has
        // failed, so it is that call's error; a link that merely points to nothing gives another
        // error and counts as NotAFile.
        if (link && ::lstat(link->c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::stat(link->c_str(), &info) != 0 &&
            errno == ELOOP)
            return {PathKind::Special, *link, 0, "a link that loops"};
        return {};
    }
    if (::stat(host->c_str(), &info) != 0)
        return errno == ELOOP ? NamedFile{PathKind::Special, *host, 0, "a link that loops"} : NamedFile{};
    // Must come before the open below, since opening a named pipe for reading waits for a writer.
    if (const std::string_view what = specialKind(info.st_mode); !what.empty())
        return {PathKind::Special, *host, 0, std::string(what)};
    // A folder leaves here as NotAFile, for the PAF checks to judge.
    if (!S_ISREG(info.st_mode)) return {};

    const platform::FileDescriptor fd(::open(host->c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen()) return {PathKind::Unreadable, *host, errno, {}};
    std::array<std::byte, kLookedAt> first{};
    const auto got = platform::readFully(fd.get(), 0, first);
    if (!got) return {PathKind::Unreadable, *host, errno, {}};
    if (*got == 0) return {PathKind::Empty, *host, 0, {}};
    const std::string_view bytes(reinterpret_cast<const char*>(first.data()), *got);
    return {beginsWithHead(bytes) ? PathKind::Gedcom : PathKind::NotGedcom, *host, 0, {}};
}

// Relies on the fields fileNamed fills for each kind: `error` for Unreadable, `what` for Special.
std::string fileProblem(const NamedFile& file) {
    const std::string name = file.host.string();
    switch (file.kind) {
        case PathKind::NotGedcom:
            return name + " is not a GEDCOM file: it does not begin with a \"0 HEAD\" line.";
        case PathKind::Empty:
            return name + " is empty, not a GEDCOM file.";
        case PathKind::Unreadable:
            return name + " cannot be read: " + std::strerror(file.error) + ".";
        case PathKind::Special:
            return name + " is " + file.what + ", not a GEDCOM file or a PAF data directory.";
        default:
            return {};
    }
}

}  // namespace talverine::treecache
