#pragma once

#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "treecache/tree_cache.hpp"

namespace talverine::shell {

// The whole program from start-up to "Return to System". The command tail
// is everything that followed the program's name; GEDCOM files named as
// the data directory are opened from the tree cache `trees`. Returns
// normally when the user leaves; platform::ProgramEnd may also unwind out
// of it.
void runProgram(platform::Platform& platform, std::string_view commandTail, const treecache::TreeCache& trees = {});

}  // namespace talverine::shell
