/*
 * Runs the ancestor and descendant walks over small fixture databases and checks which birthday or
 * marriage events they find, and in what order. Most tests build a database, hand it to a Walk,
 * which writes it and opens its files, and call one traversal with a starting RIN; the result is
 * read back from the event file. Visit count, marks and the counter on the screen are checked
 * against the same run. Later tests drive the gathering step through typed keys, and the last ones
 * follow a line of 32767 generations and a work file that fills up.
 */
#include "gather/traversal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "gather/execution.hpp"
#include "platform/keys.hpp"
#include "support/run_harness.hpp"
#include "ui/furniture.hpp"

namespace talverine::gather {
namespace {

using paf::RecordNumber;
using testing::MarriageRef;
using testing::PafFile;
using testing::PafFixture;
using testing::PersonRef;
using testing::RunHarness;
using Numbers = std::vector<RecordNumber>;
using Traversal = void (*)(Gathering&, RecordNumber);

// Bytes of the records the loops are made with.
constexpr std::size_t kSexByte = 11;
constexpr std::size_t kNextSiblingByte = 75;
constexpr std::size_t kHusbandNextMarriageByte = 24;
// A D at this byte marks a marriage as deleted; an individual is marked the same way in its sex
// byte.
constexpr std::size_t kStatusByte = 28;

// Everyone is born and every couple married on a full date, so each record
// a walk qualifies gives one event.
PersonRef born(PersonRef person) {
    // The remainders keep each date valid: the day is at most 28, so it fits every month. RIN 9
    // gives 10 October 1909, RIN 12 gives 13 January 1912.
    const int n = static_cast<int>(person.rin());
    person.born(1900 + n % 100, n % 12 + 1, n % 28 + 1);
    return person;
}
PersonRef man(PafFixture& db) { return born(db.person("A", "B").male()); }
PersonRef woman(PafFixture& db) { return born(db.person("C", "D").female()); }
MarriageRef married(PafFixture& db, std::optional<PersonRef> husband, std::optional<PersonRef> wife) {
    return db.marriage(husband, wife).on(1930, 5, 6);
}

// One run over a fixture database, set up as the execution driver sets it
// up, with the walks called directly.
class Walk {
public:
    // The event kind must match the traversal called later. The database is written first, because
    // the headers and files below are read from that copy.
    explicit Walk(const PafFixture& db, std::int16_t eventKind = run::kBirthdays) {
        h.write(db);
        run::RunContext& context = h.context;
        context.EventKind = eventKind;
        const platform::Disk& disk = h.services.disk;
        context.IndivHeader = paf::readFileHeader(disk, h.run.workFile("INDIV2.DAT")).header;
        context.MarrHeader = paf::readFileHeader(disk, h.run.workFile("MARR2.DAT")).header;
        context.IndivFile = disk.openRead(h.run.workFile("INDIV2.DAT"));
        context.MarrFile = disk.openRead(h.run.workFile("MARR2.DAT"));
        context.EventFile = disk.openWorkFile(h.run.workFile("TEMP.FIL"), false).file;
        // RINs and MRINs are counted separately, so the limit follows the event kind: for
        // cousins() it is 9 for birthdays and 4 for marriages.
        const std::int32_t highest = eventKind == run::kBirthdays ? context.IndivHeader.highestNumber
                                                                    : context.MarrHeader.highestNumber;
        gathering.emplace(h.run, *context.EventFile, highest);
    }

    // The RINs (MRINs) of the events found, in the order they were found.
    Numbers operator()(Traversal traversal, RecordNumber start) {
        // Nothing here resets the marks or the event file, so a Walk serves one traversal; a
        // second would meet the marks of the first.
        traversal(*gathering, start);
        // Events may still be buffered when the walk returns, so they are flushed before TEMP.FIL
        // is read back.
        EXPECT_TRUE(gathering->events.flush());
        Numbers numbers;
        for (const run::EventRecord& e : h.records("TEMP.FIL")) numbers.push_back(e.number);
        EXPECT_EQ(numbers.size(), static_cast<std::size_t>(gathering->eventCount));
        return numbers;
    }

    // Counts records taken, not events: a spouse adds an event but no visit.
    std::int16_t visits() const { return gathering->visitCount; }
    std::int16_t mark(RecordNumber number) const { return gathering->marks.at(static_cast<std::size_t>(number)); }
    // These are the last five of the 28 columns FamilyScope reads from column 10: the text takes
    // 23, and 10 + 23 = 33.
    std::string counter() const { return testing::textAt(h.fake.screen, 15, 33, 5); }

    // Declared before gathering and so destroyed after it, because the Gathering is built on h.run
    // and on a file held in h.context.
    RunHarness h;
    std::optional<Gathering> gathering;
};

// Two cousins, children of a brother and a sister, married to each other;
// their child has the same grandparents through both parents.
//   1 grandfather, 2 grandmother: marriage 1, children 3 (son) and 4 (daughter)
//   5 wife of 3: marriage 2, child 7;  6 husband of 4: marriage 3, child 8
//   7 and 8: marriage 4, child 9
PafFixture cousins() {
    PafFixture db;
    // The RINs drawn above come from the order of these calls, so a person added in the middle
    // renumbers everyone after it.
    const PersonRef grandfather = man(db), grandmother = woman(db), son = man(db), daughter = woman(db);
    const PersonRef sonsWife = woman(db), daughtersHusband = man(db), grandson = man(db), granddaughter = woman(db);
    const PersonRef child = man(db);
    married(db, grandfather, grandmother).child(son).child(daughter);
    married(db, son, sonsWife).child(grandson);
    married(db, daughtersHusband, daughter).child(granddaughter);
    married(db, grandson, granddaughter).child(child);
    return db;
}

TEST(AncestorWalks, TakeEachAncestorOnceFatherLineFirst) {
    Walk birthdays(cousins());
    // The father line runs 9, 7, 3, 1, and the mothers follow on the way back: 2, then 5. The
    // mother 8 brings 6 and 4, whose parents 1 and 2 are already marked and are not taken again.
    EXPECT_EQ(birthdays(ancestorBirthdays, 9), (Numbers{9, 7, 3, 1, 2, 5, 8, 6, 4}));
    EXPECT_EQ(birthdays.visits(), 9);
    EXPECT_EQ(birthdays.counter(), "    9");
    for (RecordNumber rin = 1; rin <= 9; ++rin) EXPECT_EQ(birthdays.mark(rin), kTakenMark) << rin;

    Walk marriages(cousins(), run::kMarriages);
    // 9 leads to marriage 4, its husband 7 to marriage 2 and 3 to marriage 1. The wife 8 adds
    // marriage 3; marriage 1, reached again through 4, is already taken.
    EXPECT_EQ(marriages(ancestorMarriages, 9), (Numbers{4, 2, 1, 3}));
    EXPECT_EQ(marriages.visits(), 4);
    EXPECT_EQ(marriages.counter(), "    4");
}

TEST(AncestorWalks, StartWithoutParents) {
    Walk birthdays(cousins());
    EXPECT_EQ(birthdays(ancestorBirthdays, 1), (Numbers{1}));
    EXPECT_EQ(birthdays.visits(), 1);

    Walk marriages(cousins(), run::kMarriages);
    // This walk takes the marriages of parents, so without parents it takes nothing, whereas the
    // birthday walk still takes the start itself.
    EXPECT_EQ(marriages(ancestorMarriages, 1), Numbers{});
    EXPECT_EQ(marriages.visits(), 0);
    EXPECT_EQ(marriages.counter(), "     ") << "nothing taken, nothing shown";
}

TEST(AncestorWalks, DeletedParentsMarriageEndsTheMarriageBranch) {
    PafFixture db = cousins();
    db.patch(PafFile::Marriages, 2, kStatusByte, "D");
    Walk marriages(db, run::kMarriages);
    // The branch of 7 stops at the deleted marriage 2. Marriage 1 is still found, now last, by way
    // of 8, marriage 3 and its wife 4.
    EXPECT_EQ(marriages(ancestorMarriages, 9), (Numbers{4, 3, 1}));
}

TEST(DescendantWalks, CousinsMarriedToEachOther) {
    Walk withSpouses(cousins());
    // 8 and 7 each come once as a descendant and once as the other's spouse.
    EXPECT_EQ(withSpouses(descendantBirthdays, 1), (Numbers{1, 2, 3, 5, 7, 8, 9, 4, 6, 8, 7}));
    // The six are 1, 3, 7, 9, 4 and 8. As a spouse gets no mark, 8 can be reported beside 7 and
    // still be taken later as a child of 4.
    EXPECT_EQ(withSpouses.visits(), 6) << "spouses are not counted";
    EXPECT_EQ(withSpouses.mark(2), kNotSeen) << "nor marked";
    EXPECT_EQ(withSpouses.mark(9), kTakenMark);

    Walk blood(cousins());
    blood.h.context.SpousesIncluded = run::kFalse;
    EXPECT_EQ(blood(descendantBirthdays, 1), (Numbers{1, 3, 7, 9, 4, 8}));

    Walk marriages(cousins(), run::kMarriages);
    // Marriage 4 is reached from 7 and again from 8 after marriage 3; the second time it is
    // already taken.
    EXPECT_EQ(marriages(descendantMarriages, 1), (Numbers{1, 2, 4, 3})) << "their marriage is taken once";
    EXPECT_EQ(marriages.visits(), 4);
}

// A man with three wives; the first marriage has two children, the first of
// them with a son of his own.
//   1 husband; 2, 3, 4 wives; marriages 1, 2, 3 in chain order
//   children: marriage 1: 5 (married to 9 in marriage 4, son 10), 6; marriage 2: 7; marriage 3: 8
PafFixture threeMarriages() {
    PafFixture db;
    const PersonRef husband = man(db), first = woman(db), second = woman(db), third = woman(db), elder = man(db);
    const PersonRef younger = woman(db), middle = man(db), last = woman(db), daughterInLaw = woman(db);
    const PersonRef grandson = man(db);
    married(db, husband, first).child(elder).child(younger);
    married(db, husband, second).child(middle);
    married(db, husband, third).child(last);
    married(db, elder, daughterInLaw).child(grandson);
    return db;
}

TEST(DescendantWalks, ThreeMarriagesInChainOrder) {
    Walk birthdays(threeMarriages());
    // Each marriage is finished before the next: the wife, then each child with its own line.
    // Marriage 1 gives 2, then 5 with 9 and 10, then 6; marriage 2 gives 3 and 7; marriage 3 gives
    // 4 and 8. The visits are 1, 5, 10, 6, 7 and 8.
    EXPECT_EQ(birthdays(descendantBirthdays, 1), (Numbers{1, 2, 5, 9, 10, 6, 3, 7, 4, 8}));
    EXPECT_EQ(birthdays.visits(), 6);

    Walk marriages(threeMarriages(), run::kMarriages);
    EXPECT_EQ(marriages(descendantMarriages, 1), (Numbers{1, 4, 2, 3}));
}

TEST(DescendantWalks, SexNeitherMaleNorFemaleWalksOnlyTheFirstMarriage) {
    // The sex tells which side of a marriage a person is on, and so which spouse to report and
    // which next-marriage link to follow. Without it only marriage 1 and its children remain. 5 is
    // still male, so his wife 9 is found.
    for (const char* sex : {" ", "U"}) {
        PafFixture db = threeMarriages();
        db.patch(PafFile::Individuals, 1, kSexByte, sex);
        Walk birthdays(db);
        EXPECT_EQ(birthdays(descendantBirthdays, 1), (Numbers{1, 5, 9, 10, 6})) << "no spouse either";
        Walk marriages(db, run::kMarriages);
        EXPECT_EQ(marriages(descendantMarriages, 1), (Numbers{1, 4}));
    }
}

TEST(DescendantWalks, DeletedChildIsSkippedWithItsSubtree) {
    PafFixture db = threeMarriages();
    db.patch(PafFile::Individuals, 5, kSexByte, "D");
    Walk birthdays(db);
    // The wife 9 and son 10 of the deleted 5 are gone as well, but the chain of children goes on
    // past him to 6.
    EXPECT_EQ(birthdays(descendantBirthdays, 1), (Numbers{1, 2, 6, 3, 7, 4, 8}));
    EXPECT_EQ(birthdays.mark(5), kNotSeen);
    EXPECT_EQ(birthdays.mark(10), kNotSeen);
}

TEST(DescendantWalks, DeletedMarriageEndsTheWalkOfTheRemainingMarriages) {
    PafFixture db = threeMarriages();
    db.patch(PafFile::Marriages, 2, kStatusByte, "D");
    Walk marriages(db, run::kMarriages);
    // Marriage 3 is reached only through marriage 2, so both are lost, unlike the siblings of a
    // deleted child. Marriage 4 belongs to 5, a child of marriage 1, and is found.
    EXPECT_EQ(marriages(descendantMarriages, 1), (Numbers{1, 4}));
}

TEST(DescendantWalks, MarriageWithoutRecordedSpouseQualifiesNoSpouse) {
    PafFixture db;
    // The mother is RIN 1, the child 2 and the father 3, so the two walks below start once from a
    // wife without a husband and once from a husband without a wife.
    const PersonRef mother = woman(db), child = man(db), father = man(db);
    married(db, std::nullopt, mother).child(child);
    married(db, father, std::nullopt);
    Walk fromMother(db);
    EXPECT_EQ(fromMother(descendantBirthdays, 1), (Numbers{1, 2}));
    Walk fromFather(db);
    EXPECT_EQ(fromFather(descendantBirthdays, 3), (Numbers{3}));
}

// 1 and 2 with children 3, 4, 5 in marriage 1, and a second marriage 2 of 1
// with 6, childless; the chains are bent back by `patch`.
PafFixture family(void (*damage)(PafFixture&)) {
    PafFixture db;
    const PersonRef father = man(db), mother = woman(db);
    const PersonRef a = man(db), b = woman(db), c = man(db);
    const PersonRef second = woman(db);
    married(db, father, mother).child(a).child(b).child(c);
    married(db, father, second);
    // The damage comes after the links are made, so that it overwrites them.
    damage(db);
    return db;
}

// One way to bend a chain, with what both walks should find. The damage is a plain function
// pointer, to which a lambda without captures converts.
struct Loop {
    const char* name;
    void (*damage)(PafFixture&);
    Numbers birthdays;  // descendantBirthdays from 1, spouses included
    Numbers marriages;  // descendantMarriages from 1
};

class LoopingChains : public ::testing::TestWithParam<Loop> {};

// A walk that misses a loop may never return, so a break here can show as a hang instead of a
// failed comparison.
TEST_P(LoopingChains, EndWhereTheyComeBack) {
    const Loop& loop = GetParam();
    Walk birthdays(family(loop.damage));
    EXPECT_EQ(birthdays(descendantBirthdays, 1), loop.birthdays);
    Walk marriages(family(loop.damage), run::kMarriages);
    EXPECT_EQ(marriages(descendantMarriages, 1), loop.marriages);
}

// Each lambda patches one link. A last record that points back to an earlier one costs nothing,
// since all were taken by then. A record that is its own next cuts off the rest: with 3 pointing
// to itself 4 and 5 are lost, though not 6 from marriage 2; with marriage 1 pointing to itself
// marriage 2 is lost, and 6 with it. The names become part of the test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    DamagedDatabase, LoopingChains,
    ::testing::Values(
        Loop{"Sound", [](PafFixture&) {}, {1, 2, 3, 4, 5, 6}, {1, 2}},
        Loop{"SiblingsBackToFirst",
             [](PafFixture& db) { db.patchNumber(PafFile::Individuals, 5, kNextSiblingByte, 3); },
             {1, 2, 3, 4, 5, 6},
             {1, 2}},
        Loop{"SiblingsBackToMiddle",
             [](PafFixture& db) { db.patchNumber(PafFile::Individuals, 5, kNextSiblingByte, 4); },
             {1, 2, 3, 4, 5, 6},
             {1, 2}},
        Loop{"SiblingOwnNext",
             [](PafFixture& db) { db.patchNumber(PafFile::Individuals, 3, kNextSiblingByte, 3); },
             {1, 2, 3, 6},
             {1, 2}},
        Loop{"MarriagesBackToFirst",
             [](PafFixture& db) { db.patchNumber(PafFile::Marriages, 2, kHusbandNextMarriageByte, 1); },
             {1, 2, 3, 4, 5, 6},
             {1, 2}},
        Loop{"MarriageOwnNext",
             [](PafFixture& db) { db.patchNumber(PafFile::Marriages, 1, kHusbandNextMarriageByte, 1); },
             {1, 2, 3, 4, 5},
             {1}}),
    [](const ::testing::TestParamInfo<Loop>& info) { return std::string(info.param.name); });

// 1 and 2 have a son 3, who marries 4; their child is 1 again.
PafFixture ownAncestor() {
    PafFixture db;
    const PersonRef first = man(db), wife = woman(db), son = man(db), sonsWife = woman(db);
    married(db, first, wife).child(son);
    married(db, son, sonsWife).child(first);
    return db;
}

// The parameterized tests run as DamagedDatabase/LoopingChains, so this plain TEST forms a suite
// of its own.
TEST(LoopingChains, ChildWhoIsItsOwnAncestor) {
    Walk descendants(ownAncestor());
    // Marriage 2 leads back to 1, who is marked, and the walk ends there; 2 and 4 come in as
    // spouses.
    EXPECT_EQ(descendants(descendantBirthdays, 1), (Numbers{1, 2, 3, 4}));
    Walk ancestors(ownAncestor());
    // The father of 1 is 3, whose father is 1 again and is skipped, so the mother 2 follows, and
    // then 4, the mother of 1.
    EXPECT_EQ(ancestors(ancestorBirthdays, 1), (Numbers{1, 3, 2, 4}));
    Walk descendantMarriagesWalk(ownAncestor(), run::kMarriages);
    EXPECT_EQ(descendantMarriagesWalk(descendantMarriages, 1), (Numbers{1, 2}));
    Walk ancestorMarriagesWalk(ownAncestor(), run::kMarriages);
    EXPECT_EQ(ancestorMarriagesWalk(ancestorMarriages, 1), (Numbers{2, 1}));
}

TEST(VisitCounter, RedrawnAtEveryRecordTakenWithoutForcingTheScreen) {
    Walk walk(cousins());
    walk(descendantBirthdays, 1);
    EXPECT_EQ(walk.counter(), "    6");
    // One request for each record taken, spouses left out. The walk asks for a redraw but does not
    // present the screen itself.
    EXPECT_EQ(walk.h.fake.display.soonRequests, 6);
    EXPECT_EQ(walk.h.fake.display.presents, 0);
}

// Runs limited to the family of a starting individual, chosen by its RIN.
struct FamilyRun {
    std::int16_t scope;
    std::int16_t eventKind;
    const char* rin;
    // These are events, while the number on the screen counts visits: from 3 there are five
    // birthdays but a count of 3, as 5 and 8 come in as spouses.
    Numbers found;
    const char* finding;  // row 15 from column 10 at the end
};

class FamilyScope : public ::testing::TestWithParam<FamilyRun> {};

TEST_P(FamilyScope, ChoosesTheStartThenWalksUnderTheHeader) {
    const FamilyRun& run = GetParam();
    RunHarness h;
    h.write(cousins());
    h.context.Scope = run.scope;
    h.context.EventKind = run.eventKind;
    // The keys are queued before the run, which reads them while the start is chosen; Y answers
    // the confirmation. The check of pending() at the end shows that every key was used.
    h.fake.keyboard.press('A').type(run.rin).press({platform::key::Enter, 'Y'});
    const run::GatheredEvents gathered = runExecution(h.run);

    Numbers numbers;
    for (const run::EventRecord& e : h.records("TEMP.FIL")) numbers.push_back(e.number);
    EXPECT_EQ(numbers, run.found);
    EXPECT_EQ(gathered.count, static_cast<std::int32_t>(run.found.size()));
    EXPECT_EQ(testing::textAt(h.fake.screen, 15, 10, 28), run.finding);
    EXPECT_NE(h.row(1).find(std::string(ui::kTitle.substr(0, 20))), std::string::npos) << "the header";
    EXPECT_EQ(h.row(23), "") << "the confirmation screen is cleared";
    EXPECT_EQ(h.fake.keyboard.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    RunExecution, FamilyScope,
    ::testing::Values(
        FamilyRun{run::kAncestorsOnly, run::kBirthdays, "9", {9, 7, 3, 1, 2, 5, 8, 6, 4},
                  "Finding ancestors......    9"},
        FamilyRun{run::kAncestorsOnly, run::kMarriages, "9", {4, 2, 1, 3}, "Finding ancestors......    4"},
        FamilyRun{run::kDescendantsOnly, run::kBirthdays, "3", {3, 5, 7, 8, 9}, "Finding descendants....    3"},
        FamilyRun{run::kDescendantsOnly, run::kMarriages, "1", {1, 2, 4, 3}, "Finding descendants....    4"}));

TEST(FamilyScopeRun, ReturnToMainMenuGathersNothing) {
    RunHarness h;
    h.write(cousins());
    h.context.Scope = run::kDescendantsOnly;
    h.fake.keyboard.press('0');
    const auto stop = testing::told(h.run, [&] { runExecution(h.run); });
    // Ends the test if no stop was told, since stop is dereferenced next.
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->kind, run::StopKind::Cancelled);
    EXPECT_EQ(h.fake.keyboard.pending(), 0u);
    EXPECT_EQ(h.row(15), "") << "no walk";
}

TEST(FamilyScopeRun, StartWithoutParentsFindsNoMarriages) {
    RunHarness h;
    h.write(cousins());
    h.context.Scope = run::kAncestorsOnly;
    h.context.EventKind = run::kMarriages;
    // The extra x answers the message that no events were found.
    h.fake.keyboard.press('A').type("1").press({platform::key::Enter, 'Y', 'x'});
    EXPECT_TRUE(testing::told(h.run, [&] { runExecution(h.run); }));
    EXPECT_EQ(testing::textAt(h.fake.screen, 18, 20, 42), "No events found.  Hit any key to continue.");
    // Columns count from 1, so nine blanks put the text in column 10. The counter is drawn when a
    // record is taken, and here none is.
    EXPECT_EQ(h.row(15), std::string(9, ' ') + "Finding ancestors......") << "and no count";
    EXPECT_EQ(h.fake.keyboard.pending(), 0u);
}

// A straight line: person n is the only child of person n - 1, through
// marriage n - 1, for as many generations as a record number can name.
PafFixture line(int generations) {
    PafFixture db;
    std::optional<PersonRef> parent;
    for (int n = 1; n <= generations; ++n) {
        PersonRef person = db.person().male().born(1900, 1, 1);
        // With no wives recorded, each generation gives one birthday and no spouse. The first
        // person has no parent, so n people make n - 1 marriages.
        if (parent) db.marriage(*parent, std::nullopt).on(1920, 2, 2).child(person);
        parent = person;
    }
    return db;
}

Numbers upTo(RecordNumber last) {
    Numbers numbers(static_cast<std::size_t>(last));
    // The counting is done in int, so the step past 32767 after the last element does not
    // overflow.
    std::iota(numbers.begin(), numbers.end(), 1);
    return numbers;
}
Numbers downFrom(RecordNumber first) {
    Numbers numbers = upTo(first);
    std::reverse(numbers.begin(), numbers.end());
    return numbers;
}

TEST(DeepLine, EveryGenerationBothWays) {
    // The largest signed 16-bit value, which is the type of the visit count, and it fills all five
    // columns of the counter. A walk that used a stack frame for each generation would need 32767
    // of them.
    constexpr int kGenerations = 32767;
    const PafFixture db = line(kGenerations);

    Walk descendants(db);
    EXPECT_EQ(descendants(descendantBirthdays, 1), upTo(kGenerations));
    EXPECT_EQ(descendants.counter(), "32767");
    Walk ancestors(db);
    EXPECT_EQ(ancestors(ancestorBirthdays, kGenerations), downFrom(kGenerations));
    Walk descendantMarriagesWalk(db, run::kMarriages);
    EXPECT_EQ(descendantMarriagesWalk(descendantMarriages, 1), upTo(kGenerations - 1));
    Walk ancestorMarriagesWalk(db, run::kMarriages);
    EXPECT_EQ(ancestorMarriagesWalk(ancestorMarriages, kGenerations), downFrom(kGenerations - 1));
}

TEST(DeepLine, WalkStopsOnceTheWorkFileCannotBeWritten) {
    Walk walk(line(8000));
    // Set only after the Walk has written the database, which has to be whole. It leaves room for
    // 100 events.
    const testing::FileSizeLimit full(100 * run::kEventRecordSize);
    // Called directly, because Walk's call operator expects the flush to succeed.
    descendantBirthdays(*walk.gathering, 1);
    EXPECT_TRUE(walk.gathering->events.failed());
    // The bound is loose because events buffered before the failed write count as taken too; the
    // walk may pass 100 but has to end well before 8000.
    EXPECT_LT(walk.visits(), 4000) << "nothing more is taken once an event is lost";
}

}  // namespace
}  // namespace talverine::gather
