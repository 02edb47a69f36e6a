/*
 * Exports small fixture databases to GEDCOM and compares the text, the summary and the error
 * messages with what is expected. A healthy family is checked line by line in version 5.5.1,
 * followed by the points where 7.0 differs. Then links and files are damaged one at a time: the
 * export has to go on, tell what it met and still write links that agree from both ends. The last
 * tests cover databases that are refused and the writing of the output file, which must leave the
 * database as it was and keep an earlier export when it fails.
 */
#include "gedcom/export.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/fake_platform.hpp"
#include "support/file_size_limit.hpp"
#include "support/paf_fixture.hpp"

namespace talverine::gedcom {
namespace {

namespace fs = std::filesystem;
using testing::PafFile;
using testing::PafFixture;
using testing::readFile;
using testing::TempFolder;

// For exports that should succeed. The check does not end the test, so after a failure the text is
// still returned and the caller's comparisons run too. Pass result to look at the summary as well.
std::string exported(const fs::path& folder, GedcomVersion version = GedcomVersion::V551,
                     ExportResult* result = nullptr) {
    std::string text;
    const ExportResult got = exportGedcom(folder, {version}, text);
    EXPECT_TRUE(got.ok) << got.error;
    if (result) *result = got;
    return text;
}

// The records after the header.
std::string recordsOf(const std::string& gedcom) {
    // The first record is the first line that starts with 0 @, and the + 1 drops the newline
    // before it. No header line starts that way, and a text without records gives an empty string.
    const std::size_t first = gedcom.find("\n0 @");
    return first == std::string::npos ? std::string() : gedcom.substr(first + 1);
}

// A family of five over two marriages, a deleted person (RIN 3) and a
// deleted marriage (MRIN 2), with every field an individual record has.
void writeFamily(const fs::path& folder) {
    // RINs follow the order of the calls: John 1, Mary 2, the deleted person 3, Tom 4, Ruth 5, and
    // Ann 6, who is made only when she is added as a child. The marriages are 1, the deleted 2,
    // and 3, so the export skips I3 and F2 without renumbering.
    PafFixture db;
    auto john = db.person("John Henry", "Smith").male().title("Dr.").id("A12").born(1950, 9, 29).bornIn("Boston", "",
                                                                                                       "Massachusetts");
    auto mary = db.person("Mary Ann", "Jones").female().born("ABT 12 JAN 1952").died("BEF 2001");
    db.deletedPerson();
    // The one title field serves both ends of a name: Dr. is written as a prefix, Jr. as a suffix.
    auto tom = db.person("Tom", "Smith").male().title("Jr.").christened(1980, 4, 1).christenedIn("Salem").died(
        "SEE NOTE");
    // Byte 94 is ö in code page 437 and has to arrive as the UTF-8 bytes C3 B6. The '?' replaces
    // the sex set just before and is written as SEX U, yet Ruth stays the WIFE, which comes from
    // the marriage. The id loses its blanks.
    auto ruth = db.person("Ruth", "Br\x94n").female().sex('?').buried(2001).buriedIn("", "Essex").id("  7  ");
    auto m1 = db.marriage(john, mary).on(1975, 6, 14).in("Salem", "Essex", "Massachusetts", "USA");
    db.deletedMarriage();
    db.marriage(tom, ruth).on("AFT 1999").divorced();
    m1.child(tom).child(db.person("Ann", "Smith").female());
    db.write(folder);
}

TEST(ExportGedcom, WritesEveryLivePersonAndFamily) {
    TempFolder temp;
    const fs::path folder = temp.path() / "family";
    writeFamily(folder);
    ExportResult result;
    const std::string text = exported(folder, GedcomVersion::V551, &result);
    // The header is all that comes before the first pointer. Its DATA line carries the name of the
    // folder, so the database is written to one with a fixed name instead of straight into the
    // temporary folder.
    EXPECT_EQ(text.substr(0, text.find("0 @")), "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
                                                 "1 SOUR TALVERINE\n2 VERS " TALVERINE_VERSION "\n2 NAME talverine\n"
                                                 "2 DATA family\n");
    // An empty place level before a filled one keeps its comma, as in "Boston, , Massachusetts",
    // while empty levels at the end are dropped, as in "Salem". Text that is not a date is written
    // in brackets. In each person the links follow the events, FAMC before FAMS.
    EXPECT_EQ(recordsOf(text),
              "0 @I1@ INDI\n1 NAME Dr. John Henry /Smith/\n2 NPFX Dr.\n2 GIVN John Henry\n2 SURN Smith\n1 SEX M\n"
              "1 BIRT\n2 DATE 29 SEP 1950\n2 PLAC Boston, , Massachusetts\n1 FAMS @F1@\n1 REFN A12\n"
              "0 @I2@ INDI\n1 NAME Mary Ann /Jones/\n2 GIVN Mary Ann\n2 SURN Jones\n1 SEX F\n"
              "1 BIRT\n2 DATE ABT 12 JAN 1952\n1 DEAT\n2 DATE BEF 2001\n1 FAMS @F1@\n"
              "0 @I4@ INDI\n1 NAME Tom /Smith/ Jr.\n2 GIVN Tom\n2 SURN Smith\n2 NSFX Jr.\n1 SEX M\n"
              "1 CHR\n2 DATE 1 APR 1980\n2 PLAC Salem\n1 DEAT\n2 DATE (SEE NOTE)\n1 FAMC @F1@\n1 FAMS @F3@\n"
              "0 @I5@ INDI\n1 NAME Ruth /Br\xC3\xB6n/\n2 GIVN Ruth\n2 SURN Br\xC3\xB6n\n1 SEX U\n"
              "1 BURI\n2 DATE 2001\n2 PLAC , Essex\n1 FAMS @F3@\n1 REFN 7\n"
              "0 @I6@ INDI\n1 NAME Ann /Smith/\n2 GIVN Ann\n2 SURN Smith\n1 SEX F\n1 FAMC @F1@\n"
              "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I4@\n1 CHIL @I6@\n"
              "1 MARR\n2 DATE 14 JUN 1975\n2 PLAC Salem, Essex, Massachusetts, USA\n"
              "0 @F3@ FAM\n1 HUSB @I4@\n1 WIFE @I5@\n1 MARR\n2 DATE AFT 1999\n1 DIV Y\n"
              "0 TRLR\n");
    EXPECT_EQ(exportSummaryText(result),
              "Individuals: 5\nFamilies: 2\nDeleted records left out: 1 individual, 1 marriage\nNothing was left out.\n");
}

TEST(ExportGedcom, Version7WritesItsOwnHeaderDatesAndEscapes) {
    TempFolder temp;
    PafFixture db;
    // One @ begins the surname and another stands inside the place, because the versions escape
    // them differently: 5.5.1 doubles both, 7.0 only the one that begins a value. In 7.0 the NAME
    // line therefore keeps a single @ where SURN has two.
    db.person("Ann", "@Home").born("SEE NOTE").bornIn("a@b");
    // No year, and a day June does not have, so this cannot be written as a date; 7.0 gives it as
    // the phrase 31 JUN.
    db.person("Bo", "Lee").born(0, 6, 31);
    db.write(temp.path());
    const std::string v7 = exported(temp.path(), GedcomVersion::V70);
    EXPECT_TRUE(v7.starts_with("0 HEAD\n1 GEDC\n2 VERS 7.0\n1 SOUR TALVERINE\n")) << v7;
    EXPECT_EQ(v7.find("CHAR"), std::string::npos);
    EXPECT_EQ(v7.find("FORM"), std::string::npos);
    // In 7.0 the DATE line stays empty and the words go to a PHRASE line below it, where 5.5.1
    // puts them in brackets on the DATE line.
    EXPECT_NE(v7.find("1 NAME Ann /@Home/\n2 GIVN Ann\n2 SURN @@Home\n1 SEX U\n1 BIRT\n2 DATE\n3 PHRASE SEE NOTE\n"
                      "2 PLAC a@b\n"),
              std::string::npos)
        << v7;
    EXPECT_NE(v7.find("1 BIRT\n2 DATE\n3 PHRASE 31 JUN\n"), std::string::npos) << v7;
    const std::string v551 = exported(temp.path(), GedcomVersion::V551);
    EXPECT_NE(v551.find("1 NAME Ann /@@Home/\n2 GIVN Ann\n2 SURN @@Home\n1 SEX U\n1 BIRT\n2 DATE (SEE NOTE)\n"
                        "2 PLAC a@@b\n"),
              std::string::npos)
        << v551;
}

// Every pointer leads to a record of the file, and the links agree from
// both ends: FAMC with CHIL, FAMS with HUSB and WIFE.
void expectSoundLinks(const std::string& gedcom) {
    std::set<std::string> records;
    // Pairs are stored in one order whichever side names the link, (family, child) and (person,
    // family), so the two sides can be compared as they are. FAMC @F1@ under @I4@ and CHIL @I4@
    // under @F1@ both give (@F1@, @I4@).
    std::set<std::pair<std::string, std::string>> childOf, spouseOf, chil, spouses;
    std::string current;
    for (std::size_t at = 0; at < gedcom.size();) {
        const std::size_t end = gedcom.find('\n', at);
        // The text has to end in a newline, as the next line is taken to start one past the
        // newline found here.
        const std::string line = gedcom.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("0 @")) {
            // Takes the pointer with both its @ signs. In "0 @I1@ INDI" the search from 3 skips
            // the opening one and finds 5, and 5 - 1 = 4 characters from 2 are @I1@.
            current = line.substr(2, line.find('@', 3) - 1);
            records.insert(current);
            continue;
        }
        // After the level and a blank come a tag of four letters and another blank, so a value
        // starts at 7. "1 BIRT" has only six characters, and substr(7) would throw on it.
        const std::string tag = line.substr(2, 4), value = line.size() > 7 ? line.substr(7) : "";
        if (tag == "FAMC") childOf.emplace(value, current);
        if (tag == "FAMS") spouseOf.emplace(current, value);
        if (tag == "CHIL") chil.emplace(current, value);
        if (tag == "HUSB" || tag == "WIFE") spouses.emplace(value, current);
    }
    // Looking up these two sets is enough, since the comparisons below tie CHIL, HUSB and WIFE to
    // them.
    for (const auto& [a, b] : childOf) EXPECT_TRUE(records.contains(a) && records.contains(b)) << a << " " << b;
    for (const auto& [a, b] : spouseOf) EXPECT_TRUE(records.contains(a) && records.contains(b)) << a << " " << b;
    EXPECT_EQ(childOf, chil);
    EXPECT_EQ(spouseOf, spouses);
}

TEST(ExportGedcom, DamagedLinksAreToldAndLeftOut) {
    // Each case does one piece of damage and gives text the summary must contain. The numbers
    // after the record number are a byte offset and the new value. In an individual, 75 is the
    // next sibling, 77 the start of the chain of marriages and 79 the parents' marriage; in a
    // marriage, 1 is the husband, 3 the wife, 5 the first child and 24 the husband's next
    // marriage. Byte 1 of an individual is a name number, but in a deleted one it links to the
    // next deleted record. A 0 ends a chain.
    const struct {
        const char* what;
        std::function<void(PafFixture&)> damage;
        std::string told;
    } cases[] = {
        {"a chain of children that loops",
         [](PafFixture& db) { db.patchNumber(PafFile::Individuals, 4, 75, 3); },
         "Chains that lead back into themselves, followed up to the loop: 1 (MRIN 1 at its child RIN 3)"},
        {"a chain of marriages that loops",
         [](PafFixture& db) { db.patchNumber(PafFile::Marriages, 1, 24, 1); },
         "Chains that lead back into themselves, followed up to the loop: 1 (RIN 1 at its marriage MRIN 1)"},
        {"a child that is deleted",
         [](PafFixture& db) { db.patchNumber(PafFile::Individuals, 3, 75, 5); },
         "Links to missing or deleted records: 1 (MRIN 1: child RIN 5)"},
        {"a husband past the highest RIN",
         [](PafFixture& db) { db.patchNumber(PafFile::Marriages, 2, 1, 99); },
         "Links to missing or deleted records: 1 (MRIN 2: husband RIN 99)"},
        {"a child two marriages list",
         [](PafFixture& db) { db.patchNumber(PafFile::Marriages, 2, 5, 4); },
         "Children listed by two marriages, kept in the one their record names, else the first: 1 (RIN 4)"},
        {"a child its parents' chain misses",
         [](PafFixture& db) { db.patchNumber(PafFile::Individuals, 3, 75, 0); },
         "Listed after the others:\n  Children missing from their parents' chain of children: 1 (RIN 4)"},
        {"a marriage its husband's chain misses",
         [](PafFixture& db) { db.patchNumber(PafFile::Marriages, 1, 24, 0); },
         "Marriages missing from a spouse's chain of marriages: 1 (MRIN 2 of RIN 1)"},
        {"a chain of marriages that reaches another couple's",
         [](PafFixture& db) { db.patchNumber(PafFile::Individuals, 3, 77, 2); },
         "Chains of marriages that reach a marriage of others, followed up to it: 1 (RIN 3: MRIN 2)"},
        {"a wife who is the husband",
         [](PafFixture& db) { db.patchNumber(PafFile::Marriages, 2, 3, 1); },
         "Links that cannot hold (a wife who is the husband, a parent as its own child): 1 (MRIN 2: wife RIN 1)"},
        {"a child whose record names other parents",
         [](PafFixture& db) { db.patchNumber(PafFile::Individuals, 4, 79, 2); },
         "Parents named by a child's record that are not the family listing it, which is kept: 1 (RIN 4)"},
        {"a chain of deleted records that loops",
         [](PafFixture& db) { db.patchNumber(PafFile::Individuals, 5, 1, 5); },
         "Chains of deleted records that lead back into themselves: 1"},
        {"a name number past NAME2.DAT", [](PafFixture& db) { db.patchNumber(PafFile::Individuals, 1, 1, 999); },
         "Name and place numbers past the end of NAME2.DAT, left empty: 1"},
        {"INDIV2.DAT cut short",
         [](PafFixture& db) { db.truncate(PafFile::Individuals, 6 * paf::kIndividualSize); },
         "Individuals the header of INDIV2.DAT counts past the end of the file: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // John (1) and Mary (2) with their children Sue (3) and Kit (4);
        // John's second marriage to Eve (6); Dan (5) deleted.
        PafFixture db;
        auto john = db.person("John", "Smith").male(), mary = db.person("Mary", "Jones").female();
        auto sue = db.person("Sue", "Smith").female(), kit = db.person("Kit", "Smith").male();
        db.deletedPerson();
        // Eve has the highest RIN, 6. The header takes the room of one record, so the case that
        // cuts INDIV2.DAT to six records keeps RINs 1 to 5 and loses her.
        auto eve = db.person("Eve", "Dunn").female();
        // Before the damage Sue's next sibling is Kit and John's marriages run 1, 2. Pointing Kit
        // back at Sue closes the loop at RIN 3; setting Sue's link to 0 leaves Kit off the chain,
        // though his record still names marriage 1.
        db.marriage(john, mary).child(sue).child(kit);
        db.marriage(john, eve);
        // After the links are made, so that the damage overwrites them, and before the files are
        // written.
        c.damage(db);
        TempFolder temp;
        db.write(temp.path());
        ExportResult result;
        const std::string text = exported(temp.path(), GedcomVersion::V551, &result);
        const std::string summary = exportSummaryText(result);
        // Only part of the summary is compared, since one damaged link can bring further lines
        // with it.
        EXPECT_NE(summary.find(c.told), std::string::npos) << summary;
        expectSoundLinks(text);
        EXPECT_TRUE(text.ends_with("0 TRLR\n"));
    }
}

TEST(ExportGedcom, ADamagedOrMissingDatabaseIsRefused) {
    TempFolder temp;
    const fs::path good = temp.path() / "good";
    writeFamily(good);
    // Every bad folder starts as a copy of the good one and is then spoiled in one way, so the
    // error can be put down to that cause.
    const auto copy = [&](const fs::path& to) {
        fs::create_directories(to);
        for (const char* name : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"}) fs::copy_file(good / name, to / name);
        return to;
    };
    const fs::path noNames = copy(temp.path() / "no-names");
    fs::remove(noNames / "NAME2.DAT");
    const fs::path noMarriages = copy(temp.path() / "no-marriages");
    fs::remove(noMarriages / "MARR2.DAT");
    const fs::path damaged = copy(temp.path() / "damaged");
    testing::writeFile(damaged / "INDIV2.DAT", std::string(92, '\xFF'));
    const fs::path shortHeader = copy(temp.path() / "short");
    // Three bytes are too few for a header, while the case above has bytes enough but no valid
    // values in them; the two give different errors.
    testing::writeFile(shortHeader / "MARR2.DAT", " 12");
    const fs::path lowerCase = copy(temp.path() / "lower");
    // The files are found whatever the case of their names, so this folder is exported like the
    // good one.
    fs::rename(lowerCase / "INDIV2.DAT", lowerCase / "indiv2.dat");

    const struct {
        fs::path folder;
        std::string error;  // empty: exported
    } cases[] = {
        {temp.path() / "none", "cannot find the data directory " + (temp.path() / "none").string()},
        {good / "INDIV2.DAT", (good / "INDIV2.DAT").string() + " is not a folder"},
        {noNames, "the data directory " + noNames.string() + " does not contain NAME2.DAT"},
        {noMarriages, "the data directory " + noMarriages.string() + " does not contain MARR2.DAT"},
        {damaged, (damaged / "INDIV2.DAT").string() + " is damaged: its header is not valid"},
        {shortHeader, (shortHeader / "MARR2.DAT").string() + " is damaged: its header is too short"},
        {lowerCase, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        std::string text;
        const ExportResult result = exportGedcom(c.folder, {}, text);
        EXPECT_EQ(result.ok, c.error.empty());
        EXPECT_EQ(result.error, c.error);
        if (!result.ok) {
            // A refusal must not leave part of an export in the caller's string.
            EXPECT_TRUE(text.empty());
        }
    }
}

TEST(ExportFile, WritesTheFileWholeAndNeverThePafFiles) {
    TempFolder temp;
    const fs::path data = temp.path() / "data";
    writeFamily(data);
    std::map<std::string, std::string> before;
    // Names and contents are taken before the first export and compared at the end, so a file
    // added, removed or changed in the data folder would show.
    for (const auto& entry : fs::directory_iterator(data)) before[entry.path().filename()] = readFile(entry.path());
    ::chmod((data / "INDIV2.DAT").c_str(), 0444);

    const fs::path out = temp.path() / "family.ged";
    // Something to replace: the file must end up equal to the export, with nothing left of this
    // text.
    testing::writeFile(out, "an older export");
    ASSERT_TRUE(exportFile(data, out).ok);
    EXPECT_EQ(readFile(out), exported(data));

    // Refused: the files of the database, under any name, and a folder.
    fs::create_symlink(data / "MARR2.DAT", temp.path() / "link.ged");
    // The link has an ordinary export name but leads to MARR2.DAT, so comparing names alone would
    // not refuse it.
    for (const fs::path& target : {data / "INDIV2.DAT", data / "NAME2.DAT", temp.path() / "link.ged", data}) {
        const ExportResult refused = exportFile(data, target);
        EXPECT_FALSE(refused.ok) << target;
        EXPECT_TRUE(refused.error.starts_with(target.string() + " is ")) << refused.error;
    }
    // A failed write leaves the earlier file as it was, and no temporary.
    {
        // The limit is far below the size of the export, and it ends with this block so that later
        // writes work again.
        const testing::FileSizeLimit full(100);
        const ExportResult failed = exportFile(data, out);
        EXPECT_FALSE(failed.ok);
        EXPECT_TRUE(failed.error.starts_with("cannot write " + out.string() + ": ")) << failed.error;
    }
    EXPECT_EQ(readFile(out), exported(data));
    // The folder "no" does not exist, and the export must fail instead of making it.
    const ExportResult nowhere = exportFile(data, temp.path() / "no" / "such.ged");
    EXPECT_FALSE(nowhere.ok);
    EXPECT_TRUE(nowhere.error.starts_with("cannot write " + (temp.path() / "no" / "such.ged").string() + ": "))
        << nowhere.error;
    // The three are data, family.ged and link.ged; a temporary file or a new folder left behind
    // would be a fourth.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator{}), 3);

    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(data)) after[entry.path().filename()] = readFile(entry.path());
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace talverine::gedcom
