#pragma once
// A GEDCOM name taken apart into PAF's fields.
//
// NAME is "Given names /Surname/ suffix". GIVN and SURN, where present,
// decide the given names and the surname, and NSFX the suffix; SURN
// follows its particle SPFX ("van den" + "Berg"). A SURN listing several
// surnames with commas yields to the slashed text. Of several slashed
// parts the surname is the one SURN names, else the first; the text before
// it is the given names and the text after it the suffix, slashes and the
// commas at either end left out. The given names are split at blanks,
// commas and slashes. A prefix NPFX names is no given name, nor is a
// nickname in parentheses or quotes. A suffix that only repeats the
// surname is none.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talverine::gedcom {

struct NamePieces {
    std::u32string name;  // the NAME line's value
    std::optional<std::u32string> givn, surn, npfx, nsfx, spfx, nick;  // each only when it holds a word
};

struct NameParts {
    std::vector<std::u32string_view> given;  // into the pieces
    std::u32string surname, suffix;
    // NICK, else what the given names held in parentheses or quotes
    // ("George (Red)", "\"Bill\" William"): never a given name.
    std::u32string nickname;
};

// The parts point into `pieces`, which must outlive them.
NameParts splitName(const NamePieces& pieces);

// Words split at blanks, and at commas and slashes too when `nameBreaks`.
std::vector<std::u32string_view> wordsOf(std::u32string_view text, bool nameBreaks = false);

// Blanks (and any of `also`) off both ends.
std::u32string_view trimmed(std::u32string_view text, std::u32string_view also = U"");

// The same words, letters of A to Z in either case.
bool sameWords(std::u32string_view a, std::u32string_view b);

}  // namespace talverine::gedcom
