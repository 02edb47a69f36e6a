#pragma once
// Unicode texts turned into the PC character set (code page 437), the
// character set the PAF files hold. Letters the PC set lacks become the
// nearest letters it has; what has no likeness there is left out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talverine::gedcom {

struct TextStats {
    std::size_t charactersTransliterated = 0;  // replaced by near letters
    std::size_t charactersDropped = 0;         // left out
    std::size_t textsCut = 0;                  // longer than their field, cut
};

// Converts a text: blanks and control characters become single blanks,
// leading and trailing blanks go, combining marks (which follow their base
// letter) are composed with it, and the result is cut to `maxBytes`.
std::string toPcText(std::u32string_view text, std::size_t maxBytes, TextStats& stats);

}  // namespace talverine::gedcom
