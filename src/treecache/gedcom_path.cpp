/*
 * Tells whether a data directory is really the name of a file and, if so, whether that file is
 * GEDCOM. fileNamed turns the name into a host path, reads the first bytes and hands them to
 * beginsWithHead, which has them reduced to single-byte text before it looks for the line. The
 * outcome travels in a NamedFile, from which fileProblem makes the sentence for the user. Nothing
 * is kept between calls.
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
    // Without a mark, the place of the zero byte tells the order: "0" is 30 00 in little endian
    // and 00 30 in big endian.
    bool littleEndian = starts("\xFF\xFE") || (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0');
    bool bigEndian = starts("\xFE\xFF") || (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0');
    if (!littleEndian && !bigEndian) return std::string(bytes);
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) bytes.remove_prefix(2);
    std::string text;
    // An odd byte at the end, half a character, is dropped.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const char high = littleEndian ? bytes[at + 1] : bytes[at];
        const char low = littleEndian ? bytes[at] : bytes[at + 1];
        // A character beyond Latin-1 cannot belong to "0 HEAD".
        text += high == '\0' ? low : '\x7F';
    }
    return text;
}

}  // namespace

bool beginsWithHead(std::string_view firstBytes) {
    const std::string text = narrowed(firstBytes);
    std::string_view rest = text;
    while (!rest.empty() && (isBlank(rest.front()) || rest.front() == '\r' || rest.front() == '\n'))
        rest.remove_prefix(1);
    if (!rest.starts_with('0')) return false;
    rest.remove_prefix(1);
    // At least one blank must follow the zero, so "0HEAD" and "00 HEAD" are both refused.
    if (rest.empty() || !isBlank(rest.front())) return false;
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    if (!rest.starts_with("HEAD")) return false;
    rest.remove_prefix(4);
    // "HEAD" must be a whole word: "0 HEADER" fails, while bytes that end right after "HEAD" pass.
    return rest.empty() || isBlank(rest.front()) || rest.front() == '\r' || rest.front() == '\n';
}

NamedFile fileNamed(const platform::Disk& disk, std::string_view dataDirectory) {
    std::string_view named = dataDirectory;
    if (named.ends_with('\\')) named.remove_suffix(1);
    const auto host = named.empty() ? std::nullopt : disk.resolveExisting(named);
    struct stat info {};
    // A name that leads nowhere, or to a folder, gives the default NamedFile, whose kind is
    // NotAFile.
    if (!host || ::stat(host->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};

    const platform::FileDescriptor fd(::open(host->c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen()) return {PathKind::Unreadable, *host, errno};
    std::array<std::byte, kLookedAt> first{};
    const auto got = platform::readFully(fd.get(), 0, first);
    if (!got) return {PathKind::Unreadable, *host, errno};
    // Only a file of no bytes counts as Empty; one of blanks alone goes on and ends as NotGedcom.
    if (*got == 0) return {PathKind::Empty, *host};
    const std::string_view bytes(reinterpret_cast<const char*>(first.data()), *got);
    return {beginsWithHead(bytes) ? PathKind::Gedcom : PathKind::NotGedcom, *host};
}

std::string fileProblem(const NamedFile& file) {
    const std::string name = file.host.string();
    switch (file.kind) {
        case PathKind::NotGedcom:
            return name + " is not a GEDCOM file: it does not begin with a \"0 HEAD\" line.";
        case PathKind::Empty:
            return name + " is empty, not a GEDCOM file.";
        case PathKind::Unreadable:
            return name + " cannot be read: " + std::strerror(file.error) + ".";
        default:
            return {};
    }
}

}  // namespace talverine::treecache
