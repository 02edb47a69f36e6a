#pragma once
// The two quiet existence tests that confirm a data directory and the files
// in it. Both give the program's booleans: -1 for true, 0 for false. They
// never prompt, never throw, and change nothing on the disk.

#include <cstdint>
#include <string>

#include "platform/disk.hpp"
#include "run/boolean.hpp"

namespace talverine::ui {

// True for an existing folder (hidden ones included) or the root of a
// mapped drive whose folder can be read. Wild cards in the last component
// are honoured: true when any match is a folder.
run::Boolean DirExists(const platform::Disk& disk, const std::string& path) noexcept;

// True for an existing file, hidden and read-only ones included; a folder
// of that name does not count.
run::Boolean FileExists(const platform::Disk& disk, const std::string& path) noexcept;

}  // namespace talverine::ui
