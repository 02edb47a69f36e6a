#pragma once
// The command tail as the program reads it on the PC: the arguments after
// the program's name, joined by single blanks, in the PC character set.

#include <optional>
#include <span>
#include <string>

namespace talverine::platform {

// The host hands the arguments over in UTF-8. Nothing when one of them is
// not UTF-8 or holds a character the PC character set lacks: such a path
// could never be reached under the name the program would make of it.
std::optional<std::string> commandTail(std::span<const char* const> arguments);

}  // namespace talverine::platform
