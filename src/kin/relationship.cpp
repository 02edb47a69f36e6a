/*
 * Turns a relationship, given as a kind, two generation counts and two sexes, into an English
 * phrase, and ranks two relationships by closeness. relationshipWords chooses a branch by kind;
 * the blood branch splits into ancestors, descendants and collaterals, and the two in-law branches
 * reuse it for relatives that have no short name of their own. The helpers share no state and
 * build strings from their arguments alone, so call order is free. closer works apart from the
 * wording, on kind, degree, half and up.
 */
#include "kin/relationship.hpp"

#include <array>
#include <cstdlib>
#include <string_view>
#include <tuple>

namespace talverine::kin {

namespace {

using Kind = Relationship::Kind;

// The word of a sex: "father", "mother", or the one that fits both.
struct Words {
    std::string_view male;
    std::string_view female;
    std::string_view either;
};

std::string pick(Sex sex, const Words& words) {
    switch (sex) {
        case Sex::Male: return std::string(words.male);
        case Sex::Female: return std::string(words.female);
        case Sex::Unknown: break;
    }
    return std::string(words.either);
}

// A word with a prefix of generations, where the word for either sex is
// the two words joined: "great-aunt or great-uncle".
std::string picked(Sex sex, const std::string& prefix, std::string_view female, std::string_view male) {
    if (sex == Sex::Male) return prefix + std::string(male);
    if (sex == Sex::Female) return prefix + std::string(female);
    return prefix + std::string(female) + " or " + prefix + std::string(male);
}

// "2nd", "3rd", "11th", "21st".
std::string numberedOrdinal(int n) {
    const int lastTwo = n % 100;
    const int last = n % 10;
    const char* suffix = "th";
    // The last two digits decide first: 112 leaves 12 and keeps "th", while 122 leaves 22 and goes
    // on to "nd".
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1) suffix = "st";
        if (last == 2) suffix = "nd";
        if (last == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

// "first" to "tenth", then "11th": cousins are counted in words.
std::string ordinalWord(int n) {
    static constexpr std::array<std::string_view, 10> kWords = {"first", "second", "third",  "fourth", "fifth",
                                                                 "sixth", "seventh", "eighth", "ninth", "tenth"};
    if (n >= 1 && n <= 10) return std::string(kWords[static_cast<std::size_t>(n - 1)]);
    return numberedOrdinal(n);
}

// The generations beyond the first two of a line: "", "great-",
// "2nd great-" (a great-grandparent's parent).
std::string greats(int beyond) {
    // Callers pass the generations less two, so a grandparent (2 - 2 = 0) gets no prefix.
    if (beyond <= 0) return {};
    if (beyond == 1) return "great-";
    return numberedOrdinal(beyond) + " great-";
}

std::string ancestorWords(int up, Sex sex) {
    if (up == 1) return pick(sex, {"father", "mother", "parent"});
    return greats(up - 2) + pick(sex, {"grandfather", "grandmother", "grandparent"});
}

std::string descendantWords(int down, Sex sex) {
    if (down == 1) return pick(sex, {"son", "daughter", "child"});
    return greats(down - 2) + pick(sex, {"grandson", "granddaughter", "grandchild"});
}

std::string removedWords(int times) {
    if (times == 0) return {};
    if (times == 1) return " once removed";
    if (times == 2) return " twice removed";
    return " " + std::to_string(times) + " times removed";
}

// Both counts must be at least 1; bloodWords takes the direct lines out beforehand.
std::string collateralWords(int up, int down, Sex sex) {
    if (up == 1 && down == 1) return pick(sex, {"brother", "sister", "sibling"});
    // A sibling of a grandparent is a great-aunt, as a grandparent's parent
    // is a great-grandparent; a grandchild of a sibling is a grandniece.
    if (down == 1) return picked(sex, greats(up - 2), "aunt", "uncle");
    // Nieces start at down 2 and "grand" comes in at 3, so greats counts from there: down 4 gives
    // greats(1) + "grand", a "great-grandniece".
    if (up == 1) return picked(sex, down == 2 ? std::string() : down == 3 ? "grand" : greats(down - 3) + "grand",
                               "niece", "nephew");
    // The shorter side gives the cousin's number and the difference the removal: up 2, down 4 is 2
    // - 1 = "first cousin" and "twice removed".
    return ordinalWord(std::min(up, down) - 1) + " cousin" + removedWords(std::abs(up - down));
}

// The half flag has no effect on direct lines, which return before it is read. It takes a space
// before cousins ("half first cousin") and a hyphen before the rest.
std::string bloodWords(int up, int down, bool half, Sex sex) {
    if (down == 0) return ancestorWords(up, sex);
    if (up == 0) return descendantWords(down, sex);
    const std::string words = collateralWords(up, down, sex);
    if (!half) return words;
    return (up >= 2 && down >= 2 ? "half " : "half-") + words;
}

std::string spouseWord(Sex sex) { return pick(sex, {"husband", "wife", "spouse"}); }

// The three short forms ignore half, so a half-brother's wife is also a "sister-in-law".
std::string spouseOfRelativeWords(const Relationship& r) {
    if (r.up == 1 && r.down == 0) return pick(r.sex, {"stepfather", "stepmother", "stepparent"});
    if (r.up == 0 && r.down == 1) return pick(r.sex, {"son-in-law", "daughter-in-law", "child-in-law"});
    if (r.up == 1 && r.down == 1) return pick(r.sex, {"brother-in-law", "sister-in-law", "sibling-in-law"});
    // Two sexes are in play: r.sex picks husband or wife, r.linkSex words the relative between, as
    // in "wife of your uncle".
    return spouseWord(r.sex) + " of your " + bloodWords(r.up, r.down, r.half, r.linkSex);
}

std::string relativeOfSpouseWords(const Relationship& r) {
    if (r.up == 1 && r.down == 0) return pick(r.sex, {"father-in-law", "mother-in-law", "parent-in-law"});
    if (r.up == 0 && r.down == 1) return pick(r.sex, {"stepson", "stepdaughter", "stepchild"});
    if (r.up == 1 && r.down == 1) return pick(r.sex, {"brother-in-law", "sister-in-law", "sibling-in-law"});
    // Here the sexes swap roles: r.sex words the blood relative and r.linkSex the spouse.
    return bloodWords(r.up, r.down, r.half, r.sex) + " of your " + spouseWord(r.linkSex);
}

// An explicit rank is needed because the enum declares Blood before Spouse, so its own values
// would put a cousin ahead of a wife.
int kindOrder(Kind kind) {
    switch (kind) {
        case Kind::You: return 0;
        case Kind::Spouse: return 1;
        case Kind::Blood: return 2;
        case Kind::SpouseOfRelative: return 3;
        case Kind::RelativeOfSpouse: return 4;
    }
    return 5;
}

}  // namespace

Sex sexOf(char code) {
    if (code == 'M') return Sex::Male;
    if (code == 'F') return Sex::Female;
    return Sex::Unknown;
}

// Tuples compare left to right and the lower value wins. A nephew (up 1, down 2) and an uncle (up
// 2, down 1) tie at degree 3, so up decides for the nephew. Sexes are not compared; relationships
// that differ only there are closer in neither direction.
bool closer(const Relationship& a, const Relationship& b) {
    const auto rank = [](const Relationship& r) { return std::tuple(kindOrder(r.kind), r.degree(), r.half, r.up); };
    return rank(a) < rank(b);
}

std::string relationshipWords(const Relationship& relationship) {
    switch (relationship.kind) {
        case Kind::You: return "you";
        case Kind::Spouse: return spouseWord(relationship.sex);
        case Kind::Blood: return bloodWords(relationship.up, relationship.down, relationship.half, relationship.sex);
        case Kind::SpouseOfRelative: return spouseOfRelativeWords(relationship);
        case Kind::RelativeOfSpouse: return relativeOfSpouseWords(relationship);
    }
    return {};
}

}  // namespace talverine::kin
