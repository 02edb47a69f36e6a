#pragma once
// Whether a data directory names a GEDCOM file rather than a folder: a
// regular file whose first line is "0 HEAD", whatever its name.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/disk.hpp"

namespace talverine::treecache {

enum class PathKind {
    NotAFile,    // a folder, or nothing: the PAF database checks decide
    Gedcom,
    NotGedcom,   // a file of something else
    Empty,
    Unreadable,  // a file that cannot be opened or read
    Special,     // a named pipe, socket, device or a link that loops: never opened
};

struct NamedFile {
    PathKind kind = PathKind::NotAFile;
    std::filesystem::path host;  // the file, unless NotAFile
    int error = 0;               // the system's error number, when Unreadable
    std::string what;            // "a named pipe", when Special
};

// True when the bytes begin with a "0 HEAD" line, in UTF-8 or UTF-16 of
// either order, after a byte order mark and blanks.
bool beginsWithHead(std::string_view firstBytes);

// What the data directory, as the program spells it (a closing backslash
// included), names.
NamedFile fileNamed(const platform::Disk& disk, std::string_view dataDirectory);

// The problem with a file that is not a GEDCOM file, in a sentence that
// names it; empty for NotAFile and Gedcom.
std::string fileProblem(const NamedFile& file);

}  // namespace talverine::treecache
