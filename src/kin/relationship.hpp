#pragma once
// How one person is related to another ("you", the person whose kin are
// listed), and the words a genealogist would use for it: "grandmother",
// "half-brother", "first cousin once removed", "husband of your niece".

#include <cstdint>
#include <string>

namespace talverine::kin {

enum class Sex : std::uint8_t { Male, Female, Unknown };

// The sex byte of an individual's record.
Sex sexOf(char code);

struct Relationship {
    enum class Kind : std::uint8_t {
        You,
        Blood,             // a relative: up to the nearest common ancestor and down again
        Spouse,            // your husband or wife
        SpouseOfRelative,  // up and down lead to the relative whose spouse this is
        RelativeOfSpouse,  // up and down lead from your spouse to this person
    };
    Kind kind = Kind::You;
    // Generations from you (or your spouse) up to the nearest common
    // ancestor, and from there down to the relative.
    std::int8_t up = 0;
    std::int8_t down = 0;
    // Only one of the common ancestors' couple is shared: a half-sibling's line.
    bool half = false;
    Sex sex = Sex::Unknown;      // of the person named
    Sex linkSex = Sex::Unknown;  // of the relative (SpouseOfRelative) or of your spouse (RelativeOfSpouse)

    // The civil-law degree of the blood link: one for each generation up
    // and down (a parent 1, a sibling 2, a first cousin 4).
    int degree() const { return up + down; }
    bool operator==(const Relationship&) const = default;
};

// True when `a` is the closer of two ways of being related, the one to
// name: you, then your spouse, then blood before marriage (a cousin who
// married your brother is your cousin), each by degree, full before half,
// the nearer common ancestor first.
bool closer(const Relationship& a, const Relationship& b);

// "mother", "2nd great-grandfather", "half-sister", "grandnephew",
// "second cousin twice removed", "mother-in-law", "stepfather", "wife of
// your first cousin", "you". Where the sex is not known, the word that
// fits both ("parent", "sibling", "aunt or uncle").
std::string relationshipWords(const Relationship& relationship);

}  // namespace talverine::kin
