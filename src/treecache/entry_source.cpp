/*
 * Turns the record of an entry, a Source, into text and back, and keeps that text in the entry's
 * folder. Writing goes from writeSource through sourceText to put; reading goes from readSource
 * through parseSource to get and word. Both directions follow one fixed order of fields, so a
 * change to one needs the same change in the other. Folders are reached through descriptors the
 * caller has opened.
 */
#include "treecache/entry_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "platform/descriptor.hpp"
#include "run/run.hpp"

namespace talverine::treecache {

namespace {

// A path of the longest kind and the stamps fit many times over; a SOURCE
// beyond it is not the program's.
constexpr std::size_t kMostSourceBytes = 16 * 1024;
constexpr std::string_view kNewSourceFile = "SOURCE.new";

void put(std::ostringstream& out, const StampedFile& file) {
    const FileStamp& s = file.stamp;
    out << s.device << ' ' << s.inode << ' ' << s.size << ' ' << s.modifiedSeconds << ' ' << s.modifiedNanoseconds
        << ' ' << s.changedSeconds << ' ' << s.changedNanoseconds << ' ' << hexOf(file.digest) << '\n';
}

// Reads the fields in the order put writes them. On failure the file may be half filled, so
// callers must drop it; parseSource does.
bool get(std::istringstream& in, StampedFile& file) {
    FileStamp& s = file.stamp;
    std::string digest;
    if (!(in >> s.device >> s.inode >> s.size >> s.modifiedSeconds >> s.modifiedNanoseconds >> s.changedSeconds >>
          s.changedNanoseconds >> digest))
        return false;
    const auto value = digestOfHex(digest);
    if (!value) return false;
    file.digest = *value;
    return true;
}

bool word(std::istringstream& in, std::string_view expected) {
    std::string got;
    return in >> got && got == expected;
}

}  // namespace

std::string sourceText(const Source& source) {
    std::ostringstream out;
    out << kSourceHeading << '\n' << "version " << source.version << '\n' << "gedcom ";
    put(out, source.gedcom);
    out << "racy " << (source.racy ? 1 : 0) << '\n';
    for (std::size_t i = 0; i < source.database.size(); ++i) {
        out << kEntryFiles[i] << ' ';
        put(out, source.database[i]);
    }
    // The path goes last and without a line end, because parseSource takes everything after "path
    // " as it stands, blanks and line breaks included.
    out << "path " << source.path;
    return out.str();
}

std::optional<Source> parseSource(std::string_view text) {
    // Asking for one character at the heading's end gives an empty string when the text stops
    // there, so a bare heading is refused without an exception.
    if (!text.starts_with(kSourceHeading) || text.substr(kSourceHeading.size(), 1) != "\n") return std::nullopt;
    std::istringstream in{std::string(text.substr(kSourceHeading.size() + 1))};
    Source source;
    int racy = 0;
    if (!word(in, "version") || !(in >> source.version) || !word(in, "gedcom") || !get(in, source.gedcom) ||
        !word(in, "racy") || !(in >> racy))
        return std::nullopt;
    source.racy = racy != 0;
    for (std::size_t i = 0; i < source.database.size(); ++i)
        if (!word(in, kEntryFiles[i]) || !get(in, source.database[i])) return std::nullopt;
    if (!word(in, "path") || in.get() != ' ') return std::nullopt;
    std::ostringstream rest;
    rest << in.rdbuf();
    source.path = std::move(rest).str();
    if (source.path.empty()) return std::nullopt;
    return source;
}

SourceRead readSource(int entry) {
    // Not blocking: a pipe planted under the name must not stop the run.
    const platform::FileDescriptor fd(
        ::openat(entry, std::string(kSourceFile).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    // One byte more than the limit: 16385 bytes read show that the file is too long, while 16384
    // are still accepted.
    std::string text(kMostSourceBytes + 1, '\0');
    const auto got = platform::readFully(fd.get(), 0, std::as_writable_bytes(std::span(text)));
    if (!got) return {};
    text.resize(*got);
    SourceRead read;
    // The mark counts even when the rest does not parse. An entry whose text is still "being made"
    // gives marked without a source, which is enough for removeLockedEntry.
    read.marked = text.starts_with(kSourceHeading) && text.substr(kSourceHeading.size(), 1) == "\n";
    if (read.marked && text.size() <= kMostSourceBytes) read.source = parseSource(text);
    return read;
}

int writeSource(int entry, const Source& source) {
    const std::string newName(kNewSourceFile), name(kSourceFile);
    ::unlinkat(entry, newName.c_str(), 0);
    platform::FileDescriptor fd(
        ::openat(entry, newName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.isOpen()) return errno;
    const std::string text = sourceText(source);
    if (!platform::writeFully(fd.get(), 0, std::as_bytes(std::span(text))) || !fd.close()) {
        // Kept before unlinkat can change errno; 0 would tell the caller that the write succeeded.
        const int error = errno != 0 ? errno : EIO;
        ::unlinkat(entry, newName.c_str(), 0);
        return error;
    }
    // The rename replaces the old text in one step, so a reader opening the name finds either the
    // old text or the whole new one.
    if (::renameat(entry, newName.c_str(), entry, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(entry, newName.c_str(), 0);
        return error;
    }
    return 0;
}

}  // namespace talverine::treecache
