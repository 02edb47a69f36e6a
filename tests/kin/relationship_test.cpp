/*
 * Checks two functions on hand-built Relationship values, with no tree or database behind them. A
 * table pairs relationships with the exact words relationshipWords must give, and a list written
 * from nearest to farthest checks closer on its pairs. The tests share nothing but the short names
 * for the sexes, so either can change alone.
 */
#include "kin/relationship.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talverine::kin {
namespace {

using Kind = Relationship::Kind;
constexpr Sex M = Sex::Male;
constexpr Sex F = Sex::Female;
constexpr Sex U = Sex::Unknown;

struct Case {
    Relationship relationship;
    std::string words;
};

// The words of the lines beyond the few generations a family fixture
// holds, and those that name no sex.
TEST(RelationshipWords, NameEachLineAsGenealogistsSayIt) {
    // The numbers are generations up from you to the shared ancestor and down again, then half,
    // the person's own sex, and for the two kinds by marriage the sex of the one in between. Five
    // up and none down is a 3rd great-grandfather, the ordinal being two less. For cousins the
    // smaller number less one names the cousin and the difference is the removal, so 3 up and 6
    // down is a second cousin 3 times removed.
    const std::vector<Case> cases = {
        {{Kind::You, 0, 0, false, F}, "you"},
        {{Kind::Blood, 1, 0, false, U}, "parent"},
        {{Kind::Blood, 5, 0, false, M}, "3rd great-grandfather"},
        {{Kind::Blood, 13, 0, false, F}, "11th great-grandmother"},
        {{Kind::Blood, 0, 1, false, U}, "child"},
        {{Kind::Blood, 0, 3, false, F}, "great-granddaughter"},
        {{Kind::Blood, 0, 4, false, U}, "2nd great-grandchild"},
        {{Kind::Blood, 1, 1, false, U}, "sibling"},
        {{Kind::Blood, 1, 1, true, U}, "half-sibling"},
        {{Kind::Blood, 2, 1, false, U}, "aunt or uncle"},
        {{Kind::Blood, 4, 1, false, F}, "2nd great-aunt"},
        {{Kind::Blood, 4, 1, false, U}, "2nd great-aunt or 2nd great-uncle"},
        {{Kind::Blood, 2, 1, true, M}, "half-uncle"},
        {{Kind::Blood, 1, 2, false, U}, "niece or nephew"},
        {{Kind::Blood, 1, 4, false, M}, "great-grandnephew"},
        {{Kind::Blood, 1, 5, false, F}, "2nd great-grandniece"},
        {{Kind::Blood, 2, 2, true, U}, "half first cousin"},
        {{Kind::Blood, 4, 4, false, M}, "third cousin"},
        {{Kind::Blood, 3, 6, false, F}, "second cousin 3 times removed"},
        {{Kind::Blood, 12, 12, false, F}, "11th cousin"},
        {{Kind::Spouse, 0, 0, false, U}, "spouse"},
        {{Kind::SpouseOfRelative, 1, 0, false, U, F}, "stepparent"},
        {{Kind::SpouseOfRelative, 0, 1, false, U, M}, "child-in-law"},
        {{Kind::SpouseOfRelative, 2, 0, false, M, F}, "husband of your grandmother"},
        {{Kind::SpouseOfRelative, 1, 2, false, F, M}, "wife of your nephew"},
        {{Kind::SpouseOfRelative, 2, 2, true, U, U}, "spouse of your half first cousin"},
        {{Kind::RelativeOfSpouse, 1, 0, false, U, M}, "parent-in-law"},
        {{Kind::RelativeOfSpouse, 1, 1, false, U, F}, "sibling-in-law"},
        {{Kind::RelativeOfSpouse, 0, 1, false, M, F}, "stepson"},
        {{Kind::RelativeOfSpouse, 2, 0, false, F, M}, "grandmother of your husband"},
        {{Kind::RelativeOfSpouse, 2, 2, false, M, U}, "first cousin of your spouse"},
    };
    for (const Case& c : cases) EXPECT_EQ(relationshipWords(c.relationship), c.words);
}

TEST(RelationshipWords, CloserPutsYouAndYourSpouseFirstThenBloodByDegree) {
    const Relationship you{Kind::You};
    const Relationship husband{Kind::Spouse, 0, 0, false, M};
    const Relationship father{Kind::Blood, 1, 0, false, M};
    const Relationship stepfather{Kind::SpouseOfRelative, 1, 0, false, M, F};
    const Relationship fatherInLaw{Kind::RelativeOfSpouse, 1, 0, false, M, M};
    const Relationship cousin{Kind::Blood, 2, 2, false, M};
    const Relationship halfCousin{Kind::Blood, 2, 2, true, M};
    const Relationship grandnephew{Kind::Blood, 1, 3, false, M};
    // The cousins and the grandnephew are all four steps away (2 + 2 and 1 + 3), so fewer
    // generations up comes first, then full before half. The stepfather and father-in-law are one
    // step away yet stand last, as kind outranks degree.
    const std::vector<Relationship> nearestFirst = {you,    husband,    father,     grandnephew,
                                                    cousin, halfCousin, stepfather, fatherInLaw};
    // Pairs run both ways and include an entry with itself, where i < j is false, so closer must
    // be a strict ordering fit for sorting.
    for (std::size_t i = 0; i < nearestFirst.size(); ++i)
        for (std::size_t j = 0; j < nearestFirst.size(); ++j)
            EXPECT_EQ(closer(nearestFirst[i], nearestFirst[j]), i < j) << i << " " << j;
}

}  // namespace
}  // namespace talverine::kin
