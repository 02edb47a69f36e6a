/*
 * Checks the reuse of converted GEDCOM trees with real files under the host folder that stands for
 * drive C. Free functions come first: telling a GEDCOM file by its first line, choosing the cache
 * folder, hashing a file. The fixture then opens trees through one cache object and compares what
 * an OpenedTree reports with what lies on disk: an open converts the file into an entry folder or
 * hands back the one already there, and drops entries whose source is gone or changed. The last
 * tests cover processes opening at once, a refused file, and equality with a direct conversion.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/converter.hpp"
#include "paf/person_table.hpp"
#include "platform/ascii.hpp"
#include "run/run.hpp"
#include "run/run_context.hpp"
#include "platform/descriptor.hpp"
#include "support/fake_platform.hpp"
#include "support/gedcom_tree.hpp"
#include "treecache/entry_source.hpp"
#include "treecache/file_stamp.hpp"
#include "treecache/gedcom_path.hpp"
#include "treecache/tree_cache.hpp"

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// Byte order marks, UTF-16 in either order, leading blanks and a missing line end are accepted.
// The tag must be exactly HEAD at level 0, so HEADER, a level written 00 and a HEAD on the second
// line are turned down.
TEST(GedcomPath, TheFirstLineDecides) {
    // The sv suffix keeps the zero bytes of the UTF-16 cases, where a plain literal would end at
    // the first one. Literals are split after an escape because the next character would be read
    // into it: "\xBF" "0" must not become one longer hex escape.
    const struct {
        std::string_view bytes;
        bool gedcom;
    } cases[] = {
        {"0 HEAD\n1 CHAR UTF-8\n", true},
        {"0 HEAD\r\n", true},
        {"0 HEAD", true},
        {"\xEF\xBB\xBF" "0 HEAD\n", true},
        {"  \n\t0\tHEAD \n", true},
        {"\xFF\xFE" "0\0 \0H\0E\0A\0D\0\r\0"sv, true},
        {"\xFE\xFF\0" "0\0 \0H\0E\0A\0D"sv, true},
        {"0\0 \0H\0E\0A\0D\0"sv, true},
        {"0 HEADER\n", false},
        {"1 HEAD\n", false},
        {"0 INDI\n0 HEAD\n", false},
        {"00 HEAD\n", false},
        {"\x7F" "ELF\x02\x01\x01\0"sv, false},
        {"%PDF-1.4\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(treecache::beginsWithHead(c.bytes), c.gedcom) << c.bytes;
}

TEST(TreeCache, LivesInTheUsersCacheFolder) {
    EXPECT_EQ(treecache::cacheFolder("/x/cache", "/home/me"), fs::path("/x/cache/talverine"));
    EXPECT_EQ(treecache::cacheFolder("", "/home/me"), fs::path("/home/me/.cache/talverine"));
    // A relative XDG_CACHE_HOME is not to be used.
    EXPECT_EQ(treecache::cacheFolder("cache", "/home/me"), fs::path("/home/me/.cache/talverine"));
    // With neither folder known the result is an empty path, not one relative to the working
    // directory.
    EXPECT_EQ(treecache::cacheFolder("", ""), fs::path());
}

TEST(FileStamp, DigestsAreSha256OfTheWholeFile) {
    const TempFolder folder;
    const fs::path file = folder.path() / "tree.ged";
    writeFile(file, "abc");
    const platform::FileDescriptor fd(::open(file.c_str(), O_RDONLY));
    const auto digest = treecache::digestOfDescriptor(fd.get(), 3);
    ASSERT_TRUE(digest);
    const std::string hex = treecache::hexOf(*digest);
    EXPECT_EQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(treecache::digestOfHex(hex), digest);
    // Decoding needs exactly 64 hex digits: this text has 63, and the next has 64 but starts with
    // a "g".
    EXPECT_FALSE(treecache::digestOfHex(hex.substr(1)));
    EXPECT_FALSE(treecache::digestOfHex("g" + hex.substr(1)));
}

class TreeCacheTest : public ::testing::Test {
protected:
    // Members are built in this order: the services, the clock's context and the paths come from
    // fake, and trees takes cache, so moving one above what it uses would read an unbuilt object.
    FakePlatform fake;
    platform::Platform platform = fake.services();
    run::RunContext context = run::startRunContext(fake.clock);
    fs::path cache = fake.driveC() / "cache";
    treecache::TreeCache trees{cache};
    fs::path file = fake.driveC() / "family" / "tree.ged";

    void SetUp() override { writeGedcomTree(file, fake.clock.now()); }

    treecache::OpenedTree open(const fs::path& gedcom) { return trees.open(platform, context, gedcom); }

    // Iterating throws when the cache folder does not exist, so call this after an open that made
    // it. The order of the names is unspecified; the tests rely on their number.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(cache)) names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(TreeCacheTest, ConvertsOnceAndReusesWhileTheFileIsUnchanged) {
    const treecache::OpenedTree first = open(file);
    ASSERT_TRUE(first.ok) << first.problem;
    EXPECT_TRUE(first.converted);
    ASSERT_EQ(first.losses.size(), 1u);
    EXPECT_EQ(treecache::lossText(first.losses), "1 date not understood");
    // Compared in upper case because the case of the returned DOS path does not matter here. The
    // path ends in a backslash, which lets file names be appended directly.
    ASSERT_TRUE(platform::upperCased(first.databaseDirectory).starts_with("C:\\CACHE\\")) << first.databaseDirectory;
    EXPECT_TRUE(fake.disk.resolveExisting(first.databaseDirectory + "NAME2.DAT"));
    const auto table = paf::readPersonTable(fake.disk, first.databaseDirectory);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->people.size(), 4u);
    EXPECT_EQ(table->people[0].given, "Arthur");
    EXPECT_TRUE(table->people[2].died);
    EXPECT_EQ(entries().size(), 1u);
    // The cache folder must be open to its owner alone, mode 0700; the mask drops bits outside the
    // nine permission bits.
    EXPECT_EQ(fs::status(cache).permissions() & fs::perms::all, fs::perms::owner_all);

    const treecache::OpenedTree again = open(file);
    ASSERT_TRUE(again.ok);
    EXPECT_FALSE(again.converted);
    // Losses come with a conversion; a reused entry reports none, though the first open counted
    // one.
    EXPECT_TRUE(again.losses.empty());
    EXPECT_EQ(again.databaseDirectory, first.databaseDirectory);
}

TEST_F(TreeCacheTest, ANewContentIsReadAgainEvenUnderTheOldSizeAndTime) {
    ASSERT_TRUE(open(file).ok);
    // Taken before the rewrite, so that the old times can be put back afterwards.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::string text = readFile(file);
    // Both names have six letters, so the size stays the same and, once the times are restored,
    // size and modification time give no hint of the change.
    text.replace(text.find("Arthur"), 6, "Albert");
    writeFile(file, text);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    const treecache::OpenedTree changed = open(file);
    ASSERT_TRUE(changed.ok);
    EXPECT_TRUE(changed.converted);
    EXPECT_NE(readFile(fake.disk.resolveExisting(changed.databaseDirectory + "NAME2.DAT").value()).find("Albert"),
              std::string::npos);
    // The entry for the old content has been replaced, not kept beside the new one.
    EXPECT_EQ(entries().size(), 1u);
}

TEST_F(TreeCacheTest, EntriesOfFilesGoneOrChangedAreRemoved) {
    const fs::path second = fake.driveC() / "second.ged", third = fake.driveC() / "third.ged";
    fs::copy_file(file, second);
    fs::copy_file(file, third);
    ASSERT_TRUE(open(second).ok);
    ASSERT_TRUE(open(third).ok);
    ASSERT_TRUE(open(file).ok);
    EXPECT_EQ(entries().size(), 3u);

    // One source is deleted and the other grows by a line end. Opening the untouched file is
    // enough to remove both stale entries, leaving its own: 3 becomes 1.
    fs::remove(second);
    writeFile(third, readFile(third) + "\n");
    ASSERT_TRUE(open(file).ok);
    EXPECT_EQ(entries().size(), 1u);
}

TEST_F(TreeCacheTest, RunsConvertingAtOnceEachGetAWholeDatabase) {
    // The same file changed under runs that convert it at the same time.
    std::vector<pid_t> children;
    // Each child has its own copy of the fixture and shares just the files on disk. Child 0
    // changes the content before each of its five rounds while the others keep opening it.
    for (int i = 0; i < 6; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool whole = true;
            for (int round = 0; round < 5 && whole; ++round) {
                // Written beside and renamed, as an editor saves, so that
                // no run reads half of it.
                if (i == 0) {
                    writeFile(file.string() + ".new", readFile(file) + "\n");
                    fs::rename(file.string() + ".new", file);
                }
                const treecache::OpenedTree tree = open(file);
                const auto names = tree.ok ? fake.disk.resolveExisting(tree.databaseDirectory + "NAME2.DAT")
                                           : std::nullopt;
                // A round passes if the database can be found and holds a name from the source;
                // the first failure ends the child's loop.
                whole = names && readFile(*names).find("Arthur") != std::string::npos;
            }
            // Leaves without running destructors or the rest of the test, which would otherwise
            // continue in the child and tear down the fixture the parent still uses.
            std::_Exit(whole ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The exit status has meaning only after a normal exit, so a child killed by a signal
        // fails on the first half.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // With no rival left, one more open must clear whatever the racing runs left behind, down to
    // the entry for the final content.
    ASSERT_TRUE(open(file).ok);
    const std::vector<std::string> left = entries();
    std::string listed;
    // The start of each entry's SOURCE goes into the failure message, to show which entries
    // stayed.
    for (const std::string& name : left) listed += " " + name + " (" + readFile(cache / name / "SOURCE").substr(0, 60) + ")";
    EXPECT_EQ(left.size(), 1u) << "left in the cache:" << listed;
}

TEST_F(TreeCacheTest, AFileTheConverterRefusesIsToldAndLeavesNothing) {
    // More families than a PAF 2 database can number.
    std::string text = "0 HEAD\n";
    // Numbers 0 to 32767 make 32768 families, one more than the limit the message names.
    for (int i = 0; i < 32768; ++i) text += "0 @F" + std::to_string(i) + "@ FAM\n";
    writeFile(file, text + "0 TRLR\n");
    const treecache::OpenedTree refused = open(file);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.problem.find("at most 32767"), std::string::npos) << refused.problem;
    EXPECT_TRUE(entries().empty());
}

// The cache converts as the converter itself does, byte for byte, and
// counts what it could not keep the same way.
TEST_F(TreeCacheTest, ConvertsAsTheConverterDoes) {
    const treecache::OpenedTree tree = open(file);
    ASSERT_TRUE(tree.ok) << tree.problem;
    const fs::path direct = fake.driveC() / "direct";
    // As the cache converts: with the person table, and cross-references
    // for the missing ID numbers.
    gedcom::ConversionOptions options;
    options.personTable = true;
    options.idNumbersFromXrefs = true;
    const gedcom::FileConversionResult expected = gedcom::convertFile(file, direct, options);
    ASSERT_TRUE(expected.ok) << expected.error;
    EXPECT_EQ(tree.losses.size(), 1u);
    EXPECT_EQ(expected.stats.datesNotUnderstood, 1u);
    // Walking the cache's own list of entry files means a file added to that list is compared here
    // too.
    for (const std::string_view name : treecache::kEntryFiles) {
        const auto cached = fake.disk.resolveExisting(tree.databaseDirectory + std::string(name));
        ASSERT_TRUE(cached) << name;
        EXPECT_EQ(readFile(*cached), readFile(direct / std::string(name))) << name;
    }
}

}  // namespace
}  // namespace talverine::testing
