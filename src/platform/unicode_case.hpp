#pragma once
// Upper-casing by Unicode's rules for the forms of the report that are
// written in UTF-8: LEFÈVRE, ÇELIK, GROSS. Their names come from the PAF
// files, so every character is one of the PC character set, and the
// capitals of those few are a table: no Unicode library at run time.

#include <string>
#include <string_view>

namespace talverine::platform {

// PC text in UTF-8 (as toUtf8 makes it) in upper case, as Unicode's full
// case mapping gives it without regard to any language's exceptions: ß
// becomes SS, µ (micro sign) Greek capital mu, ÿ Ÿ. Characters outside the
// PC set, and bytes that are not UTF-8, are kept as they are.
std::string unicodeUpperCased(std::string_view pcUtf8);

}  // namespace talverine::platform
