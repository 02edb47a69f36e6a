#pragma once
// A file that lives in memory only, under no name in any folder: for work
// files that no other program is to see and that go with the run.

#include <optional>
#include <string>

#include "platform/work_file.hpp"

namespace talverine::platform {

// An empty file for reading and writing; `name` only labels it for the
// system's tools. Nothing when the system cannot make one.
std::optional<File> memoryFile(const std::string& name);

}  // namespace talverine::platform
