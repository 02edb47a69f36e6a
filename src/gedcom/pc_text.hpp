#pragma once
// Unicode texts turned into the PC character set (code page 437), the
// character set the PAF files hold. Letters the PC set has are kept; Latin
// letters with marks it lacks become the nearest letters it has; letters of
// other scripts (Greek included: the PC's Greek-looking symbols are
// mathematical ones) are written in Latin letters by ICU's transliteration.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talverine::gedcom {

struct TextStats {
    std::size_t charactersTransliterated = 0;  // replaced by near letters
    std::size_t charactersDropped = 0;         // left out
    std::size_t textsCut = 0;                  // longer than their field, cut
    std::size_t textsTransliterated = 0;       // holding letters of another script
    std::vector<std::string> transliterated;   // the first few, "original -> result" in UTF-8
};

// Converts a text: blanks and control characters become single blanks,
// leading and trailing blanks go, combining marks (which follow their base
// letter) are composed with it, and the result is cut to `maxBytes`.
std::string toPcText(std::u32string_view text, std::size_t maxBytes, TextStats& stats);

}  // namespace talverine::gedcom
