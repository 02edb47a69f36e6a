#pragma once
// Unicode texts turned into the PC character set (code page 437), the
// character set the PAF files hold. Letters the PC set has are kept; Latin
// letters with marks it lacks become the nearest letters it has; letters of
// other scripts (Greek included: the PC's Greek-looking symbols are
// mathematical ones) are written in Latin letters by ICU's transliteration:
// Cyrillic and Greek by the BGN/PCGN systems ("Zhukov", "Yuriy"), and the
// words of scripts without capitals with a capital each ("Lin Mu").

#include <unicode/uscript.h>

#include <cstddef>
#include <cstdint>
#include <memory>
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
    std::vector<std::string> replaced;         // likewise, of texts with near characters
};

// Writes texts in the PC set. The transliteration of each script is made
// on the first text that needs it, and kept for the texts after it; a text
// the PC set holds never asks ICU.
class PcText {
public:
    PcText();
    ~PcText();
    PcText(const PcText&) = delete;
    PcText& operator=(const PcText&) = delete;

    // Converts a text: blanks and control characters become single blanks,
    // leading and trailing blanks go, combining marks (which follow their
    // base letter) are composed with it, and the result is cut to
    // `maxBytes`.
    std::string convert(std::u32string_view text, std::size_t maxBytes);

    std::size_t transliteratorsMade() const;

    TextStats stats;

private:
    struct Transliterators;

    std::u32string transliterated(std::u32string_view run, UScriptCode script);

    std::unique_ptr<Transliterators> transliterators_;
};

// The text in UTF-8, upper-cased by Unicode's full case mapping without
// regard to any language's exceptions: KRISTJÁNSDÓTTIR, ШАДРИН, GROSS.
std::string upperCasedUtf8(std::u32string_view text);

}  // namespace talverine::gedcom
