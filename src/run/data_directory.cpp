/*
 * Spells a data directory so that a file name can be put straight after it: "data/" becomes
 * "DATA\", and an empty path "\".
 */
#include "run/data_directory.hpp"

#include "platform/ascii.hpp"

namespace talverine::run {

void appendBackslash(std::string& path) {
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (path.empty() || path.back() != '\\') path.push_back('\\');
}

std::string dataDirectoryName(std::string_view typed) {
    std::string name = platform::upperCased(typed);
    appendBackslash(name);
    return name;
}

}  // namespace talverine::run
