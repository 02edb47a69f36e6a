// Databases built with the fixture read back through the program's own
// readers, field by field.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "paf/date.hpp"
#include "paf/records.hpp"
#include "support/fake_platform.hpp"
#include "support/paf_fixture.hpp"

namespace talverine::testing {
namespace {

using paf::DateModifier;
using paf::DateParts;

// A test fills db through its builder calls, calls write() to put the files under a temporary
// folder mapped as drive C:, and then reads them with the paf functions through disk. The reads
// need write() to have run first.
class FixtureRoundTripTest : public ::testing::Test {
protected:
    FixtureRoundTripTest() : disk(drivesFor(root.path()), root.path()) {}

    static platform::DriveMap drivesFor(const std::filesystem::path& c) {
        platform::DriveMap map;
        map.map('C', c);
        return map;
    }

    // Written as paf but read as C:\PAF\, so the reads rely on names matching without regard to
    // case.
    void write() { db.write(root.path() / "paf"); }
    // Throws when the file is missing, because the fatal gtest checks cannot be used in a function
    // that returns a value. gtest reports the exception as a failure of the test.
    platform::ReadOnlyFile open(PafFile file) const {
        auto opened = disk.openRead(std::string(kDirectory) + std::string(fileName(file)));
        if (!opened) throw std::runtime_error("cannot open " + std::string(fileName(file)));
        return std::move(*opened);
    }
    paf::IndividualRecord individual(paf::RecordNumber rin) const {
        return paf::readIndividual(open(PafFile::Individuals), rin);
    }
    paf::MarriageRecord marriage(paf::RecordNumber mrin) const { return paf::readMarriage(open(PafFile::Marriages), mrin); }
    std::string name(paf::RecordNumber number) const { return paf::nameText(disk, kDirectory, number); }
    paf::RecordNumber find(std::string_view text) const { return paf::findName(disk, kDirectory, text); }
    paf::FileHeader header(PafFile file) const {
        const paf::HeaderResult result = paf::readFileHeader(disk, std::string(kDirectory) + std::string(fileName(file)));
        EXPECT_EQ(result.status, paf::HeaderStatus::Ok);
        return result.header;
    }
    std::array<std::string, 4> places(const paf::PlaceNumbers& numbers) const {
        return {name(numbers[0]), name(numbers[1]), name(numbers[2]), name(numbers[3])};
    }

    static constexpr std::string_view kDirectory = "C:\\PAF\\";
    // root stands before disk because members are initialised in this order and disk is built from
    // the folder's path.
    TempFolder root;
    platform::HostDisk disk;
    PafFixture db;
};

TEST_F(FixtureRoundTripTest, EveryIndividualFieldReadsBack) {
    // Record numbers follow the order of the calls: John 1, the deleted person 2, Mary 3, Tom 4
    // and Ann 5. The deleted one keeps its number, so the highest is 5 with four people left.
    auto john = db.person("John Fitzgerald Quincy", "Smith")
                    .title("Dr")
                    .male()
                    .born(1950, 9, 29)
                    .bornIn("Boston", "Suffolk", "Massachusetts", "USA")
                    .christened("ABT 12 OCT 1950")
                    .christenedIn("Cambridge")
                    .died(2001, 2, 3, DateModifier::After)
                    .diedIn("Paris", "", "", "France")
                    .buried("BEF FEB 2001")
                    .buriedIn("Lowell", "Middlesex")
                    .id("A12");
    db.deletedPerson();
    auto mary = db.person("Mary Ann", "Jones").female().id("ABCDEFGHIJKL");
    auto m = db.marriage(john, mary);
    auto tom = db.person("Tom", "Smith");
    auto ann = db.person("Ann", "Smith");
    db.child(m, tom).child(ann);
    write();

    EXPECT_EQ(header(PafFile::Individuals).highestNumber, 5);
    EXPECT_EQ(header(PafFile::Individuals).firstDeleted, 2);
    const paf::IndividualRecord r = individual(john.rin());
    EXPECT_EQ(name(r.surname), "Smith");
    EXPECT_EQ(name(r.given1), "John");
    EXPECT_EQ(name(r.given2), "Fitzgerald");
    EXPECT_EQ(name(r.given3), "Quincy");
    EXPECT_EQ(name(r.title), "Dr");
    EXPECT_EQ(r.sex, 'M');
    using Place = std::array<std::string, 4>;
    // Ties the stored date and place numbers of one event to what they should decode to. Places
    // not given, like the last three of Cambridge, are expected as empty strings.
    struct EventCase {
        paf::PafDate date;
        DateParts parts;
        DateModifier modifier;
        Place place;
        paf::PlaceNumbers numbers;
    };
    for (const EventCase& e : {
             EventCase{r.birthDate, {29, 9, 1950}, DateModifier::Plain, Place{"Boston", "Suffolk", "Massachusetts", "USA"},
                       r.birthPlace},
             EventCase{r.christeningDate, {12, 10, 1950}, DateModifier::About, Place{"Cambridge"}, r.christeningPlace},
             EventCase{r.deathDate, {3, 2, 2001}, DateModifier::After, Place{"Paris", "", "", "France"}, r.deathPlace},
             EventCase{r.burialDate, {0, 2, 2001}, DateModifier::Before, Place{"Lowell", "Middlesex"}, r.burialPlace},
         }) {
        // The parts are day, month and year with 0 for what was not given, so BEF FEB 2001 becomes
        // 0, 2, 2001 and the BEF is kept apart as the modifier.
        EXPECT_EQ(paf::decodeDate(e.date), e.parts);
        EXPECT_EQ(paf::modifierOf(e.date), e.modifier);
        EXPECT_EQ(places(e.numbers), e.place);
    }
    EXPECT_EQ(r.nextSibling, 0);
    EXPECT_EQ(r.firstMarriage, m.mrin());
    EXPECT_EQ(r.parentsMarriage, 0);
    // The field is ten characters filled up with blanks and has no closing zero, so the length has
    // to be given. Mary's twelve characters are cut to the first ten.
    EXPECT_EQ(std::string(r.idNumber.data(), 10), "A12       ");

    // A deleted person is marked by D in the sex byte and holds no surname number.
    EXPECT_EQ(individual(2).sex, 'D');
    EXPECT_EQ(individual(2).surname, 0);
    const paf::IndividualRecord w = individual(mary.rin());
    EXPECT_EQ(w.sex, 'F');
    EXPECT_EQ(std::string(w.idNumber.data(), 10), "ABCDEFGHIJ");
    // Tom leads to Ann, who ends the chain with 0, in the order child() was called.
    EXPECT_EQ(individual(tom.rin()).nextSibling, ann.rin());
    EXPECT_EQ(individual(tom.rin()).parentsMarriage, m.mrin());
    EXPECT_EQ(individual(ann.rin()).nextSibling, 0);
}

TEST_F(FixtureRoundTripTest, EveryMarriageFieldReadsBack) {
    auto john = db.person("John", "Smith").male();
    auto mary = db.person("Mary", "Jones").female();
    auto kate = db.person("Kate", "Brown").female();
    auto first = db.marriage(john, mary).on("14 JUN 1975").in("Reno", "Washoe", "Nevada", "USA").divorced();
    // Takes marriage number 2, so the marriage of John and Kate is 3 and the one after it 4.
    db.deletedMarriage();
    auto second = db.marriage(john, kate).on(1980, 1, 2, DateModifier::About);
    auto third = db.marriage({}, kate);
    auto tom = db.person("Tom", "Smith");
    first.child(tom);
    write();

    EXPECT_EQ(header(PafFile::Marriages).highestNumber, 4);
    EXPECT_EQ(header(PafFile::Marriages).firstDeleted, 2);
    const paf::MarriageRecord m = marriage(first.mrin());
    EXPECT_EQ(m.husband, john.rin());
    EXPECT_EQ(m.wife, mary.rin());
    EXPECT_EQ(m.firstChild, tom.rin());
    EXPECT_EQ(paf::decodeDate(m.marriageDate), (DateParts{14, 6, 1975}));
    EXPECT_EQ(places(m.marriagePlace), (std::array<std::string, 4>{"Reno", "Washoe", "Nevada", "USA"}));
    // Marriages are chained once for each spouse: John goes from 1 to 3 and ends there, while Kate
    // starts at 3 and goes on to 4.
    EXPECT_EQ(m.husbandNextMarriage, second.mrin());
    EXPECT_EQ(m.wifeNextMarriage, 0);
    // Y is stored for divorced, a blank for a marriage without that call, and D for a deleted
    // record.
    EXPECT_EQ(m.status, 'Y');
    EXPECT_EQ(marriage(2).status, 'D');
    EXPECT_EQ(marriage(2).husband, 0);

    const paf::MarriageRecord s = marriage(second.mrin());
    EXPECT_EQ(paf::modifierOf(s.marriageDate), DateModifier::About);
    EXPECT_EQ(s.status, ' ');
    EXPECT_EQ(s.husbandNextMarriage, 0);
    EXPECT_EQ(s.wifeNextMarriage, third.mrin());
    EXPECT_EQ(marriage(third.mrin()).husband, 0);
    EXPECT_EQ(individual(kate.rin()).firstMarriage, second.mrin());
}

TEST_F(FixtureRoundTripTest, FindNameReachesEveryText) {
    // Sm, Smith and Smithson begin alike, so a search that compared just the beginning could stop
    // at the wrong one. The last text is split into two literals because the b and e after \x8E
    // would be read as further hex digits.
    const std::vector<std::string> texts = {"Smith", "Jones", "John", "Mary", "Boston", "Zebedee", "Aaron",
                                            "Sm",    "Smithson", "O'Brien", "van Dyke", "\x8E" "berg"};
    for (const std::string& text : texts) db.person({}, text).bornIn("Place " + text);
    // Differs from the earlier Smith in case alone; a search for Smith must still end at the first
    // spelling.
    db.person("SMITH", "smith");
    write();

    for (const std::string& text : texts) {
        for (const std::string& typed : {text, "Place " + text}) {
            const paf::RecordNumber number = find(typed);
            ASSERT_GT(number, 0) << typed;
            EXPECT_EQ(name(number), typed);
        }
    }
    EXPECT_EQ(find("smith"), find("Smith"));
    EXPECT_EQ(find("SMITHSON "), 0);
    EXPECT_EQ(find("Smyth"), 0);
    EXPECT_EQ(find(""), 0);
}

TEST(FixtureDateTest, TypedDatesPackAsThePafFormHasThem) {
    // monthCode is checked apart from parts because SEE NOTE decodes to 0, 0, 0 just like an empty
    // date, and the raw month code carries the difference.
    struct Case { const char* text; DateParts parts; int monthCode; DateModifier modifier; };
    for (const Case& c : {Case{"29 SEP 1950", {29, 9, 1950}, 9, DateModifier::Plain},
                          Case{"abt 12 jan 1952", {12, 1, 1952}, 1, DateModifier::About},
                          Case{"BEF 1900", {0, 0, 1900}, 0, DateModifier::Before},
                          Case{"AFT DEC 1800", {0, 12, 1800}, 12, DateModifier::After},
                          Case{"5 MAY", {5, 5, 0}, 5, DateModifier::Plain},
                          Case{"SEE NOTE", {0, 0, 0}, paf::kSeeNoteMonth, DateModifier::Plain},
                          Case{"", {0, 0, 0}, 0, DateModifier::Plain}}) {
        const paf::PafDate date = parseDate(c.text);
        EXPECT_EQ(paf::decodeDate(date), c.parts) << c.text;
        EXPECT_EQ(paf::monthCodeOf(date), c.monthCode) << c.text;
        EXPECT_EQ(paf::modifierOf(date), c.modifier) << c.text;
    }
    // A month written in full, a day above 31, parts in the wrong order, a modifier with no date
    // and a month given as a number are refused with an exception.
    for (const char* bad : {"12 JANUARY 1950", "32 JAN 1950", "1950 JAN", "ABT", "12 12 1950"})
        EXPECT_THROW(parseDate(bad), std::invalid_argument) << bad;
}

TEST_F(FixtureRoundTripTest, PatchesDamageTheWrittenFiles) {
    auto a = db.person("A", "Smith");
    auto b = db.person("B", "Smith");
    db.child(db.marriage({}, {}), a).child(b);
    // Positions are counted from 1 within the record: 75 is nextSibling and 11 is sex. A name
    // record has 21 bytes, so 21 * 2 + 2 = 44 bytes keep the header record, name 1 and the left
    // link of name 2.
    db.patchNumber(PafFile::Individuals, b.rin(), 75, a.rin())  // a sibling loop
        .patchHeader(PafFile::Marriages, 9, 0)
        .patch(PafFile::Individuals, a.rin(), 11, "X")
        .truncate(PafFile::Names, 21 * 2 + 2);
    write();

    EXPECT_EQ(individual(b.rin()).nextSibling, a.rin());
    EXPECT_EQ(individual(a.rin()).sex, 'X');
    // The patched header claims nine marriages where one was added; the reader returns the number
    // as it stands.
    EXPECT_EQ(header(PafFile::Marriages).highestNumber, 9);
    EXPECT_EQ(name(1), "B");
    EXPECT_EQ(name(2), "");  // cut before its text: reads as zeros
}

}  // namespace
}  // namespace talverine::testing
