/*
 * Takes a name apart into given names, surname, suffix and nickname. splitName settles the surname
 * first, because the slashed part that matches it decides where the given names end and where the
 * suffix begins. The given names remain views into the NamePieces, while surname, suffix and
 * nickname are built as strings of their own. Words are compared with only the letters A to Z
 * folded, so accented letters must match exactly.
 */
#include "gedcom/names.hpp"

#include <algorithm>
#include <span>

namespace talverine::gedcom {

namespace {

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char32_t upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; }

bool sameWord(std::u32string_view a, std::u32string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char32_t x, char32_t y) { return upper(x) == upper(y); });
}

// A surname or suffix without the commas and slashes that only join it to
// the rest of the name.
std::u32string cleaned(std::u32string_view text) { return std::u32string(trimmed(text, U",/")); }

std::u32string joined(std::span<const std::u32string_view> parts) {
    std::u32string text;
    for (const std::u32string_view part : parts) {
        if (!text.empty()) text.push_back(U' ');
        text += part;
    }
    return text;
}

// Gives at least one part, empty ones included: "John /Smith/ Jr" gives "John ", "Smith" and "
// Jr", and a name without slashes comes back whole.
std::vector<std::u32string_view> slashParts(std::u32string_view text) {
    std::vector<std::u32string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find(U'/', start);
        // With no slash left, npos - start reaches past the end and substr takes all that remains.
        parts.push_back(text.substr(start, slash - start));
        if (slash == std::u32string_view::npos) return parts;
        start = slash + 1;
    }
}

// The mark that closes a nickname opened by `opener`, or 0.
char32_t nicknameCloser(char32_t opener) {
    switch (opener) {
        case U'(': return U')';
        case U'"': return U'"';
        case U'\u201C': return U'\u201D';  // “Bill”
        case U'\u2018': return U'\u2019';  // ‘Bill’
        case U'\u00AB': return U'\u00BB';  // «Bill»
        default: return 0;
    }
}

// Takes the words in parentheses or quotes out of the given names; gives
// them, without their marks. A mark left open takes nothing.
std::u32string takeNickname(std::vector<std::u32string_view>& given) {
    std::u32string nickname;
    for (std::size_t first = 0; first < given.size();) {
        const char32_t closer = nicknameCloser(given[first].front());
        std::size_t last = first;
        const auto closes = [&](std::size_t k) {
            const std::u32string_view word = given[k];
            // A straight quote opens and closes alike, so a first word that is nothing but the
            // mark must not close itself. Words from wordsOf are never empty, which front() and
            // back() rely on.
            return word.back() == closer && (k > first || word.size() > 1);
        };
        while (closer != 0 && last < given.size() && !closes(last)) ++last;
        if (closer == 0 || last == given.size()) {
            ++first;
            continue;
        }
        for (std::size_t k = first; k <= last; ++k) {
            std::u32string_view word = given[k];
            if (k == first) word.remove_prefix(1);
            if (k == last) word.remove_suffix(1);
            if (word.empty()) continue;
            if (!nickname.empty()) nickname.push_back(U' ');
            nickname += word;
        }
        // first stays put after the erase, since the next word now stands there. A second marked
        // group is thus found too, and its words are added to the same nickname.
        given.erase(given.begin() + static_cast<std::ptrdiff_t>(first),
                    given.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    }
    return nickname;
}

}  // namespace

std::vector<std::u32string_view> wordsOf(std::u32string_view text, bool nameBreaks) {
    const auto separates = [nameBreaks](char32_t c) { return isSpace(c) || (nameBreaks && (c == U',' || c == U'/')); };
    std::vector<std::u32string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separates(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !separates(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::u32string_view trimmed(std::u32string_view text, std::u32string_view also) {
    const auto drop = [also](char32_t c) { return isSpace(c) || also.find(c) != std::u32string_view::npos; };
    while (!text.empty() && drop(text.front())) text.remove_prefix(1);
    while (!text.empty() && drop(text.back())) text.remove_suffix(1);
    return text;
}

bool sameWords(std::u32string_view a, std::u32string_view b) {
    const auto x = wordsOf(a), y = wordsOf(b);
    // Both ends are given for both lists, so lists of different length compare unequal instead of
    // being read past the end.
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), sameWord);
}

NameParts splitName(const NamePieces& pieces) {
    const std::vector<std::u32string_view> parts = slashParts(pieces.name);
    const bool slashed = parts.size() > 1 && !wordsOf(parts[1], true).empty();

    std::optional<std::u32string> surn;
    if (pieces.surn && !(slashed && pieces.surn->find(U',') != std::u32string::npos)) {
        surn = cleaned(*pieces.surn);
        const auto particle = pieces.spfx ? wordsOf(*pieces.spfx) : std::vector<std::u32string_view>{};
        const auto words = wordsOf(*surn);
        // SPFX "van den" with SURN "Berg" becomes "van den Berg", while SURN "van den Berg" is
        // left as it is. A surname made up of the particle's words alone does not count as already
        // having it.
        const bool hasParticle =
            words.size() > particle.size() && std::equal(particle.begin(), particle.end(), words.begin(), sameWord);
        if (!particle.empty() && !hasParticle) surn = joined(particle) + U' ' + *surn;
    }

    // The slashed part that is the surname.
    std::size_t at = 1;
    // "/Smith/ /Jones/" splits into "", "Smith", " ", "Jones" and "". SURN "Jones" sets at to 3,
    // so "Smith" falls to the given names; when nothing matches, at stays 1.
    if (surn && parts.size() > 1) {
        for (std::size_t k = 1; k < parts.size(); ++k) {
            if (sameWords(cleaned(parts[k]), *surn)) {
                at = k;
                break;
            }
        }
    }

    NameParts name;
    if (pieces.givn) {
        name.given = wordsOf(*pieces.givn, true);
    } else {
        // The bound covers a name without slashes, where at is 1 and the single part is all given
        // names.
        for (std::size_t k = 0; k < std::min(at, parts.size()); ++k) {
            for (const std::u32string_view word : wordsOf(parts[k], true)) name.given.push_back(word);
        }
    }
    if (pieces.npfx && !pieces.givn) {
        // "Sir John": the prefix NPFX names is no given name.
        const auto prefix = wordsOf(*pieces.npfx, true);
        std::size_t n = 0;
        while (n < prefix.size() && n < name.given.size() && sameWord(prefix[n], name.given[n])) ++n;
        // The prefix goes only when all its words lead the given names: NPFX "Lt. Col." takes
        // nothing from "Lt. John", as n stops at 1 of 2.
        if (n == prefix.size()) name.given.erase(name.given.begin(), name.given.begin() + static_cast<std::ptrdiff_t>(n));
    }

    // Runs even when NICK is present, because the marked words have to leave the given names
    // either way; NICK then replaces what was found.
    name.nickname = takeNickname(name.given);
    if (pieces.nick) name.nickname = cleaned(*pieces.nick);
    name.surname = surn ? *surn : parts.size() > 1 ? cleaned(parts[at]) : std::u32string{};
    if (pieces.nsfx) {
        name.suffix = cleaned(*pieces.nsfx);
    } else if (at + 1 < parts.size()) {
        name.suffix = cleaned(joined(std::span(parts).subspan(at + 1)));
    }
    if (!name.suffix.empty() && sameWords(name.suffix, name.surname)) name.suffix.clear();
    return name;
}

}  // namespace talverine::gedcom
