/*
 * Checks the database files by reading them back byte by byte. The layout tests build a Database
 * in memory, pass it through writeOk and look up numbers and texts in the Written it returns,
 * whose offsets are worked out here, so a mistake shared by the program's reader and writer would
 * still show. People and families are indexed from 0 in memory but numbered from 1 in the files,
 * where slot 0 is the header: index 2 is record 3. Other tests call writeDatabase directly to see
 * what it refuses, and that a refused or failed write leaves the folder as it was.
 */
#include "pafwrite/writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/fake_platform.hpp"
#include "support/file_size_limit.hpp"

namespace talverine::pafwrite {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;

// The record sizes are spelt out again instead of taken from the program, so that a wrong size
// there makes these tests fail.
constexpr std::size_t kIndiv = 92, kMarr = 28, kName = 21;

// The bytes as written, read back without the program's readers.
struct Written {
    std::string indiv, marr, name;

    // Reads the signed 16-bit number at a 1-based position. Position 77 of individual 3 is offset
    // 3 * 92 + 76 = 352. The offset is not checked against the file's length, so the record must
    // exist.
    static std::int32_t number(const std::string& file, std::size_t size, int record, std::size_t position) {
        const std::size_t at = record * size + position - 1;
        // Without the casts to unsigned char, a byte above 127 could turn negative and its sign
        // bits would spoil the high byte. The outer cast then gives the 16-bit value its sign.
        return static_cast<std::int16_t>(static_cast<unsigned char>(file[at]) | static_cast<unsigned char>(file[at + 1]) << 8);
    }
    static std::string bytes(const std::string& file, std::size_t size, int record, std::size_t position, std::size_t count) {
        return file.substr(record * size + position - 1, count);
    }
    std::int32_t person(int rin, std::size_t position) const { return number(indiv, kIndiv, rin, position); }
    std::int32_t family(int mrin, std::size_t position) const { return number(marr, kMarr, mrin, position); }
    // One less than the records in the file, for the header. An empty file gives -1.
    int names() const { return static_cast<int>(name.size() / kName) - 1; }
    std::int32_t left(int n) const { return number(name, kName, n, 1); }
    std::int32_t right(int n) const { return number(name, kName, n, 20); }
    // Ends at the first zero byte or, where there is none, after the full 17 bytes. Number 0 would
    // read from the header record, so a field without a name is tested by its number and not by
    // its text.
    std::string text(int n) const {
        const std::string field = bytes(name, kName, n, 3, 17);
        return field.substr(0, field.find('\0'));
    }
};

// ASSERT cannot leave a function that returns a value, so a test goes on after a failed write and
// may report further failures. The files are read under their upper-case names only.
Written writeOk(const Database& db, const fs::path& folder, WriteSummary* summary = nullptr) {
    const WriteResult result = writeDatabase(db, folder);
    EXPECT_TRUE(result.ok) << result.error;
    if (summary) *summary = result.summary;
    return {readFile(folder / "INDIV2.DAT"), readFile(folder / "MARR2.DAT"), readFile(folder / "NAME2.DAT")};
}

paf::PafDate date(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) { return {{b1, b2, b3, b4}}; }

Person named(std::string surname, std::string given = "") {
    Person p;
    p.surname = std::move(surname);
    p.given1 = std::move(given);
    return p;
}

// The arguments are indexes into db.people. Nothing is entered in those people's spouseIn, so
// tests that follow marriage chains fill it in themselves.
Family couple(std::size_t husband, std::size_t wife, std::vector<std::size_t> children = {}) {
    Family f;
    f.husband = husband;
    f.wife = wife;
    f.children = std::move(children);
    return f;
}

// One blank and two right-aligned ten-character numbers make 21 characters; the buffer has one
// more for the closing zero.
std::string header(int highest, int firstDeleted) {
    char text[22];
    std::snprintf(text, sizeof text, " %10d%10d", highest, firstDeleted);
    return text;
}

TEST(WriterTest, HeadersHoldTheHighestNumberAndTheFirstDeleted) {
    TempFolder folder;
    Database db;
    for (int i = 0; i < 12; ++i) db.people.push_back(named("Smith"));
    // Index 6 is RIN 7. A deleted record keeps its slot, so the highest number stays 12 and the
    // file has 13 records with its header, while the summary counts the 11 live people.
    db.people[6].deleted = true;
    db.families = {couple(0, 1), couple(2, 3), Family{}};
    db.families[2].deleted = true;
    WriteSummary summary;
    const Written w = writeOk(db, folder.path(), &summary);

    struct Case { const std::string& file; std::size_t size; std::string text; std::size_t records; };
    for (const Case& c : {Case{w.indiv, kIndiv, header(12, 7), 13}, Case{w.marr, kMarr, header(3, 3), 4}}) {
        ASSERT_EQ(c.file.size(), c.records * c.size);
        EXPECT_EQ(c.file.substr(0, 21), c.text);
        // The rest of the header record is zeros: 71 bytes in INDIV2.DAT and 7 in MARR2.DAT.
        EXPECT_EQ(c.file.substr(21, c.size - 21), std::string(c.size - 21, '\0'));
    }
    // Twelve equal surnames share one name record, which follows the header.
    EXPECT_EQ(w.name.size(), 2 * kName);
    EXPECT_EQ(summary.individuals, 11u);
    EXPECT_EQ(summary.marriages, 2u);
    EXPECT_EQ(summary.names, 1u);
}

TEST(WriterTest, IndividualFieldsStandAtTheirPositions) {
    TempFolder folder;
    Database db;
    Person p;
    p.surname = "Surname";
    p.given1 = "Givenone";
    p.given2 = "Giventwo";
    p.given3 = "Giventhree";
    p.title = "Title";
    p.sex = 'F';
    p.birth = {date(0x79, 0xE4, 0xF6, 0x00), {"B1", "B2", "B3", "B4"}};
    p.christening = {date(0x11, 0x22, 0x33, 0x44), {"C1", "C2", "C3", "C4"}};
    p.death = {date(0x55, 0x66, 0x77, 0x88), {"D1", "D2", "D3", "D4"}};
    p.burial = {date(0x99, 0xAA, 0xBB, 0xCC), {"E1", "E2", "E3", "E4"}};
    p.idNumber = "A12";
    p.spouseIn = {0};
    // p comes third and is RIN 3, the record examined below. Its own marriage is MRIN 1 and its
    // parents' is MRIN 2, so a mix-up of bytes 77 and 79 would show.
    db.people = {named("Father"), named("Mother"), p};
    db.people[0].spouseIn = {1};
    db.people[1].spouseIn = {1};
    db.families = {couple(2, kNoPerson), couple(0, 1, {2})};
    const Written w = writeOk(db, folder.path());

    const auto nameAt = [&](std::size_t position) { return w.text(w.person(3, position)); };
    EXPECT_EQ(nameAt(1), "Surname");
    EXPECT_EQ(nameAt(3), "Givenone");
    EXPECT_EQ(nameAt(5), "Giventwo");
    EXPECT_EQ(nameAt(7), "Giventhree");
    EXPECT_EQ(nameAt(9), "Title");
    EXPECT_EQ(Written::bytes(w.indiv, kIndiv, 3, 11, 1), "F");
    struct EventCase { std::size_t position; std::string bytes; char letter; };
    for (const EventCase& e : {EventCase{12, "\x79\xE4\xF6", 'B'}, EventCase{24, "\x11\x22\x33\x44", 'C'},
                               EventCase{36, "\x55\x66\x77\x88", 'D'}, EventCase{48, "\x99\xAA\xBB\xCC", 'E'}}) {
        // The birth date ends in a zero byte, which a string literal would take as its end. The
        // literal therefore has three bytes and resize supplies the fourth.
        std::string expected = e.bytes;
        expected.resize(4, '\0');
        EXPECT_EQ(Written::bytes(w.indiv, kIndiv, 3, e.position, 4), expected) << e.position;
        // Four place numbers follow each date. For the birth at 12 they stand at 16, 18, 20 and 22
        // and lead to B1, B2, B3 and B4.
        for (int level = 0; level < 4; ++level)
            EXPECT_EQ(nameAt(e.position + 4 + 2 * level), std::string{e.letter} + std::to_string(level + 1));
    }
    EXPECT_EQ(Written::bytes(w.indiv, kIndiv, 3, 60, 15), std::string(15, '\0'));
    EXPECT_EQ(w.person(3, 75), 0);  // only child
    EXPECT_EQ(w.person(3, 77), 1);
    EXPECT_EQ(w.person(3, 79), 2);
    EXPECT_EQ(Written::bytes(w.indiv, kIndiv, 3, 81, 10), "A12       ");
    EXPECT_EQ(Written::bytes(w.indiv, kIndiv, 3, 91, 2), std::string(2, '\0'));
    // A person with nothing recorded: all zero but sex and the blank ID.
    EXPECT_EQ(w.person(1, 3), 0);
    EXPECT_EQ(Written::bytes(w.indiv, kIndiv, 1, 11, 1), " ");
    EXPECT_EQ(w.person(1, 79), 0);
}

TEST(WriterTest, IdNumbersAreCutToTenAndALiveRecordNeverReadsAsDeleted) {
    TempFolder folder;
    Database db;
    db.people = {named("A"), named("B")};
    db.people[0].idNumber = "123456789012";
    // D in this byte marks a deleted record, so a live person with that sex is written with a
    // blank.
    db.people[1].sex = 'D';
    const Written w = writeOk(db, folder.path());
    // Twelve bytes are read to show that the two digits cut off did not spill into bytes 91 and
    // 92. The explicit length keeps the zeros in the expected string.
    EXPECT_EQ(Written::bytes(w.indiv, kIndiv, 1, 81, 12), std::string("1234567890\0\0", 12));
    EXPECT_EQ(Written::bytes(w.indiv, kIndiv, 2, 11, 1), " ");
}

TEST(WriterTest, MarriageFieldsStandAtTheirPositions) {
    TempFolder folder;
    Database db;
    db.people = {named("Husband"), named("Wife"), named("Child")};
    // The husband's list holds both marriages, so MRIN 1 must lead to MRIN 2 through his link at
    // byte 24. The wife's list holds one, so her link at 26 stays 0.
    db.people[0].spouseIn = {0, 1};
    db.people[1].spouseIn = {0};
    Family first = couple(0, 1, {2});
    first.marriage = {date(0x7B, 0xB6, 0x3A, 0x00), {"M1", "M2", "M3", "M4"}};
    // Puts Y in the status byte. The second marriage is not divorced and gets a blank.
    first.divorced = true;
    db.families = {first, couple(0, kNoPerson)};
    const Written w = writeOk(db, folder.path());

    EXPECT_EQ(w.family(1, 1), 1);
    EXPECT_EQ(w.family(1, 3), 2);
    EXPECT_EQ(w.family(1, 5), 3);
    EXPECT_EQ(Written::bytes(w.marr, kMarr, 1, 7, 4), std::string("\x7B\xB6\x3A\0", 4));
    for (int level = 0; level < 4; ++level) EXPECT_EQ(w.text(w.family(1, 11 + 2 * level)), "M" + std::to_string(level + 1));
    EXPECT_EQ(Written::bytes(w.marr, kMarr, 1, 19, 5), std::string(5, '\0'));
    EXPECT_EQ(w.family(1, 24), 2);  // the husband's next marriage
    EXPECT_EQ(w.family(1, 26), 0);
    EXPECT_EQ(Written::bytes(w.marr, kMarr, 1, 28, 1), "Y");
    EXPECT_EQ(w.family(2, 3), 0);  // no wife
    EXPECT_EQ(Written::bytes(w.marr, kMarr, 2, 28, 1), " ");
}

TEST(WriterTest, ChildrenAreChainedInTheirFamilyOrder) {
    TempFolder folder;
    Database db;
    for (int i = 0; i < 6; ++i) db.people.push_back(named("P" + std::to_string(i)));
    // Children out of RIN order; person 4 is also listed by a later family,
    // which cannot hold it, and a duplicate entry is ignored.
    db.families = {couple(0, 1, {4, 2, 3, 2}), couple(kNoPerson, kNoPerson, {5, 4})};
    db.people[0].spouseIn = {0};
    db.people[1].spouseIn = {0};
    const Written w = writeOk(db, folder.path());

    // Indexes 4, 2 and 3 are RINs 5, 3 and 4, so the chain runs 5, 3, 4, 0. Linking the repeated
    // child again would make RIN 4 point back to 3, and the chain would never end.
    EXPECT_EQ(w.family(1, 5), 5);
    EXPECT_EQ(w.person(5, 75), 3);
    EXPECT_EQ(w.person(3, 75), 4);
    EXPECT_EQ(w.person(4, 75), 0);
    for (int rin : {3, 4, 5}) EXPECT_EQ(w.person(rin, 79), 1) << rin;
    // A person has one sibling link and one parents' number. Those of RIN 5 are taken by the first
    // family, so the second one begins and ends with RIN 6.
    EXPECT_EQ(w.family(2, 5), 6);
    EXPECT_EQ(w.person(6, 75), 0);
    EXPECT_EQ(w.person(6, 79), 2);
}

TEST(WriterTest, MarriageChainsFollowEachSpousesOrder) {
    TempFolder folder;
    Database db;
    db.people = {named("Thrice"), named("W1"), named("W2"), named("W3"), named("H2")};
    // Person 0 married three times, chained in the order 2, 0, 1; wife 2
    // married again, a marriage her own list leaves out.
    db.families = {couple(0, 1), couple(0, 2), couple(0, 3), couple(4, 2)};
    // These are MRINs 3, 1 and 2. The person's record holds only the first; each following one is
    // linked from the marriage before it, in byte 24 for a husband and byte 26 for a wife.
    db.people[0].spouseIn = {2, 0, 1};
    db.people[1].spouseIn = {0};
    db.people[2].spouseIn = {1};
    db.people[3].spouseIn = {2};
    db.people[4].spouseIn = {3};
    const Written w = writeOk(db, folder.path());

    EXPECT_EQ(w.person(1, 77), 3);
    EXPECT_EQ(w.family(3, 24), 1);
    EXPECT_EQ(w.family(1, 24), 2);
    EXPECT_EQ(w.family(2, 24), 0);
    EXPECT_EQ(w.person(3, 77), 2);
    // The list of wife 2 names only MRIN 2, yet MRIN 4 has her as wife too. It is added behind the
    // listed one; otherwise it could not be reached from her record.
    EXPECT_EQ(w.family(2, 26), 4);
    EXPECT_EQ(w.family(4, 26), 0);
    EXPECT_EQ(w.family(4, 24), 0);
    for (int mrin : {1, 3}) EXPECT_EQ(w.family(mrin, 26), 0);
}

TEST(WriterTest, DeletedRecordsAreChainedAndNeverLinked) {
    TempFolder folder;
    Database db;
    for (int i = 0; i < 6; ++i) db.people.push_back(named("P" + std::to_string(i)));
    // Indexes 1, 3 and 4 are RINs 2, 4 and 5.
    for (int i : {1, 3, 4}) db.people[i].deleted = true;
    db.families = {Family{}, couple(1, 2, {3, 5}), Family{}, Family{}};
    for (int i : {0, 2, 3}) db.families[i].deleted = true;
    db.people[0].spouseIn = {0};  // a deleted marriage
    db.people[2].spouseIn = {1};
    WriteSummary summary;
    const Written w = writeOk(db, folder.path(), &summary);

    EXPECT_EQ(w.indiv.substr(0, 21), header(6, 2));
    // In a deleted record the first number links to the next deleted one, in ascending order. The
    // header starts the chain at 2, which leads to 4, then 5, then 0.
    EXPECT_EQ(w.person(2, 1), 4);
    EXPECT_EQ(w.person(4, 1), 5);
    EXPECT_EQ(w.person(5, 1), 0);
    for (int rin : {2, 4, 5}) {
        EXPECT_EQ(Written::bytes(w.indiv, kIndiv, rin, 11, 1), "D") << rin;
        // Bytes 3 to 92 must be zeros except for the mark in byte 11, which is index 8 of this
        // piece. Nothing else of the person's data stays behind.
        EXPECT_EQ(Written::bytes(w.indiv, kIndiv, rin, 3, 90), std::string(90, '\0').replace(8, 1, "D")) << rin;
    }
    EXPECT_EQ(w.marr.substr(0, 21), header(4, 1));
    // Marriages are chained the same way through their first number, from MRIN 1 to 3 to 4.
    EXPECT_EQ(w.family(1, 1), 3);
    EXPECT_EQ(w.family(3, 1), 4);
    EXPECT_EQ(w.family(4, 1), 0);
    for (int mrin : {1, 3, 4}) EXPECT_EQ(Written::bytes(w.marr, kMarr, mrin, 28, 1), "D") << mrin;
    // The live marriage loses its deleted husband and child.
    EXPECT_EQ(w.family(2, 1), 0);
    EXPECT_EQ(w.family(2, 3), 3);
    EXPECT_EQ(w.family(2, 5), 6);
    // The one marriage RIN 1 lists is deleted, so no first marriage is left to point to.
    EXPECT_EQ(w.person(1, 77), 0);
    EXPECT_EQ(w.person(3, 77), 2);
    EXPECT_EQ(summary.individuals, 3u);
    EXPECT_EQ(summary.marriages, 1u);
}

// The form in which two texts count as the same name. Only a to z are changed; bytes above 127
// stay as they are.
std::string key(std::string text) {
    for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return text;
}

// Walks the tree from name number 1, checking order and links; returns the
// texts in order and the depth.
void walk(const Written& w, int n, int depth, std::vector<std::string>& inOrder, int& maxDepth, std::vector<int>& seen) {
    // The range is checked before seen is indexed, and repeats are checked before going deeper, so
    // a link out of the file or back up the tree ends this branch instead of reading out of bounds
    // or recursing without end. A failed ASSERT leaves only the current call; the callers carry
    // on.
    ASSERT_GE(n, 1);
    ASSERT_LE(n, w.names());
    ASSERT_EQ(seen[n], 0) << "name " << n << " reached twice";
    seen[n] = 1;
    maxDepth = std::max(maxDepth, depth);
    if (w.left(n) != 0) walk(w, w.left(n), depth + 1, inOrder, maxDepth, seen);
    // Added between the two subtrees, so the texts come out in ascending order if smaller names
    // really are on the left and larger ones on the right.
    inOrder.push_back(w.text(n));
    if (w.right(n) != 0) walk(w, w.right(n), depth + 1, inOrder, maxDepth, seen);
}

TEST(WriterTest, NamesFormABalancedSearchTreeRootedAtOne) {
    // 1, 3 and 7 names can fill a tree completely, while 2 and 8 each need one more level.
    for (int count : {1, 2, 3, 7, 8, 100, 1000}) {
        TempFolder folder;
        Database db;
        std::set<std::string> keys;
        // Mixed case and shared prefixes, added in no particular order.
        for (int i = 0; i < count; ++i) {
            // 7919 is prime and larger than each count, so every number below count comes up
            // exactly once, in a mixed order.
            const int scrambled = (i * 7919) % count;
            std::string text = (scrambled % 2 ? "ab" : "AB") + std::to_string(scrambled);
            // Shortening creates prefixes and repeats. 10 becomes AB1, the same key as 1, and both
            // 0 and 15 become AB once upper-cased, so there can be fewer names than people.
            if (scrambled % 5 == 0) text.resize(std::min<std::size_t>(text.size(), 2 + scrambled % 3));
            keys.insert(key(text));
            db.people.push_back(named(text));
        }
        WriteSummary summary;
        const Written w = writeOk(db, folder.path(), &summary);
        ASSERT_EQ(w.names(), static_cast<int>(keys.size())) << count;
        ASSERT_EQ(summary.names, keys.size());

        std::vector<std::string> inOrder;
        // Name numbers start at 1, so one extra element is needed for the last of them.
        std::vector<int> seen(w.names() + 1);
        int depth = 0;
        walk(w, 1, 1, inOrder, depth, seen);
        ASSERT_EQ(inOrder.size(), keys.size()) << "every name reachable from 1";
        for (std::size_t i = 1; i < inOrder.size(); ++i)
            EXPECT_LT(key(inOrder[i - 1]), key(inOrder[i])) << count;
        // Ends as the fewest levels that can hold this many names: 3 for 7 names, 4 for 8. The
        // tree may not be deeper than that.
        int balanced = 0;
        while ((1 << balanced) <= static_cast<int>(keys.size())) ++balanced;
        EXPECT_LE(depth, balanced) << count;
        // Every person's surname number holds its own text.
        for (std::size_t p = 0; p < db.people.size(); ++p)
            EXPECT_EQ(key(w.text(w.person(static_cast<int>(p) + 1, 1))), key(db.people[p].surname));
    }
}

TEST(WriterTest, TextsEqualWhenUpperCasedAreOneName) {
    TempFolder folder;
    Database db;
    // Upper-cased and without the trailing blank, the four surnames are one name, stored in the
    // spelling met first. Boston is the second name and serves as a given name and as a place.
    db.people = {named("McDonald", "Boston"), named("MCDONALD"), named("mcdonald"), named("Mcdonald ")};
    db.people[1].birth.place = {"BOSTON", "", "", ""};
    WriteSummary summary;
    const Written w = writeOk(db, folder.path(), &summary);
    EXPECT_EQ(summary.names, 2u);
    for (int rin = 1; rin <= 4; ++rin) {
        EXPECT_EQ(w.person(rin, 1), w.person(1, 1));
        EXPECT_EQ(w.text(w.person(rin, 1)), "McDonald");
    }
    EXPECT_EQ(w.person(2, 16), w.person(1, 3));  // names and places share the file
}

TEST(WriterTest, TextsAreCutToSixteenBytesAndEmptyTextsAreNoName) {
    TempFolder folder;
    Database db;
    // The first surname is cut to 16 bytes and then equals the second; the third is cut after its
    // x. The zero byte inside the fifth ends it at Ab, which is not counted as a cut.
    db.people = {named("Abcdefghijklmnopqrst"), named("Abcdefghijklmnop"), named("Abcdefghijklmnoxyz"),
                 named("   "), named(std::string("Ab\0cd", 5)), named("")};
    // The first 16 bytes end in the blank after the o. That blank is dropped too, which leaves 15.
    db.people[2].given1 = "Abcdefghijklmno xyz";
    WriteSummary summary;
    const Written w = writeOk(db, folder.path(), &summary);

    // The surnames of RINs 1 and 3 and the given name of RIN 3.
    EXPECT_EQ(summary.textsCut, 3u);
    EXPECT_EQ(w.text(w.person(1, 1)), "Abcdefghijklmnop");
    // Byte 19 is the last of the 17 text bytes. As texts are cut to 16 it stays zero, so a reader
    // finds the end before it runs into the right link.
    EXPECT_EQ(Written::bytes(w.name, kName, w.person(1, 1), 19, 1), std::string(1, '\0'));
    EXPECT_EQ(w.person(2, 1), w.person(1, 1));
    EXPECT_EQ(w.text(w.person(3, 1)), "Abcdefghijklmnox");
    EXPECT_EQ(w.text(w.person(3, 3)), "Abcdefghijklmno");  // no trailing blank left by the cut
    EXPECT_EQ(w.person(4, 1), 0);
    EXPECT_EQ(w.text(w.person(5, 1)), "Ab");
    EXPECT_EQ(w.person(6, 1), 0);
    // Bytes after a text's end are zeros.
    const int ab = w.person(5, 1);
    EXPECT_EQ(Written::bytes(w.name, kName, ab, 3, 17), std::string("Ab") + std::string(15, '\0'));
}

// A refusal may either not create the folder at all or leave it empty; both count as nothing
// written.
bool folderHoldsNothing(const fs::path& folder) { return !fs::exists(folder) || fs::is_empty(folder); }

TEST(WriterTest, RefusesWhatAPafDatabaseCannotHold) {
    struct Case { std::size_t people, families; std::string words; };
    // Links are signed 16-bit numbers, so 32767 is the highest record they can name and 32768 is
    // the first count too many.
    for (const Case& c : {Case{32768, 0, "too many individuals"}, Case{1, 32768, "too many marriages"}}) {
        TempFolder folder;
        Database db;
        db.people.resize(c.people);
        db.families.resize(c.families);
        const WriteResult result = writeDatabase(db, folder.path() / "db");
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.words), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("32767"), std::string::npos) << result.error;
        EXPECT_TRUE(folderHoldsNothing(folder.path() / "db"));
    }
    TempFolder folder;
    Database db;
    db.people.resize(32767);
    // Every surname differs, so the surnames alone use up all 32767 names while the people are
    // still within their own limit. The given name added below is then one name too many.
    for (std::size_t i = 0; i < db.people.size(); ++i) db.people[i].surname = std::string("N") + std::to_string(i);
    db.people.back().given1 = "One more";
    const WriteResult result = writeDatabase(db, folder.path());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("names and places"), std::string::npos) << result.error;
}

TEST(WriterTest, LinksOutsideTheDatabaseAreErrors) {
    struct Case { const char* what; Database db; std::string words; };
    Database husband, wife, child, spouseIn;
    husband.people.resize(2);
    // Index 2 is the first one past two people. The messages count as the files do, so the family
    // at index 0 is called marriage 1.
    husband.families = {couple(2, 1)};
    wife.people.resize(2);
    wife.families = {couple(0, 5)};
    child.people.resize(2);
    child.families = {couple(0, 1, {1, 2})};
    spouseIn.people.resize(1);
    // There are no families in this database, so even index 0 lies outside it.
    spouseIn.people[0].spouseIn = {0};
    for (const Case& c : {Case{"husband", husband, "marriage 1 names a husband"}, Case{"wife", wife, "marriage 1 names a wife"},
                          Case{"child", child, "marriage 1 names a child"},
                          Case{"spouseIn", spouseIn, "individual 1 names a marriage"}}) {
        TempFolder folder;
        const WriteResult result = writeDatabase(c.db, folder.path());
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.error.find(c.words), std::string::npos) << result.error;
        EXPECT_TRUE(folderHoldsNothing(folder.path())) << c.what;
    }
}

Database smallDatabase(int people) {
    Database db;
    for (int i = 0; i < people; ++i) db.people.push_back(named("Name" + std::to_string(i % 3)));
    return db;
}

TEST(WriterTest, CreatesTheFolderAndReplacesAnEarlierDatabase) {
    TempFolder folder;
    // Neither level exists yet, so the writer has to create both.
    const fs::path target = folder.path() / "new" / "paf";
    writeOk(smallDatabase(5), target);
    // An earlier database spelt in lower case is replaced, not duplicated.
    fs::rename(target / "MARR2.DAT", target / "marr2.dat");
    const Written w = writeOk(smallDatabase(2), target);
    EXPECT_EQ(w.indiv.size(), 3 * kIndiv);
    // Without families the file is its header record alone. It is read by its lower-case name here
    // because writeOk looks for MARR2.DAT.
    EXPECT_EQ(readFile(target / "marr2.dat").size(), kMarr);
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(target)) entries.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order. Sorting by byte value puts upper-case letters
    // before lower-case ones, so marr2.dat comes last.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"INDIV2.DAT", "NAME2.DAT", "marr2.dat"}));
}

TEST(WriterTest, AFailedWriteLeavesTheEarlierDatabaseWhole) {
    TempFolder folder;
    writeOk(smallDatabase(3), folder.path());
    const std::string indiv = readFile(folder.path() / "INDIV2.DAT");
    const std::string marr = readFile(folder.path() / "MARR2.DAT");
    const std::string name = readFile(folder.path() / "NAME2.DAT");

    WriteResult result, intoNewFolder;
    {
        // The names and marriages fit; the individuals do not.
        const testing::FileSizeLimit limit(4096);
        result = writeDatabase(smallDatabase(100), folder.path());
        intoNewFolder = writeDatabase(smallDatabase(100), folder.path() / "new" / "db");
    }
    EXPECT_FALSE(intoNewFolder.ok);
    // Neither of the two new folder levels may stay behind after the failure.
    EXPECT_FALSE(fs::exists(folder.path() / "new"));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("cannot write " + (folder.path() / "INDIV2.DAT").string() + ": "), std::string::npos)
        << result.error;
    EXPECT_EQ(readFile(folder.path() / "INDIV2.DAT"), indiv);
    EXPECT_EQ(readFile(folder.path() / "MARR2.DAT"), marr);
    EXPECT_EQ(readFile(folder.path() / "NAME2.DAT"), name);
    // Exactly the three earlier files: no partial or temporary file is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator{}), 3);
}

TEST(WriterTest, AFolderThatCannotTakeTheFilesIsAPlainError) {
    TempFolder folder;
    testing::writeFile(folder.path() / "file", "x");
    // A plain file stands where the folder should be, and in the next call where its parent should
    // be.
    WriteResult result = writeDatabase(smallDatabase(1), folder.path() / "file");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("not a directory"), std::string::npos) << result.error;
    result = writeDatabase(smallDatabase(1), folder.path() / "file" / "below");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());

    // Permission bits do not hold root back, so the write below would succeed. The checks above
    // have already run when the test is skipped here.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const fs::path readOnly = folder.path() / "ro";
    fs::create_directory(readOnly);
    // These rights let the writer look into the folder but not create a file in it.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    result = writeDatabase(smallDatabase(1), readOnly);
    // The write is over, so the rights can return before the checks look into the folder.
    fs::permissions(readOnly, fs::perms::owner_all);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("permission denied"), std::string::npos) << result.error;
    EXPECT_TRUE(fs::is_empty(readOnly));
}

}  // namespace
}  // namespace talverine::pafwrite
