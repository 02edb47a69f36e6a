/*
 * Checks the words by which relatives are named, how far the search for them reaches, and how it
 * copes with damaged links. Family builds one set of people in a database fixture and keeps their
 * record numbers by given name. kinWords writes that database to a fake drive, opens its links,
 * has findKin search from one person and turns each relationship found into words, again by given
 * name. The tests compare these maps for several starting people and bounds, or first patch single
 * bytes in a copy of the database.
 */
#include "kin/kin.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_platform.hpp"
#include "support/paf_fixture.hpp"

namespace talverine::kin {
namespace {

using paf::RecordNumber;
using testing::PafFile;
using testing::PafFixture;
using testing::PersonRef;

// Bytes of the records the damage is made with.
constexpr std::size_t kParentsMarriageByte = 79;
constexpr std::size_t kNextSiblingByte = 75;
// Counted in a marriage record; the two above are counted in the record of a person.
constexpr std::size_t kFirstChildByte = 5;

// Anna's family: every word a relative of hers is named by, in six
// generations, with half-siblings, step-parents, in-laws, cousins removed
// and a niece who married a cousin.
struct Family {
    PafFixture db;
    // Keyed by given name alone, so no name may be used twice: the second person would hide the
    // first and the counts in kinWords would no longer agree.
    std::map<std::string, RecordNumber> rins;

    PersonRef add(const std::string& given, char sex) {
        PersonRef person = db.person(given, "Kin").sex(sex);
        rins[given] = person.rin();
        return person;
    }

    Family() {
        const auto ezra = add("Ezra", 'M'), edith = add("Edith", 'F');
        const auto greta = add("Greta", 'F'), hugo = add("Hugo", 'M');
        db.marriage(ezra, edith).child(greta);
        const auto gustav = add("Gustav", 'M'), wilma = add("Wilma", 'F'), ulrich = add("Ulrich", 'M');
        db.marriage(hugo, greta).child(gustav).child(ulrich);
        const auto frank = add("Frank", 'M'), maria = add("Maria", 'F'), alma = add("Alma", 'F');
        db.marriage(gustav, wilma).child(frank).child(alma);
        // The damage test counts on this place: Anna, Bruno and Sam are added in a row, so Sam is
        // Anna's number plus 2, and the marriage of their parents is the fourth made, MRIN 4. Add
        // people or marriages after this family, not before or within it. Sam's sex is left blank,
        // which gives "sibling" and not brother or sister.
        const auto anna = add("Anna", 'F'), bruno = add("Bruno", 'M'), sam = add("Sam", ' ');
        db.marriage(frank, maria).child(anna).child(bruno).child(sam);
        const auto stella = add("Stella", 'F'), hilda = add("Hilda", 'F'), stefan = add("Stefan", 'M');
        db.marriage(frank, stella).child(hilda);
        // Without a child this marriage still makes Stefan the stepfather of Maria's children.
        db.marriage(stefan, maria);
        // Alma's children, first cousins, and theirs.
        const auto otto = add("Otto", 'M'), carl = add("Carl", 'M'), clara = add("Clara", 'F');
        const auto henry = add("Henry", 'M'), cora = add("Cora", 'F'), cleo = add("Cleo", 'F');
        db.marriage(otto, alma).child(carl).child(clara);
        db.marriage(henry, clara);
        db.marriage(carl, cora).child(cleo);
        // Bruno's line, and his daughter Nora, who married her father's
        // cousin Carl: Dora is Anna's grandniece and first cousin once
        // removed, and grandniece is the nearer; Carl stays a cousin, not
        // the husband of a niece.
        const auto beth = add("Beth", 'F'), nils = add("Nils", 'M'), nora = add("Nora", 'F');
        const auto nell = add("Nell", 'F'), gary = add("Gary", 'M'), dora = add("Dora", 'F');
        db.marriage(bruno, beth).child(nils).child(nora);
        db.marriage(nils, nell).child(gary);
        // Dora is reached from Anna in 4 steps through Bruno, one up and three down, and in 5
        // through Carl, two up and three down.
        db.marriage(carl, nora).child(dora);
        // Ulrich's line: second cousins.
        const auto u1 = add("Ursel", 'F'), u2 = add("Udo", 'M'), u3 = add("Uta", 'F'), u4 = add("Uwe", 'M');
        // These marriages have one known partner, by turns the husband and the wife, so the line
        // must be followed past an empty side. Anna is 3 generations below Hugo and Greta and Udo
        // is too, which makes them second cousins; Uwe is 5 below, hence twice removed.
        db.marriage(ulrich, std::nullopt).child(u1);
        db.marriage(std::nullopt, u1).child(u2);
        db.marriage(u2, std::nullopt).child(u3);
        db.marriage(std::nullopt, u3).child(u4);
        // Anna's husband, his family and his son by his first wife.
        const auto harald = add("Harald", 'M'), hans = add("Hans", 'M'), mona = add("Mona", 'F');
        const auto bernt = add("Bernt", 'M'), ex = add("Ex", 'F'), stig = add("Stig", 'M');
        db.marriage(hans, mona).child(harald).child(bernt);
        db.marriage(harald, ex).child(stig);
        const auto sven = add("Sven", 'M'), dagny = add("Dagny", 'F'), dina = add("Dina", 'F');
        const auto leif = add("Leif", 'M'), gina = add("Gina", 'F');
        db.marriage(harald, anna).child(sven).child(dagny);
        db.marriage(sven, dina).child(gina);
        db.marriage(leif, dagny);
    }
};

// The kin of `start`, by given name, as their words.
std::map<std::string, std::string> kinWords(const Family& family, const std::string& start, const KinOptions& options,
                                            const PafFixture* written = nullptr, std::string* damage = nullptr) {
    testing::FakePlatform fake;
    (written ? *written : family.db).write(fake.driveC() / "DATA");
    // The files read are those of the damaged copy when one is given, while names are still looked
    // up in the family. That works because patching bytes leaves the record numbers as they were.
    const auto links = FamilyLinks::open(fake.disk, "C:\\DATA\\");
    EXPECT_TRUE(links.has_value());
    // The expectation above does not leave the function, so this return keeps the missing links
    // from being used.
    if (!links) return {};
    const Kin kin = findKin(*links, family.rins.at(start), options);
    if (damage) *damage = kin.damage();
    std::map<std::string, std::string> words;
    // Only named people are looked up here, so someone found without a name would go unseen but
    // for the comparison of sizes below.
    for (const auto& [given, rin] : family.rins)
        if (const Relationship* relationship = kin.of(rin)) words[given] = relationshipWords(*relationship);
    EXPECT_EQ(kin.size(), words.size());
    return words;
}

TEST(Kin, NamesEachRelativeOfAFamilyByTheNearestWay) {
    const Family family;
    // The whole map is compared, so a relative too many fails as well as one missing. Blood goes
    // before marriage even where it is longer: Carl is 4 steps away as a cousin and only 3 as the
    // husband of Nora, yet he is named a cousin. Cleo is 2 up and 3 down, which is a first cousin
    // once removed.
    const std::map<std::string, std::string> expected = {
        {"Anna", "you"},
        {"Frank", "father"},
        {"Maria", "mother"},
        {"Gustav", "grandfather"},
        {"Wilma", "grandmother"},
        {"Greta", "great-grandmother"},
        {"Hugo", "great-grandfather"},
        {"Ezra", "2nd great-grandfather"},
        {"Edith", "2nd great-grandmother"},
        {"Bruno", "brother"},
        {"Sam", "sibling"},
        {"Hilda", "half-sister"},
        {"Stella", "stepmother"},
        {"Stefan", "stepfather"},
        {"Alma", "aunt"},
        {"Otto", "husband of your aunt"},
        {"Ulrich", "great-uncle"},
        {"Carl", "first cousin"},
        {"Clara", "first cousin"},
        {"Henry", "husband of your first cousin"},
        {"Cora", "wife of your first cousin"},
        {"Cleo", "first cousin once removed"},
        {"Ursel", "first cousin once removed"},
        {"Udo", "second cousin"},
        {"Uta", "second cousin once removed"},
        {"Uwe", "second cousin twice removed"},
        {"Beth", "sister-in-law"},
        {"Nils", "nephew"},
        {"Nell", "wife of your nephew"},
        {"Gary", "grandnephew"},
        {"Nora", "niece"},
        {"Dora", "grandniece"},
        {"Harald", "husband"},
        {"Hans", "father-in-law"},
        {"Mona", "mother-in-law"},
        {"Bernt", "brother-in-law"},
        {"Stig", "stepson"},
        {"Sven", "son"},
        {"Dagny", "daughter"},
        {"Dina", "daughter-in-law"},
        {"Leif", "son-in-law"},
        {"Gina", "granddaughter"},
    };
    // Harald's first wife is no relative of his, nor of Anna.
    EXPECT_EQ(kinWords(family, "Anna", {8, true}), expected);
}

// From the other side: the same links read from Dora and from Hilda.
TEST(Kin, NamesTheWordsFromAnyoneOfTheFamily) {
    const Family family;
    const auto dora = kinWords(family, "Dora", {8, true});
    // Anna is 3 up and 1 down from Dora through Nora, Bruno and Frank. The way through Carl takes
    // 5 steps, so the great-aunt wins over the cousin.
    EXPECT_EQ(dora.at("Anna"), "great-aunt");
    EXPECT_EQ(dora.at("Bruno"), "grandfather");
    EXPECT_EQ(dora.at("Carl"), "father");
    EXPECT_EQ(dora.at("Cleo"), "half-sister");
    EXPECT_EQ(dora.at("Cora"), "stepmother");
    EXPECT_EQ(dora.at("Alma"), "grandmother");
    const auto hilda = kinWords(family, "Hilda", {8, true});
    // Hilda and Anna share only their father. The half carries on to Bruno's son, but Alma is a
    // full aunt because she and Frank have both parents in common.
    EXPECT_EQ(hilda.at("Anna"), "half-sister");
    EXPECT_EQ(hilda.at("Nils"), "half-nephew");
    EXPECT_EQ(hilda.at("Maria"), "stepmother");
    EXPECT_EQ(hilda.at("Alma"), "aunt");
    const auto harald = kinWords(family, "Harald", {4, true});
    EXPECT_EQ(harald.at("Frank"), "father-in-law");
    EXPECT_EQ(harald.at("Bruno"), "brother-in-law");
    // Alma is 3 steps from Anna, past the relatives who have an in-law word of their own, so she
    // is named by way of the wife.
    EXPECT_EQ(harald.at("Alma"), "aunt of your wife");
    EXPECT_EQ(harald.at("Dagny"), "daughter");
}

TEST(Kin, TheDegreeAndTheInLawsBoundTheKin) {
    const Family family;
    struct Bound {
        KinOptions options;
        std::vector<std::string> in;
        std::vector<std::string> out;
    };
    // Steps up and down are counted, and a marriage adds none: with a degree of 1, Dina comes in
    // through the son and Hans through the husband, while Bruno takes 2 steps. With 6, Udo at 3 up
    // and 3 down is just inside and Uta at 7 is out. The default reaches Carl at 4 but not Cleo at
    // 5. Without in-laws, step-parents and the person's own husband go too.
    const std::vector<Bound> bounds = {
        {{}, {"Ezra", "Ulrich", "Carl", "Gary", "Dora", "Cora", "Hans", "Stig"}, {"Cleo", "Udo", "Ursel", "Ex"}},
        {{1, true}, {"Frank", "Harald", "Stefan", "Sven", "Dina", "Hans"}, {"Bruno", "Gustav", "Gina", "Bernt"}},
        {{6, true}, {"Udo", "Cleo"}, {"Uta", "Uwe"}},
        {{4, false}, {"Anna", "Frank", "Carl", "Dora"}, {"Harald", "Stella", "Stefan", "Beth", "Hans", "Stig", "Cora"}},
    };
    for (const Bound& bound : bounds) {
        const auto words = kinWords(family, "Anna", bound.options);
        for (const std::string& given : bound.in) EXPECT_TRUE(words.contains(given)) << given;
        for (const std::string& given : bound.out) EXPECT_FALSE(words.contains(given)) << given;
    }
}

// Damage that would make a walk go round for ever is cut and told once;
// links to records that are not there lead nowhere.
TEST(Kin, CutsTheLoopsOfADamagedDatabaseAndTellsThem) {
    const Family family;
    const RecordNumber frank = family.rins.at("Frank");
    const RecordNumber anna = family.rins.at("Anna");
    struct Damage {
        const char* what;
        // A plain function pointer takes only lambdas that capture nothing, so the record numbers
        // are handed in as arguments.
        void (*make)(PafFixture&, RecordNumber frank, RecordNumber anna);
        std::string told;
    };
    // MRIN 4 is the marriage of Frank and Maria. The first damage makes it the marriage of Frank's
    // own parents, so going up from him leads back to him. The second closes the row of children
    // into Anna, Bruno, Sam, Anna. The third puts Frank among his own children. The last names a
    // child that the file does not have, which leads nowhere and is not told as damage, hence the
    // empty text.
    const std::vector<Damage> damages = {
        {"Frank is his own father",
         [](PafFixture& db, RecordNumber f, RecordNumber) { db.patchNumber(PafFile::Individuals, f, kParentsMarriageByte, 4); },
         "is his or her own ancestor"},
        {"Sam's next sibling is Anna again",
         [](PafFixture& db, RecordNumber, RecordNumber a) { db.patchNumber(PafFile::Individuals, a + 2, kNextSiblingByte, a); },
         "the children of MRIN 4 come back to RIN " + std::to_string(anna)},
        {"Frank's first child with Maria is Frank",
         [](PafFixture& db, RecordNumber f, RecordNumber) { db.patchNumber(PafFile::Marriages, 4, kFirstChildByte, f); },
         "RIN " + std::to_string(frank) + " is a child of his or her own marriage MRIN 4"},
        {"a first child beyond the file",
         [](PafFixture& db, RecordNumber, RecordNumber) { db.patchNumber(PafFile::Marriages, 4, kFirstChildByte, 30000); },
         ""},
    };
    for (const Damage& damage : damages) {
        // A fresh copy each time, so the damages do not add up.
        PafFixture damaged = family.db;
        damage.make(damaged, frank, anna);
        std::string told;
        const auto words = kinWords(family, "Anna", {8, true}, &damaged, &told);
        // Cutting a loop must not cost the rest: the start and her husband are still found in each
        // case.
        EXPECT_EQ(words.at("Anna"), "you") << damage.what;
        EXPECT_EQ(words.at("Harald"), "husband") << damage.what;
        if (damage.told.empty()) EXPECT_EQ(told, "") << damage.what;
        else EXPECT_NE(told.find(damage.told), std::string::npos) << damage.what << ": " << told;
    }
}

TEST(Kin, SomeoneWhoIsNotAPersonOfTheDatabaseHasNoKin) {
    Family family;
    family.db.deletedPerson();
    // The deleted record was added last and record numbers start at 1, so its number equals the
    // count of records.
    family.rins["deleted"] = static_cast<RecordNumber>(family.db.database().people.size());
    family.rins["beyond"] = 30000;
    // Not even the start itself is in the result, where a living person would be "you".
    for (const char* start : {"deleted", "beyond"}) EXPECT_TRUE(kinWords(family, start, {}).empty()) << start;
}

}  // namespace
}  // namespace talverine::kin
