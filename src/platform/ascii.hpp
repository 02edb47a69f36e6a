#pragma once
// Upper-casing as DOS and the PAF files do it: only the letters a to z
// change; every other byte, accented letters included, stays as it is.

#include <string>
#include <string_view>

namespace talverine::platform {

constexpr char upperCased(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upperCased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperCased(c);
    return out;
}

}  // namespace talverine::platform
