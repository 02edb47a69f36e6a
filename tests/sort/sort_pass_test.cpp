/*
 * Drives the sort pass over events gathered from small fixture databases. Gathering leaves the
 * events in TEMP.FIL; the sort writes them in date order to TEMP.DAT, and the tests read back that
 * file, the screen and the sort store. On the way the sort replaces the sex mark of a birthday
 * with a married surname or 0, which is tested both through the lookup alone and through the whole
 * pass. The last tests make the memory, the store or TEMP.DAT fail, and check the message first
 * without a key and, in most of them, what remains after one.
 */
#include "sort/sort_pass.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gather/execution.hpp"
#include "support/run_harness.hpp"
#include "ui/furniture.hpp"

namespace talverine::sort {
namespace {

namespace fs = std::filesystem;
using run::EventRecord;
using run::kEventRecordSize;
using testing::PafFile;
using testing::PafFixture;
using testing::PersonRef;
using testing::RunHarness;

// Gathers the events of the database, ready for the sort pass.
run::GatheredEvents gather(RunHarness& h, const PafFixture& db) {
    h.write(db);
    return gather::runExecution(h.run);
}

std::vector<std::int32_t> keysIn(const std::vector<EventRecord>& events) {
    std::vector<std::int32_t> keys;
    for (const EventRecord& e : events) keys.push_back(e.eventKey);
    return keys;
}

// Keeps what the screen showed each time the display was brought up to date
// at once: the sort pass does so before it sorts.
class SnapshotDisplay final : public platform::Display {
public:
    // Stores a full copy, because the live screen is drawn over as the sort goes on. The screen
    // pointer must be set before the first call.
    void present() override { shown.push_back(*screen); }
    // Left empty so that these requests add no snapshot; the test can then expect exactly one.
    void presentSoon() override {}
    const platform::Screen* screen = nullptr;
    std::vector<platform::Screen> shown;
};

TEST(SortEvents, PutsTheEventsInOrderOfMonthDayAndYearInTempDat) {
    PafFixture db;
    db.person("A", "B").born(1900, 1, 2);
    db.person("C", "D").born(1950, 1, 1);
    db.person("E", "F").born(1900, 1, 1);
    db.person("G", "H").born(1800, 12, 15);
    db.person("I", "J").born(1900, 1, 1);
    db.person("K", "L").born(1899, 11, 30);
    SnapshotDisplay display;
    // The display is declared before the harness and so outlives it. Its screen belongs to the
    // harness, which is why the pointer can only be set afterwards.
    RunHarness h({nullptr, &display});
    display.screen = &h.fake.screen;
    const run::GatheredEvents gathered = gather(h, db);
    const run::SortedEvents sortedEvents = sortEvents(h.run, gathered);

    EXPECT_EQ(sortedEvents.count, 6);
    EXPECT_EQ(sortedEvents.title, "All birthdays");
    const std::vector<EventRecord> sorted = h.records("TEMP.DAT");
    // A key is month * 1000000 + day * 10000 + year, so plain number order is order of month, day
    // and year: 2 January 1900 gives 1000000 + 20000 + 1900 = 1021900.
    EXPECT_EQ(keysIn(sorted), (std::vector<std::int32_t>{1011900, 1011900, 1011950, 1021900, 11301899, 12151800}));
    std::vector<paf::RecordNumber> rins;
    for (const EventRecord& e : sorted) rins.push_back(e.number);
    // People 3 and 5 share the key 1011900, and the test does not fix an order between equal keys.
    // Sorting the first two numbers lets either order pass.
    std::sort(rins.begin(), rins.begin() + 2);
    EXPECT_EQ(rins, (std::vector<paf::RecordNumber>{3, 5, 2, 1, 6, 4}));

    EXPECT_FALSE(h.exists("TEMP.FIL")) << "deleted once copied";
    ASSERT_TRUE(h.context.EventFile);
    std::array<std::byte, kEventRecordSize> first{};
    ASSERT_TRUE(h.context.EventFile->readAt(0, first)) << "EventFile is TEMP.DAT";
    EXPECT_EQ(run::decodeEvent(first).eventKey, 1011900);
    EXPECT_EQ(h.store.slotsInUse(), 0) << "the sort store goes once it has given the order";

    ASSERT_EQ(display.shown.size(), 1u);
    const platform::Screen& sorting = display.shown.front();
    EXPECT_NE(testing::trimmedRow(sorting, 1).find("TALVERINE"), std::string::npos);
    EXPECT_EQ(testing::trimmedRow(sorting, 22), std::string(35, ' ') + "Sorting");
    // Column 36 holds the first letter of the word, after the 35 blanks checked above.
    EXPECT_EQ(sorting.attrAt(22, 36), platform::makeAttribute(14 + 16, 4)) << "blinking";
    EXPECT_EQ(testing::trimmedRow(sorting, 24), "");
    EXPECT_EQ(testing::trimmedRow(sorting, 25), "") << "the status row is blanked too";

    // From here on the live screen is read, which shows the later step: the sorted events saved
    // and the bar full, with 50 bar characters for 100 percent.
    const platform::Screen& screen = h.fake.screen;
    EXPECT_EQ(testing::textAt(screen, 22, 30, 25), "Saving sorted information");
    EXPECT_EQ(screen.attrAt(22, 30), platform::makeAttribute(14 + 16, 4));
    EXPECT_EQ(h.row(24), ui::kProgressScale);
    EXPECT_EQ(h.row(25), "  100 " + std::string(50, ui::kBarChar));
    EXPECT_EQ(screen.attribute(), platform::makeAttribute(7, 1));
}

TEST(SortEvents, CopiesASingleEventWithoutItsSexMark) {
    PafFixture db;
    db.person("Ann Mary", "Lee").title("Dame").female().born(1931, 7, 4).id("X-1");
    RunHarness h;
    const run::GatheredEvents gathered = gather(h, db);
    const std::string work = testing::readFile(h.folder() / "TEMP.FIL");
    ASSERT_EQ(work.size(), kEventRecordSize);
    // The four bytes from offset 28 hold the sex mark, here 1 with its low byte first. TEMP.DAT
    // must have zeros in this place and match TEMP.FIL in all other bytes.
    ASSERT_EQ(work.substr(28, 4), std::string("\x01\0\0\0", 4));
    sortEvents(h.run, gathered);

    EXPECT_EQ(testing::readFile(h.folder() / "TEMP.DAT"), work.substr(0, 28) + std::string(4, '\0') + work.substr(32));
}

TEST(SortEvents, OverwritesOnlyTheRecordsOfTheRunInAnEarlierTempDat) {
    RunHarness h;
    PafFixture db;
    db.person("A", "B").born(1900, 1, 2);
    db.person("C", "D").born(1900, 1, 1);
    const std::string earlier(4 * kEventRecordSize, 'z');
    // Four records of filler stand in the file and the run has two events, so records three and
    // four must survive. The sort does not shorten the file, and its length therefore does not
    // tell how many events a run has; the returned count does.
    testing::writeFile(h.folder() / "TEMP.DAT", earlier);
    const run::GatheredEvents gathered = gather(h, db);
    sortEvents(h.run, gathered);
    const std::string bytes = testing::readFile(h.folder() / "TEMP.DAT");
    ASSERT_EQ(bytes.size(), earlier.size());
    EXPECT_EQ(bytes.substr(2 * kEventRecordSize), earlier.substr(2 * kEventRecordSize));
    // Only the first key is looked at, since the list read from the file also takes in the two
    // filler records.
    EXPECT_EQ(keysIn(h.records("TEMP.DAT")).front(), 1011900);
}

struct Marriage {
    std::optional<std::string> husband;  // his surname; nothing: no husband
    int year;
};

struct MarriedCase {
    const char* what;
    std::vector<Marriage> marriages;  // of the woman, in her chain's order
    std::vector<std::pair<paf::RecordNumber, std::int32_t>> nextLinks;  // marriage, its wife's next marriage
    // With 999, a number no person has, the latest marriage still decides: the result is no
    // surname, not that of the husband before.
    std::optional<std::int32_t> husbandOfLast;  // replaces the husband RIN of the last marriage
    const char* surname;  // "" for none
};

// The latest date wins wherever it stands in the chain, and a later marriage replaces the one
// found so far only if its date is greater. A latest marriage without a usable husband gives no
// surname; there is no falling back to an earlier one.
TEST(MarriedSurname, IsTheSurnameOfTheHusbandInTheLatestDatedMarriage) {
    const MarriedCase cases[] = {
        {"no marriages", {}, {}, std::nullopt, ""},
        {"one marriage", {{"Smith", 1950}}, {}, std::nullopt, "Smith"},
        {"the later one last", {{"Smith", 1950}, {"Brown", 1960}}, {}, std::nullopt, "Brown"},
        {"the later one first", {{"Brown", 1960}, {"Smith", 1950}}, {}, std::nullopt, "Brown"},
        {"equal dates: the first met", {{"Smith", 1950}, {"Brown", 1950}}, {}, std::nullopt, "Smith"},
        {"the latest without a husband", {{"Smith", 1950}, {std::nullopt, 1960}}, {}, std::nullopt, ""},
        {"a chain that loops", {{"Smith", 1950}, {"Brown", 1960}}, {{2, 1}}, std::nullopt, "Brown"},
        {"a long chain that loops back into itself",
         {{"Smith", 1950}, {"Brown", 1960}, {"Green", 1970}, {"White", 1955}, {"Black", 1965}},
         {{5, 2}},
         std::nullopt,
         "Green"},
        {"a marriage that names itself", {{"Smith", 1950}}, {{1, 1}}, std::nullopt, "Smith"},
        {"a link past the highest MRIN", {{"Smith", 1950}}, {{1, 99}}, std::nullopt, "Smith"},
        {"a husband outside the file", {{"Smith", 1950}, {"Brown", 1960}}, {}, 999, ""},
    };
    for (const MarriedCase& c : cases) {
        SCOPED_TRACE(c.what);
        PafFixture db;
        const PersonRef wife = db.person("Ann", "Lee").female().born(1931, 7, 4);
        for (const Marriage& m : c.marriages) {
            std::optional<PersonRef> husband;
            if (m.husband) husband = db.person("H", *m.husband).male();
            db.marriage(husband, wife).on(m.year, 5, 5);
        }
        // The links are changed after the marriages are built, in the number at offset 26. {5, 2}
        // makes the chain run 1, 2, 3, 4, 5, 2 and so on: it never comes back to marriage 1, so a
        // walk that watched only for its starting point would not end.
        for (const auto& [mrin, next] : c.nextLinks) db.patchNumber(PafFile::Marriages, mrin, 26, next);
        if (c.husbandOfLast)
            db.patchNumber(PafFile::Marriages, static_cast<paf::RecordNumber>(c.marriages.size()), 1, *c.husbandOfLast);
        RunHarness h;
        const run::GatheredEvents gathered = gather(h, db);
        const paf::RecordNumber surname = marriedSurname(h.context, wife.rin());
        EXPECT_EQ(paf::nameText(h.fake.disk, h.dataDirectory, surname), c.surname);
        // The text alone would not tell 0 from some other number that has no name, so the number
        // is checked too.
        if (*c.surname == '\0') {
            EXPECT_EQ(surname, 0);
        }
    }
}

TEST(SortEvents, PutsTheMarriedSurnameOfEveryoneNotMaleWhenAsked) {
    for (const bool married : {true, false}) {
        SCOPED_TRACE(married ? "married names" : "own names");
        PafFixture db;
        const PersonRef john = db.person("John", "Smith").male().born(1901, 1, 1);
        const PersonRef mary = db.person("Mary", "Jones").female().born(1902, 2, 2);
        // Kim is given no sex, and still gets her husband's surname: the rule leaves out men only,
        // not everyone who is not marked female.
        const PersonRef kim = db.person("Kim", "Ray").born(1903, 3, 3);
        const PersonRef tom = db.person("Tom", "Brown").male();
        db.marriage(john, mary).on(1925, 1, 1);
        db.marriage(tom, kim).on(1926, 1, 1);
        RunHarness h;
        h.context.MarriedNames = run::asBoolean(married);
        const run::GatheredEvents gathered = gather(h, db);
        sortEvents(h.run, gathered);

        const std::vector<EventRecord> sorted = h.records("TEMP.DAT");
        // Tom has no birth date and so no event. The other three were born in January, February
        // and March, so the surnames come in the order John, Mary, Kim.
        ASSERT_EQ(sorted.size(), 3u);
        std::vector<std::string> surnames;
        for (const EventRecord& e : sorted)
            surnames.push_back(paf::nameText(h.fake.disk, h.dataDirectory, e.sexOrMarriedSurname));
        if (married)
            EXPECT_EQ(surnames, (std::vector<std::string>{"", "Smith", "Brown"})) << "a man keeps 0";
        else
            EXPECT_EQ(surnames, (std::vector<std::string>{"", "", ""}));
    }
}

TEST(SortEvents, MarriagesCarryNoMarriedSurname) {
    PafFixture db;
    const PersonRef john = db.person("John", "Smith").male();
    const PersonRef mary = db.person("Mary", "Jones").female();
    db.marriage(john, mary).on(1925, 1, 1).divorced();
    RunHarness h;
    h.context.EventKind = run::kMarriages;
    h.context.MarriedNames = run::kTrue;
    const run::GatheredEvents gathered = gather(h, db);
    const std::string work = testing::readFile(h.folder() / "TEMP.FIL");
    sortEvents(h.run, gathered);
    // The whole record must come through unchanged, including the four bytes that the sort clears
    // in a birthday, even with married names switched on.
    EXPECT_EQ(testing::readFile(h.folder() / "TEMP.DAT"), work);
}

// The rows of a whole-screen message, row 1 without the clock of the key
// wait at its end.
std::vector<std::string> messageRows(const RunHarness& h, int rows) {
    std::string first = testing::textAt(h.fake.screen, 1, 1, 72);
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased and an empty row results.
    first.erase(first.find_last_not_of(' ') + 1);
    std::vector<std::string> result{first};
    for (int row = 2; row <= rows; ++row) result.push_back(h.row(row));
    return result;
}

PafFixture threePeople() {
    PafFixture db;
    for (int day = 1; day <= 3; ++day) db.person("A", "B").born(1900, 1, day);
    return db;
}

TEST(SortEvents, RefusesToSortWithLessThanTwelveBytesPerEventFree) {
    // Three events need 3 * 12 = 36 bytes; 35 is the largest amount that must be refused.
    platform::Memory small(3 * 12 - 1);
    RunHarness h({&small, nullptr});
    const run::GatheredEvents gathered = gather(h, threePeople());
    // With no key queued the wait for one throws, which leaves the message on the screen to be
    // read. The call is then repeated with a key to see what follows the message.
    EXPECT_THROW(testing::told(h.run, [&] { sortEvents(h.run, gathered); }), testing::ScriptExhausted);
    EXPECT_EQ(messageRows(h, 4),
              (std::vector<std::string>{"there is not enough memory available", "", "Hit any key to continue", ""}));

    h.fake.keyboard.press('x');
    EXPECT_TRUE(testing::told(h.run, [&] { sortEvents(h.run, gathered); }));
    EXPECT_NE(h.row(1).find("TALVERINE"), std::string::npos) << "the header is drawn again";
    EXPECT_EQ(h.store.slotsInUse(), 0);
    // The refusal comes before any output file is made.
    EXPECT_FALSE(h.exists("TEMP.DAT"));
}

TEST(SortEvents, EndsTheProgramWhenTheStoreCannotBeCreated) {
    RunHarness h;
    const run::GatheredEvents gathered = gather(h, threePeople());
    // Set only after the gathering, so that the request that fails is one made by the sort.
    h.fake.memory.failRequest(1);
    EXPECT_THROW(testing::told(h.run, [&] { sortEvents(h.run, gathered); }), testing::ScriptExhausted);
    EXPECT_EQ(messageRows(h, 4), (std::vector<std::string>{"An error occurred while creating the array for names.",
                                                           "Error was-1", "", "Hit any key to continue."}));
    EXPECT_EQ(testing::textAt(h.fake.screen, 2, 1, 12), "Error was-1 ");

    // The first attempt has used up the failure, so it is set again for the second.
    h.fake.memory.failRequest(1);
    h.fake.keyboard.press('x');
    // Here the key does not lead back into the program: ProgramEnd passes out through told, unlike
    // the refusal for too little memory.
    EXPECT_THROW(testing::told(h.run, [&] { sortEvents(h.run, gathered); }), platform::ProgramEnd);
    EXPECT_EQ(h.store.slotsInUse(), 0);
    EXPECT_EQ(h.row(1), "") << "the screen is left clear";
}

TEST(SortEvents, ReportsATempDatThatIsNotAFile) {
    RunHarness h;
    const run::GatheredEvents gathered = gather(h, threePeople());
    // Made after the gathering, so that only the sort meets a folder under the name of its output
    // file.
    fs::create_directory(h.folder() / "TEMP.DAT");
    EXPECT_THROW(testing::told(h.run, [&] { sortEvents(h.run, gathered); }), testing::ScriptExhausted);
    EXPECT_EQ(messageRows(h, 5),
              (std::vector<std::string>{"TEMP.DAT in the data directory is a folder, not a work file.",
                                        "C:\\PAF\\", "Move it out of the way, then run again.", "",
                                        "Hit any key to continue."}));
    EXPECT_EQ(h.store.slotsInUse(), 0) << "the sort store goes with the stop";

    h.fake.keyboard.press('x');
    EXPECT_TRUE(testing::told(h.run, [&] { sortEvents(h.run, gathered); }));
    // The gathered events are deleted only once they are copied, so they outlast this stop.
    EXPECT_TRUE(h.exists("TEMP.FIL"));
}

TEST(SortEvents, ReportsATempDatThatCannotBeWritten) {
    PafFixture db;
    // Days stop at 28, so each date exists in its month: i = 299 gives month 12 and day 20.
    for (int i = 0; i < 300; ++i) db.person("A", "B").born(1900, i % 12 + 1, i % 28 + 1);
    RunHarness h;
    const run::GatheredEvents gathered = gather(h, db);
    ASSERT_EQ(gathered.count, 300);
    // Set after the gathering, whose own file needs all 300 records. TEMP.DAT needs as many but
    // may grow to only 100, so the copying fails partway, as on a full disk.
    const testing::FileSizeLimit full(100 * kEventRecordSize);
    EXPECT_THROW(testing::told(h.run, [&] { sortEvents(h.run, gathered); }), testing::ScriptExhausted);
    EXPECT_EQ(messageRows(h, 5),
              (std::vector<std::string>{"The work file TEMP.DAT could not be written in the data directory",
                                        "C:\\PAF\\", "The disk may be full.", "", "Hit any key to continue."}));
}

}  // namespace
}  // namespace talverine::sort
