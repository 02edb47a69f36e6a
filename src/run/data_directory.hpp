#pragma once
// How the program spells a data directory once it is chosen, whichever
// front chose it.

#include <string>
#include <string_view>

namespace talverine::run {

// A host path ends in "/" as shell completion writes it; that separator
// counts as the closing backslash, so the directory reads as if typed
// without it.
void appendBackslash(std::string& path);

// A data directory as the program keeps it once chosen: upper-cased and
// ending in a backslash (a closing "/" of a host path counts as one).
std::string dataDirectoryName(std::string_view typed);

}  // namespace talverine::run
