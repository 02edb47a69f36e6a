#pragma once
// Upper-casing of UTF-8 text by Unicode's rules (ICU), for the forms of the
// report that are written in UTF-8: LEFÈVRE, ÇELIK, GROSS.

#include <string>
#include <string_view>

namespace talverine::platform {

// The text in upper case, without regard to any language's exceptions.
// Bytes that are not UTF-8 come out as U+FFFD.
std::string unicodeUpperCased(std::string_view utf8);

}  // namespace talverine::platform
