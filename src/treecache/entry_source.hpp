#pragma once
// The SOURCE file of a cache entry: the program's mark on the entry, and
// what the entry was made from: the GEDCOM file as it was then, and the
// three PAF files as they were written, so that a changed or damaged entry
// is never read.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "treecache/file_stamp.hpp"

namespace talverine::treecache {

inline constexpr std::string_view kSourceFile = "SOURCE";
// The first line of every SOURCE the program writes: what marks a folder
// of the cache as its own.
inline constexpr std::string_view kSourceHeading = "talverine tree cache";

struct StampedFile {
    FileStamp stamp;
    Digest digest{};
    bool operator==(const StampedFile&) const = default;
};

// The files a conversion writes into an entry.
inline constexpr std::array<std::string_view, 4> kEntryFiles = {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "PEOPLE.TBL"};

struct Source {
    std::string version;
    StampedFile gedcom;
    bool racy = false;  // the GEDCOM file's stamp alone does not prove it unchanged
    std::array<StampedFile, kEntryFiles.size()> database;  // as kEntryFiles
    std::string path;                                       // of the GEDCOM file
};

std::string sourceText(const Source& source);
std::optional<Source> parseSource(std::string_view text);

// The SOURCE of the entry whose folder `entry` is open, when it is a
// regular file (never through a link) that carries the mark; the text is
// read only up to a small bound. `marked` tells whether the mark was there,
// whatever the rest says.
struct SourceRead {
    bool marked = false;
    std::optional<Source> source;
};
SourceRead readSource(int entry);

// Writes SOURCE in the entry under another name first and renames it into
// place. Gives 0 or the system's error number.
int writeSource(int entry, const Source& source);

}  // namespace talverine::treecache
