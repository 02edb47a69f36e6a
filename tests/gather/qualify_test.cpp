/*
 * Calls qualifyIndividual and qualifyMarriage directly, without the run around them, and reads
 * what they put into TEMP.FIL. Qualifier does the set-up a run would do: it stores the options,
 * writes the fixture, opens the files, passes each given record number to the function for the
 * event kind, then flushes and reads the records back. For each kind, one table test settles which
 * events pass, and a second test checks what the written records hold. RINs and MRINs follow the
 * order in which the fixture gets its people and marriages, and the expected values depend on
 * that.
 */
#include "gather/qualify.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "support/run_harness.hpp"

namespace talverine::gather {
namespace {

using testing::PafFile;
using testing::PafFixture;
using testing::PersonRef;
using testing::RunHarness;

// The options a case changes; the rest keep their start values.
struct Options {
    // With these values a year must lie from 100 to 2026, both included, so a date without a year,
    // which counts as year 0, fails unless a case lowers onlyAfter to 0.
    bool living = false;
    std::int16_t onlyBefore = 2026;
    std::int16_t onlyAfter = 100;
    // The year from which the living-only limits are counted; it plays no part in the two year
    // limits above.
    std::int16_t currentYear = 2026;
};

// A run of its own for each case.
class Qualifier {
public:
    // The kind is fixed for the life of the object and decides whether the numbers given to
    // qualify are RINs or MRINs.
    explicit Qualifier(run::EventKindValue kind = run::kBirthdays) { harness_.context.EventKind = kind; }

    // Opens the database as the driver does, then qualifies `numbers` (RINs
    // for birthdays, MRINs for anniversaries) and gives TEMP.FIL.
    std::vector<run::EventRecord> qualify(const PafFixture& db, std::initializer_list<paf::RecordNumber> numbers,
                                     Options options = {}) {
        run::RunContext& context = harness_.context;
        context.LivingOnly = run::asBoolean(options.living);
        context.OnlyBefore = options.onlyBefore;
        context.OnlyAfter = options.onlyAfter;
        context.CurrentYear = options.currentYear;
        // The database must be in the folder before the headers are read and the files opened
        // below.
        harness_.write(db);
        const platform::Disk& disk = harness_.fake.disk;
        context.IndivHeader = paf::readFileHeader(disk, "C:\\PAF\\INDIV2.DAT").header;
        context.MarrHeader = paf::readFileHeader(disk, "C:\\PAF\\MARR2.DAT").header;
        context.IndivFile = disk.openRead("C:\\PAF\\INDIV2.DAT");
        context.MarrFile = disk.openRead("C:\\PAF\\MARR2.DAT");
        context.EventFile = disk.openWorkFile("C:\\PAF\\TEMP.FIL", false).file;
        const bool birthdays = context.EventKind == run::kBirthdays;
        // The highest number comes from the header of the file that the event kind walks through,
        // individuals or marriages.
        Gathering gathering(harness_.run, *context.EventFile,
                            (birthdays ? context.IndivHeader : context.MarrHeader).highestNumber);
        // The numbers are taken in the caller's order and need not cover the file, so a test can
        // tell the order of the calls from the order of the records.
        for (paf::RecordNumber number : numbers) {
            if (birthdays)
                qualifyIndividual(gathering, number);
            else
                qualifyMarriage(gathering, number);
        }
        // Flushed before the read below, so that TEMP.FIL holds every event; a failed write would
        // show up here.
        EXPECT_TRUE(gathering.events.flush());
        eventCount_ = gathering.eventCount;
        return harness_.records("TEMP.FIL");
    }

    // The count of the last qualify call, 0 before the first. It is kept apart from the number of
    // records read back so that a test can compare the two.
    std::int32_t eventCount() const { return eventCount_; }
    // Event records carry names as numbers; this looks up the text in the data directory, so it
    // needs the database that qualify wrote.
    std::string nameText(paf::RecordNumber number) const {
        return paf::nameText(harness_.fake.disk, harness_.dataDirectory, number);
    }

private:
    // Held as a member so that the folder outlives qualify and nameText can still read from it.
    RunHarness harness_;
    std::int32_t eventCount_ = 0;
};

// An empty died or buried means that the event is not recorded at all.
struct BirthdayCase {
    const char* what;
    const char* born;
    const char* died;
    const char* buried;
    Options options;
    // The key is month * 1000000 + day * 10000 + year: 12 March 1900 gives 3000000 + 120000 + 1900
    // = 3121900, and the same day without a year gives 3120000.
    std::optional<std::int32_t> key;  // nothing: no event
};

TEST(QualifyIndividual, PassesOnlyWithACompleteDateWithinTheLimitsAndNoSignOfDeath) {
    // The options stand in the order living, onlyBefore, onlyAfter, currentYear. With living set
    // and 2027 as the current year, a birth in 1922 is 105 years back and passes, while 1921 is
    // 106 back and fails. A year in the death or burial is a sign of death even beside SEE NOTE;
    // SEE NOTE alone is not.
    const BirthdayCase cases[] = {
        {"a plain date", "12 MAR 1900", "", "", {}, 3121900},
        {"the modifier plays no part", "ABT 12 MAR 1900", "", "", {}, 3121900},
        {"no day", "MAR 1900", "", "", {}, std::nullopt},
        {"no month", "1900", "", "", {}, std::nullopt},
        {"SEE NOTE is no month", "12 SEE NOTE 1900", "", "", {}, std::nullopt},
        {"year 0 below OnlyAfter 100", "12 MAR", "", "", {}, std::nullopt},
        {"year 0 admitted from OnlyAfter 0", "12 MAR", "", "", {false, 2026, 0, 2026}, 3120000},
        {"OnlyBefore includes its year", "1 JAN 1950", "", "", {false, 1950, 1950, 2026}, 1011950},
        {"a year before OnlyAfter", "31 DEC 1949", "", "", {false, 1950, 1950, 2026}, std::nullopt},
        {"a year after OnlyBefore", "1 JAN 1951", "", "", {false, 1950, 1950, 2026}, std::nullopt},
        {"all birthdays ignore a death", "5 MAY 1800", "1850", "1850", {}, 5051800},
        {"living, 105 years ago", "5 MAY 1922", "", "", {true, 2027, 100, 2027}, 5051922},
        {"living, 106 years ago", "5 MAY 1921", "", "", {true, 2027, 100, 2027}, std::nullopt},
        {"living, a death year alone", "5 MAY 1950", "1990", "", {true, 2027, 100, 2027}, std::nullopt},
        {"living, a burial of SEE NOTE with a year", "5 MAY 1950", "", "SEE NOTE 1990", {true, 2027, 100, 2027},
         std::nullopt},
        {"living, a death of SEE NOTE alone", "5 MAY 1950", "SEE NOTE", "", {true, 2027, 100, 2027}, 5051950},
    };
    for (const BirthdayCase& c : cases) {
        SCOPED_TRACE(c.what);
        PafFixture db;
        PersonRef person = db.person("Ann", "Lee").female().born(c.born);
        // Called only for text that is there, so that the other cases keep a record without any
        // death or burial.
        if (*c.died) person.died(c.died);
        if (*c.buried) person.buried(c.buried);
        Qualifier qualifier;
        const std::vector<run::EventRecord> events = qualifier.qualify(db, {1}, c.options);
        // An event that does not pass must leave no trace: neither a record in the file nor a step
        // in the count.
        if (!c.key) {
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(qualifier.eventCount(), 0);
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].eventKey, *c.key);
        EXPECT_EQ(qualifier.eventCount(), 1);
    }
}

TEST(QualifyIndividual, WritesTheNamesSexAndIdOfTheIndividualAsRecordsInTheOrderFound) {
    PafFixture db;
    db.person("John Paul George", "Smith").title("Dr").male().born(1950, 9, 29).id("A12");
    db.person("Mary", "Jones").female().born(1952, 1, 12).id("0123456789");
    db.person("Sam", "Ray").born(1960, 2, 3);
    db.person("Kim", "Ray").sex('X').born(1961, 2, 3);
    Qualifier qualifier;
    // The records come back in the order of these calls, sorted by neither RIN nor date, so
    // events[1] is Mary with RIN 2 and events[2] is John with RIN 1.
    const std::vector<run::EventRecord> events = qualifier.qualify(db, {4, 2, 1, 3});
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(qualifier.eventCount(), 4);
    EXPECT_EQ(events[2].eventKey, 9291950);

    const auto name = [&](paf::RecordNumber number) { return qualifier.nameText(number); };
    EXPECT_EQ(events[2].number, 1);
    // The given names are split at the blanks into three numbers, one for each name.
    EXPECT_EQ(name(events[2].given1), "John");
    EXPECT_EQ(name(events[2].given2), "Paul");
    EXPECT_EQ(name(events[2].given3), "George");
    EXPECT_EQ(name(events[2].surname), "Smith");
    EXPECT_EQ(name(events[2].title), "Dr");
    // The ID fills ten characters, with blanks after a shorter one, and is read here by its
    // length. An ID of the full ten is kept whole.
    EXPECT_EQ(std::string(events[2].idNumber.data(), 10), "A12       ");
    EXPECT_EQ(std::string(events[1].idNumber.data(), 10), "0123456789");

    std::vector<paf::RecordNumber> order;
    std::vector<std::int32_t> notMale;
    for (const run::EventRecord& e : events) {
        order.push_back(e.number);
        notMale.push_back(e.sexOrMarriedSurname);
    }
    EXPECT_EQ(order, (std::vector<paf::RecordNumber>{4, 2, 1, 3}));
    // The field is 0 for M and 1 for the rest: X for RIN 4, F for RIN 2 and no sex given for RIN
    // 3.
    EXPECT_EQ(notMale, (std::vector<std::int32_t>{1, 1, 0, 1})) << "only M counts as male";
}

// None leaves the link in the marriage empty, while OutOfRange stands for a link to a number that
// no individual in the file has.
enum class Spouse { None, Living, Died, Buried, OutOfRange };

struct MarriageCase {
    const char* what;
    const char* married;
    Spouse husband;
    Spouse wife;
    Options options;
    std::optional<std::int32_t> key;
};

// A spouse as the case has him or her; nothing for one not recorded.
std::optional<PersonRef> spouse(PafFixture& db, Spouse state, char sex) {
    // Both states add no person; for OutOfRange the test patches a bad number into the marriage
    // afterwards.
    if (state == Spouse::None || state == Spouse::OutOfRange) return std::nullopt;
    PersonRef person = db.person("Pat", "Doe").sex(sex).born(1920, 1, 1);
    // Death is given as a year alone and burial as SEE NOTE with a year, so the incomplete forms
    // must count for spouses as well.
    if (state == Spouse::Died) person.died("1999");
    if (state == Spouse::Buried) person.buried("SEE NOTE 2001");
    return person;
}

TEST(QualifyMarriage, PassesOnItsDateAndWithLivingOnlyOnTheSpousesThatAreRecorded) {
    constexpr Options kLiving2027{true, 2027, 100, 2027};
    // For the living, a marriage in 1943 is 84 years before 2027 and passes, while 1942 is 85 and
    // fails. One spouse with a death or burial is enough to drop the marriage, but a spouse who is
    // missing or outside the file says nothing, so the other one decides. With neither recorded,
    // the date alone does.
    const MarriageCase cases[] = {
        {"all marriages", "14 JUN 1900", Spouse::Died, Spouse::Died, {}, 6141900},
        {"no day", "JUN 1900", Spouse::Living, Spouse::Living, {}, std::nullopt},
        {"year limits inclusive", "14 JUN 1950", Spouse::Living, Spouse::Living, {false, 1950, 1950, 2026}, 6141950},
        {"a year past OnlyBefore", "14 JUN 1951", Spouse::Living, Spouse::Living, {false, 1950, 1950, 2026},
         std::nullopt},
        {"living, 84 years ago", "14 JUN 1943", Spouse::Living, Spouse::Living, kLiving2027, 6141943},
        {"living, 85 years ago", "14 JUN 1942", Spouse::Living, Spouse::Living, kLiving2027, std::nullopt},
        {"living, husband died", "14 JUN 1960", Spouse::Died, Spouse::Living, kLiving2027, std::nullopt},
        {"living, wife buried", "14 JUN 1960", Spouse::Living, Spouse::Buried, kLiving2027, std::nullopt},
        {"living, no husband, wife living", "14 JUN 1960", Spouse::None, Spouse::Living, kLiving2027, 6141960},
        {"living, no husband, wife died", "14 JUN 1960", Spouse::None, Spouse::Died, kLiving2027, std::nullopt},
        {"living, no wife, husband living", "14 JUN 1960", Spouse::Living, Spouse::None, kLiving2027, 6141960},
        {"living, neither recorded", "14 JUN 1960", Spouse::None, Spouse::None, kLiving2027, 6141960},
        {"living, husband outside the file", "14 JUN 1960", Spouse::OutOfRange, Spouse::Living, kLiving2027,
         6141960},
        {"living, wife outside the file, husband died", "14 JUN 1960", Spouse::Died, Spouse::OutOfRange, kLiving2027,
         std::nullopt},
    };
    for (const MarriageCase& c : cases) {
        SCOPED_TRACE(c.what);
        PafFixture db;
        // The husband is added before the wife, so a recorded husband has RIN 1, which the last
        // check of the loop relies on.
        const auto husband = spouse(db, c.husband, 'M');
        const auto wife = spouse(db, c.wife, 'F');
        db.marriage(husband, wife).on(c.married);
        // Patched once the marriage exists, with a number past the end for the husband and a
        // negative one for the wife, so both sides of the range are tried.
        if (c.husband == Spouse::OutOfRange) db.patchNumber(PafFile::Marriages, 1, 1, 999);
        if (c.wife == Spouse::OutOfRange) db.patchNumber(PafFile::Marriages, 1, 3, -1);
        Qualifier qualifier(run::kMarriages);
        const std::vector<run::EventRecord> events = qualifier.qualify(db, {1}, c.options);
        if (!c.key) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].eventKey, *c.key);
        EXPECT_EQ(events[0].husband(), c.husband == Spouse::Living || c.husband == Spouse::Died ? 1 : 0)
            << "a spouse outside the file is carried as not recorded";
    }
}

TEST(QualifyMarriage, WritesTheSpousesTheDivorceAndItsOwnRecordNumber) {
    PafFixture db;
    const PersonRef john = db.person("John", "Smith").male();
    const PersonRef mary = db.person("Mary", "Jones").female();
    const PersonRef ann = db.person("Ann", "Lee").female();
    db.marriage(john, mary).on(1970, 5, 1);
    db.marriage(john, ann).on(1980, 6, 2).divorced();
    db.marriage(std::nullopt, ann).on(1990, 7, 3);
    db.marriage(john, std::nullopt).on("JUL 1991");
    Qualifier qualifier(run::kMarriages);
    // Marriage 4 has no day and is dropped, so the records are those of marriages 2, 1 and 3, in
    // that order.
    const std::vector<run::EventRecord> events = qualifier.qualify(db, {2, 4, 1, 3});
    ASSERT_EQ(events.size(), 3u);

    EXPECT_EQ(events[0].eventKey, 6021980);
    EXPECT_EQ(events[0].number, 2);
    EXPECT_EQ(events[0].husband(), john.rin());
    EXPECT_EQ(events[0].wife(), ann.rin());
    EXPECT_EQ(events[0].divorced(), 1);
    EXPECT_EQ(events[1].divorced(), 0);
    EXPECT_EQ(events[2].husband(), 0);
    EXPECT_EQ(events[2].wife(), ann.rin());
    for (std::size_t k = 0; k < events.size(); ++k) {
        EXPECT_EQ(events[k].surname, 0);
        // For a marriage this field holds the record's place in TEMP.FIL, counted from 1, and not
        // the MRIN: the first record has 1 here although its number is 2.
        EXPECT_EQ(events[k].title, static_cast<std::int32_t>(k + 1)) << "the record's own number";
        EXPECT_EQ(events[k].sexOrMarriedSurname, 0);
        EXPECT_EQ(std::string(events[k].idNumber.data(), 10), std::string(10, ' '));
    }
}

}  // namespace
}  // namespace talverine::gather
