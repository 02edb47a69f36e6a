/*
 * Runs HostDisk, which answers DOS paths and searches from host folders, against real trees in
 * temporary folders. DiskTest builds a small tree for each test and hands out HostDisk objects
 * over it, and many checks look at the host files directly as well as at the returned result. The
 * tests go from drive letters, path lookup and wild cards to opening, creating, deleting and
 * locking files. The last two use a root of their own for names outside ASCII.
 */
#include "host/host_disk.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.hpp"
#include "support/hang_guard.hpp"

namespace talverine::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeFile;

// Permission bits do not bind the superuser, so tests that rely on them skip themselves, or leave
// out those checks, when this is true.
bool runningAsRoot() { return ::geteuid() == 0; }

TEST(DriveMap, DefaultIsHostRootAsC) {
    // Lookup takes the letter in either case and gives nothing for an unmapped drive or for a
    // character that is no letter.
    const DriveMap drives;
    EXPECT_EQ(drives.root('C'), fs::path("/"));
    EXPECT_EQ(drives.root('c'), fs::path("/"));
    EXPECT_FALSE(drives.root('A'));
    EXPECT_FALSE(drives.root('1'));
}

TEST(DriveMap, SettingMapsLettersAndIgnoresMalformedEntries) {
    // Entries are split at semicolons and judged one by one, so a malformed one does not spoil its
    // neighbours. DE=/y has two letters, F= has no path, G has no equals sign and H:/z has a colon
    // in its place; all four are dropped, while a= and C= around them still count.
    const auto drives = DriveMap::fromSetting("a=/media/floppy; C=/home/me/dos;;=/x;DE=/y;F=;G;H:/z;1=/n");
    EXPECT_EQ(drives.root('A'), fs::path("/media/floppy"));
    EXPECT_EQ(drives.root('C'), fs::path("/home/me/dos"));
    for (char letter : {'D', 'E', 'F', 'G', 'H'}) EXPECT_FALSE(drives.root(letter)) << letter;
    EXPECT_EQ(DriveMap::fromSetting("B=/b").root('C'), fs::path("/")) << "unset letters keep the default";
}

// Drive C: holds the tree below, with the working folder C:\WORK; drive D:
// is a second folder; Q: is not mapped.
class DiskTest : public ::testing::Test {
protected:
    // The temporary path is made canonical first because resolved paths are later compared with c_
    // and d_ as text. A link somewhere above the temporary folder would otherwise make the same
    // file appear under two paths.
    DiskTest() : c_(fs::canonical(temp_.path()) / "c"), d_(fs::canonical(temp_.path()) / "d") {
        writeFile(c_ / "paf/data/name2.dat", "names");
        writeFile(c_ / "notes.txt", "notes");
        // Three folders that differ only in case. This needs a host file system that keeps case
        // apart; on one that does not, they would all be the same folder.
        writeFile(c_ / "MIXED/which", "upper");
        writeFile(c_ / "Mixed/which", "title");
        writeFile(c_ / "mixed/which", "lower");
        fs::create_directories(c_ / "work/sub");
        writeFile(d_ / "readme", "d");
    }

    // Each call builds a new object, so a test that changes the disk's state, as keepReadOnly
    // does, has to hold on to one object in a variable.
    HostDisk disk() const {
        DriveMap drives;
        drives.map('C', c_);
        drives.map('D', d_);
        return HostDisk(drives, c_ / "work");
    }

    // The names stay in the order search gives them, and the tests compare whole lists, so they
    // fix that order too: by character code, with README ahead of a.b.c. With attributes left at
    // 0, only ordinary files that are not hidden are listed.
    std::vector<std::string> names(std::string_view pattern, std::uint8_t attributes = 0) const {
        std::vector<std::string> result;
        for (const auto& entry : disk().search(pattern, attributes).entries) result.push_back(entry.name);
        return result;
    }

    // Must stay declared ahead of c_ and d_: members are initialised in this order, and both paths
    // are worked out from it.
    TempFolder temp_;
    fs::path c_;
    fs::path d_;
};

TEST_F(DiskTest, ResolvesDosPathsToHostEntries) {
    struct Case {
        const char* dos;
        const char* host;  // below the temporary folder; empty: nothing
    };
    // A path without a leading slash starts from the drive's working folder, which is c/work for
    // C: and the root for D:. Going up stops at the drive's root, so C:\..\..\PAF is still c/paf.
    // Among names that differ only in case an exact match wins; miXed has none and gets MIXED,
    // which sorts first. A missing folder, or a file used as a folder, is not cancelled by a ".."
    // after it, so C:\MISSING\..\PAF finds nothing.
    const Case cases[] = {
        {"C:\\PAF\\DATA\\NAME2.DAT", "c/paf/data/name2.dat"},
        {"c:/paf/data/name2.dat", "c/paf/data/name2.dat"},
        {"C:/Paf\\DATA/Name2.Dat", "c/paf/data/name2.dat"},
        {"C:\\PAF\\\\DATA\\", "c/paf/data"},
        {"\\PAF\\DATA", "c/paf/data"},
        {"SUB", "c/work/sub"},
        {".\\SUB\\.", "c/work/sub"},
        {"..\\PAF", "c/paf"},
        {"C:SUB", "c/work/sub"},
        {"C:", "c/work"},
        {"C:\\", "c"},
        {"D:README", "d/readme"},
        {"d:\\README", "d/readme"},
        {"C:\\..\\..\\PAF", "c/paf"},
        {"..\\..\\..\\NOTES.TXT", "c/notes.txt"},
        {"D:..\\..", "d"},
        {"C:\\MIXED\\WHICH", "c/MIXED/which"},
        {"C:\\Mixed\\WHICH", "c/Mixed/which"},
        {"C:\\mixed\\WHICH", "c/mixed/which"},
        {"C:\\miXed\\WHICH", "c/MIXED/which"},
        {"C:\\NOTES.TXT\\X", ""},
        {"C:\\NOTES.TXT\\", ""},
        {"C:\\NOTES.TXT\\..\\PAF", ""},
        {"C:\\MISSING", ""},
        {"C:\\MISSING\\..\\PAF", ""},
        {"Q:\\PAF", ""},
        {"", ""},
    };
    const HostDisk d = disk();
    for (const auto& c : cases) {
        const auto found = d.resolveExisting(c.dos);
        if (*c.host == '\0') {
            EXPECT_FALSE(found) << c.dos << " gave " << found.value_or("");
        } else {
            // The optional itself is compared with the path, so a lookup that found nothing fails
            // here without being dereferenced.
            EXPECT_EQ(found, fs::canonical(temp_.path()) / c.host) << c.dos;
        }
    }
}

TEST_F(DiskTest, CreatesUnderTheProgramsNameUnlessAnotherCaseExists) {
    const HostDisk d = disk();
    // The folders take the host's spelling and only the new last part keeps the program's:
    // PAF\DATA becomes paf/data, and TEMP.FIL stays in capitals.
    EXPECT_EQ(d.resolveForCreate("C:\\PAF\\DATA\\TEMP.FIL"), c_ / "paf/data/TEMP.FIL");
    EXPECT_EQ(d.resolveForCreate("C:\\PAF\\DATA\\NAME2.DAT"), c_ / "paf/data/name2.dat");
    EXPECT_EQ(d.resolveForCreate("TOLM.DAT"), c_ / "work/TOLM.DAT");
    // Refused are a folder that is missing or is really a file, a path that ends without a new
    // name (a closing backslash or ".."), a wild card and an unmapped drive.
    for (const char* refused : {"C:\\NOPE\\TEMP.FIL", "C:\\NOTES.TXT\\TEMP.FIL", "C:\\PAF\\DATA\\",
                                "C:\\PAF\\..", "C:\\PAF\\*.FIL", "Q:\\TEMP.FIL"})
        EXPECT_FALSE(d.resolveForCreate(refused)) << refused;
}

TEST_F(DiskTest, AFolderKeptReadOnlyTakesNoFileEvenFromRoot) {
    HostDisk d = disk();
    // Named by another path to the same folder than the one a run uses.
    d.keepReadOnly(c_ / "work" / ".." / "paf");
    // The ban covers the folder and what lies below it, in any of these spellings. HostDisk itself
    // has to refuse, since permission bits would not stop a run as root.
    for (const char* kept : {"C:\\PAF", "C:\\PAF\\DATA", "/PAF/DATA/"}) EXPECT_FALSE(d.canCreateFilesIn(kept)) << kept;
    EXPECT_FALSE(d.openWorkFile("C:\\PAF\\DATA\\TV.IDX", true).file);
    EXPECT_FALSE(d.createNew("C:\\PAF\\DATA\\REPORT.TXT").file);
    EXPECT_FALSE(fs::exists(c_ / "paf/data/TV.IDX"));
    EXPECT_FALSE(fs::exists(c_ / "paf/data/REPORT.TXT"));
    EXPECT_TRUE(d.openRead("C:\\PAF\\DATA\\NAME2.DAT")) << "it is still read";
    // A folder beside it, and one whose name only starts the same, are not.
    fs::create_directories(c_ / "pafnew");
    EXPECT_TRUE(d.canCreateFilesIn("C:\\PAFNEW"));
    EXPECT_TRUE(d.canCreateFilesIn("C:\\WORK"));
    EXPECT_TRUE(d.openWorkFile("C:\\WORK\\TV.IDX", true).file);
}

TEST_F(DiskTest, WildCardsMatchAsTheDosSearchDoes) {
    const fs::path folder = c_ / "cards";
    for (const char* name : {"name2.dat", "indiv2.dat", "README", "tv.idx", "x", "ending.", "a.txt", "ab.txt",
                             "abc.txt", "data", "data.txt", "a.b.c", "longername.txt"})
        writeFile(folder / name, "");
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"*.*", {"README", "a.b.c", "a.txt", "ab.txt", "abc.txt", "data", "data.txt", "ending.", "indiv2.dat",
                 "longername.txt", "name2.dat", "tv.idx", "x"}},
        // Names with an 8.3 form: "*" alone leaves the extension blank.
        {"*", {"README", "a.b.c", "data", "ending.", "longername.txt", "x"}},
        {"*.", {"README", "data", "ending.", "x"}},
        {"DATA", {"data"}},
        {"DATA.", {"data"}},
        {"?", {"x"}},
        {"A?.TXT", {"a.txt", "ab.txt"}},
        {"A??.TXT", {"a.txt", "ab.txt", "abc.txt"}},
        {"?B?.T?T", {"ab.txt", "abc.txt"}},
        {"*.DAT", {"indiv2.dat", "name2.dat"}},
        {"NAME?.DAT", {"name2.dat"}},
        {"?????2.DAT", {"indiv2.dat"}},
        // What follows "*" in its field is not looked at.
        {"*2.DAT", {"indiv2.dat", "name2.dat"}},
        {"D*A.T*Z", {"data.txt"}},
        {"*.T", {}},
        {"Name2.Dat", {"name2.dat"}},
        {"NAME2", {}},
        {"NAME2.DA", {}},
        {"README.", {"README"}},
        {"T?.I*X", {"tv.idx"}},
        {"ENDING", {"ending."}},
        // Longer host names, and patterns without an 8.3 form, are matched
        // as a whole.
        {"*.TXT", {"a.txt", "ab.txt", "abc.txt", "data.txt", "longername.txt"}},
        {"LONGER*", {"longername.txt"}},
        {"LONGERNAME.TXT", {"longername.txt"}},
        {"*NAME.*", {"README", "a.txt", "ab.txt", "abc.txt", "data", "data.txt", "ending.", "indiv2.dat",
                     "longername.txt", "name2.dat", "tv.idx", "x"}},
        {"*.C", {"a.b.c"}},
        {"A.B.*", {"a.b.c"}},
        {"A.*", {"a.txt"}},
        {"ABCDEFGHI.TXT", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names("C:\\CARDS\\" + std::string(c.pattern)), c.expected) << c.pattern;
}

TEST_F(DiskTest, AttributesComeFromTheHostAndFilterTheSearch) {
    const fs::path folder = c_ / "attr";
    writeFile(folder / "plain.dat", "12345");
    writeFile(folder / "locked.dat", "");
    writeFile(folder / ".hidden", "");
    fs::create_directories(folder / "sub");
    fs::create_directories(folder / ".secret");
    // With every write bit gone the file counts as read-only in DOS terms. The check on that bit
    // further down leaves root out.
    fs::permissions(folder / "locked.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    using namespace attribute;
    const std::string pattern = "C:\\ATTR\\*.*";
    // Read-only and archive files are found whether or not those bits are asked for, while hidden
    // entries and folders need theirs. An entry that is both needs both: .secret is missing when
    // only Directory or only Hidden is given.
    EXPECT_EQ(names(pattern), (std::vector<std::string>{"locked.dat", "plain.dat"}));
    EXPECT_EQ(names(pattern, ReadOnly | Archive), (std::vector<std::string>{"locked.dat", "plain.dat"}));
    EXPECT_EQ(names(pattern, Hidden), (std::vector<std::string>{".hidden", "locked.dat", "plain.dat"}));
    EXPECT_EQ(names(pattern, Directory), (std::vector<std::string>{"locked.dat", "plain.dat", "sub"}));
    EXPECT_EQ(names(pattern, Hidden | System | Directory),
              (std::vector<std::string>{".hidden", ".secret", "locked.dat", "plain.dat", "sub"}));

    const auto result = disk().search(pattern, Hidden | Directory);
    ASSERT_EQ(result.status, SearchStatus::Found);
    auto attributesOf = [&](std::string_view name) {
        const auto it = std::find_if(result.entries.begin(), result.entries.end(),
                                     [&](const FoundEntry& e) { return e.name == name; });
        // 0xFF marks an entry that was not found; it equals none of the values expected below.
        return it == result.entries.end() ? 0xFF : it->attributes;
    };
    EXPECT_EQ(attributesOf("plain.dat"), Archive);
    EXPECT_EQ(attributesOf(".hidden"), Archive | Hidden);
    EXPECT_EQ(attributesOf("sub"), Directory);
    EXPECT_EQ(attributesOf(".secret"), Directory | Hidden);
    if (!runningAsRoot()) {
        EXPECT_EQ(attributesOf("locked.dat"), Archive | ReadOnly);
    }
    // The entries are sorted as .hidden, .secret, locked.dat, plain.dat, sub, so index 3 is
    // plain.dat with its five bytes "12345".
    EXPECT_EQ(result.entries[3].size, 5u) << result.entries[3].name;
}

TEST_F(DiskTest, SearchStatusesTellWhatStoppedTheSearch) {
    fs::create_directories(c_ / "empty");
    struct Case {
        const char* pattern;
        SearchStatus status;
    };
    // NoMoreFiles means the folder was reached but nothing in it fits; PathNotFound means the
    // folder part itself failed, because it is missing, is a file or lies on an unmapped drive. A
    // closing backslash leaves an empty name to look for, which fits nothing.
    const Case cases[] = {
        {"C:\\PAF\\DATA\\*.*", SearchStatus::Found},
        {"C:\\EMPTY\\*.*", SearchStatus::NoMoreFiles},
        {"C:\\PAF\\DATA\\INDIV2.DAT", SearchStatus::NoMoreFiles},
        {"C:\\PAF\\DATA\\", SearchStatus::NoMoreFiles},
        {"C:\\MISSING\\*.*", SearchStatus::PathNotFound},
        {"C:\\NOTES.TXT\\*.*", SearchStatus::PathNotFound},
        {"Q:\\*.*", SearchStatus::PathNotFound},
    };
    const HostDisk d = disk();
    for (const auto& c : cases) EXPECT_EQ(d.search(c.pattern, 0).status, c.status) << c.pattern;
}

TEST_F(DiskTest, DotAndDotDotNameTheFolderItself) {
    const HostDisk d = disk();
    // The dots are not looked up among the names in the folder but answered with a single folder
    // entry, even for ".." at the root of the drive. As it is a folder, it vanishes when the
    // Directory bit is not asked for.
    for (const char* pattern : {"C:\\PAF\\DATA\\.", "C:\\PAF\\DATA\\..", "C:\\..", "."}) {
        const auto result = d.search(pattern, attribute::Directory);
        ASSERT_EQ(result.status, SearchStatus::Found) << pattern;
        ASSERT_EQ(result.entries.size(), 1u) << pattern;
        EXPECT_NE(result.entries[0].attributes & attribute::Directory, 0) << pattern;
        EXPECT_EQ(d.search(pattern, 0).status, SearchStatus::NoMoreFiles) << pattern;
    }
}

TEST_F(DiskTest, UnreadableFolderIsAccessDenied) {
    if (runningAsRoot()) GTEST_SKIP() << "permissions do not stop the superuser";
    fs::create_directories(c_ / "locked/inner");
    // Without any permission the folder can be neither listed nor passed through. The search can
    // tell this apart from a missing path, even for INNER below it, but resolveExisting has no
    // status to give and just returns nothing.
    fs::permissions(c_ / "locked", fs::perms::none);
    const HostDisk d = disk();
    EXPECT_EQ(d.search("C:\\LOCKED\\*.*", 0).status, SearchStatus::AccessDenied);
    EXPECT_EQ(d.search("C:\\LOCKED\\INNER\\*.*", 0).status, SearchStatus::AccessDenied);
    EXPECT_FALSE(d.resolveExisting("C:\\LOCKED\\INNER"));
}

TEST_F(DiskTest, FreeSpaceOfMappedReadableDrivesOnly) {
    DriveMap drives;
    drives.map('C', c_);
    drives.map('A', c_ / "no-diskette");
    const HostDisk d(drives, c_);
    // Drives are numbered as DOS does it: 0 is the current drive, 1 is A:, 2 is B: and 3 is C:.
    // The working folder is on C:, so 0 and 3 ask about the same one. Z: would be 26, which puts
    // 27 and -1 outside the range.
    EXPECT_TRUE(d.freeSpace(0));
    EXPECT_TRUE(d.freeSpace(3));
    EXPECT_FALSE(d.freeSpace(1)) << "a drive whose folder is missing is not ready";
    EXPECT_FALSE(d.freeSpace(2)) << "B: is not mapped";
    EXPECT_FALSE(d.freeSpace(27));
    EXPECT_FALSE(d.freeSpace(-1));
    drives.map('C', c_ / "notes.txt");
    EXPECT_FALSE(HostDisk(drives, c_).freeSpace(0)) << "a drive mapped to a file";
}

TEST_F(DiskTest, OpenReadGivesOrdinaryFilesOnly) {
    // Opening a named pipe for reading normally waits until somebody writes to it, so openRead has
    // to turn it down without getting stuck.
    ASSERT_EQ(::mkfifo((c_ / "pipe").c_str(), 0600), 0);
    const HostDisk d = disk();
    auto file = d.openRead("C:\\PAF\\DATA\\NAME2.DAT");
    ASSERT_TRUE(file);
    std::array<std::byte, 8> bytes{};
    // From offset 1 the five bytes "names" leave "ames", so 4 is returned although the buffer has
    // room for 8.
    EXPECT_EQ(file->readAt(1, bytes), 4u);
    EXPECT_EQ(static_cast<char>(bytes[0]), 'a');
    EXPECT_EQ(bytes[4], std::byte{0}) << "past the end reads as zeros";
    EXPECT_EQ(file->size(), 5u);
    for (const char* refused : {"C:\\PAF\\DATA", "C:\\PAF\\DATA\\INDIV2.DAT", "C:\\PIPE", "Q:\\NAME2.DAT"})
        EXPECT_FALSE(d.openRead(refused)) << refused;
}

TEST_F(DiskTest, AHostPathEndingInASlashNamesItsFolder) {
    const HostDisk d = disk();
    // The two kinds of closing slash differ: a forward slash asks for the folder itself as an
    // entry, a backslash for something inside it with an empty name. The entry bears the host's
    // name, "data", even after doubled slashes or a "..", and a drive's root, having no name, is
    // called ".".
    const auto data = d.search("C:\\PAF\\DATA/", attribute::Directory);
    ASSERT_EQ(data.status, SearchStatus::Found);
    ASSERT_EQ(data.entries.size(), 1u);
    EXPECT_EQ(data.entries[0].name, "data");
    EXPECT_EQ(data.entries[0].attributes, attribute::Directory);
    EXPECT_EQ(names("c:/paf/data//", attribute::Directory), std::vector<std::string>{"data"});
    EXPECT_EQ(names("C:/", attribute::Directory), std::vector<std::string>{"."});
    EXPECT_EQ(names("/", attribute::Directory), std::vector<std::string>{"."});
    EXPECT_EQ(names("C:\\PAF\\DATA\\..\\DATA/", attribute::Directory), std::vector<std::string>{"data"});

    struct Case {
        const char* pattern;
        std::uint8_t attributes;
        SearchStatus status;
    };
    const Case cases[] = {
        {"C:\\PAF\\DATA/", 0, SearchStatus::NoMoreFiles},  // folders not asked for
        {"C:\\PAF\\DATA\\", attribute::Directory, SearchStatus::NoMoreFiles},  // as DOS has it
        {"C:\\NOTES.TXT/", attribute::Directory, SearchStatus::PathNotFound},
        {"C:\\MISSING/", attribute::Directory, SearchStatus::PathNotFound},
        {"Q:/", attribute::Directory, SearchStatus::PathNotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(d.search(c.pattern, c.attributes).status, c.status) << c.pattern;
}

// This only views the characters, so the text must outlive the span; the callers here pass string
// literals.
std::span<const std::byte> bytesOf(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

TEST_F(DiskTest, AWorkFileIsMadeOrKeepsItsBytes) {
    const HostDisk d = disk();
    {
        auto file = d.openWorkFile("C:\\WORK\\TEMP.FIL", false).file;
        ASSERT_TRUE(file);
        EXPECT_EQ(file->size(), 0u);
        EXPECT_TRUE(file->writeAt(0, bytesOf("abc")));
        EXPECT_TRUE(file->close());
        EXPECT_FALSE(file->isOpen());
    }
    // A bare name in small letters reaches the TEMP.FIL made above, since the working folder is
    // C:\WORK. The second argument decides about old contents: false keeps them, true empties the
    // file.
    auto again = d.openWorkFile("temp.fil", false).file;
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), 3u) << "an existing file keeps its bytes";
    EXPECT_TRUE(again->append(bytesOf("d")));
    EXPECT_EQ(testing::readFile(c_ / "work/TEMP.FIL"), "abcd");

    // The entry in another case is the one opened; no second file appears.
    writeFile(c_ / "work/tv.idx", "old");
    auto index = d.openWorkFile("TV.IDX", false).file;
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->writeAt(0, bytesOf("N")));
    // Writing one byte at offset 0 replaces only the first of the three, so "old" becomes "Nld"
    // and is not cut short.
    EXPECT_EQ(testing::readFile(c_ / "work/tv.idx"), "Nld");
    EXPECT_FALSE(fs::exists(c_ / "work/TV.IDX"));
    auto emptied = d.openWorkFile("TV.IDX", true).file;
    ASSERT_TRUE(emptied);
    EXPECT_EQ(testing::readFile(c_ / "work/tv.idx"), "");

    for (const char* refused : {"C:\\NOPE\\TEMP.FIL", "C:\\*.FIL", "Q:\\TEMP.FIL"}) {
        const WorkFileResult result = d.openWorkFile(refused, false);
        EXPECT_FALSE(result.file) << refused;
        // An empty occupant beside a missing file means the path could not be used at all, as
        // opposed to something standing under the name.
        EXPECT_EQ(result.occupant, "") << refused;
    }
    if (!runningAsRoot()) {
        fs::permissions(c_ / "paf/data/name2.dat", fs::perms::owner_read);
        // Emptying is asked for, so the unchanged bytes checked next show that the refusal came
        // before anything was cut off.
        EXPECT_FALSE(d.openWorkFile("C:\\PAF\\DATA\\NAME2.DAT", true).file) << "a file that may not be written";
        EXPECT_EQ(testing::readFile(c_ / "paf/data/name2.dat"), "names");
    }
}

// Whatever stands under a work file's name, nothing is written but the
// work file itself, and nothing is removed but a link.
TEST_F(DiskTest, AWorkFileIsNeverWrittenThroughALinkNorOverSomethingElse) {
    const fs::path names = c_ / "paf/data/name2.dat";
    const fs::path work = c_ / "work/TEMP.DAT";
    ASSERT_EQ(::mkfifo((c_ / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* what;
        // Returns nothing because ASSERT_EQ needs a void function; when it fails, it leaves only
        // the lambda and not the test.
        std::function<void()> plant;
        const char* occupant;  // empty: the link goes and a fresh file is made
    };
    // A link is judged as a link and not by its target: the link to a pipe is replaced, but a pipe
    // standing under the name itself is reported and left alone. The device row is a link to
    // /dev/null and so belongs with the replaced ones.
    const Case cases[] = {
        {"a symbolic link to a file", [&] { fs::create_symlink(names, work); }, ""},
        {"a dangling symbolic link", [&] { fs::create_symlink(c_ / "nowhere", work); }, ""},
        {"a symbolic link to a folder", [&] { fs::create_symlink(c_ / "paf", work); }, ""},
        {"a hard link", [&] { fs::create_hard_link(names, work); }, ""},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(work.c_str(), 0600), 0); }, "a named pipe"},
        {"a symbolic link to a named pipe", [&] { fs::create_symlink(c_ / "pipe", work); }, ""},
        {"a folder", [&] { fs::create_directory(work); }, "a folder"},
        {"a device", [&] { fs::create_symlink("/dev/null", work); }, ""},
    };
    // Set up before the loop because opening a named pipe the wrong way could wait without end.
    const testing::HangGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        WorkFileResult result = disk().openWorkFile("C:\\WORK\\TEMP.DAT", true);
        EXPECT_EQ(result.occupant, c.occupant);
        // A file and an occupant exclude each other: exactly one of them is expected in each row.
        EXPECT_EQ(result.file.has_value(), std::string_view(c.occupant).empty());
        if (result.file) {
            EXPECT_TRUE(result.file->append(bytesOf("work")));
            // symlink_status does not follow links, so this looks at the entry itself. In the hard
            // link row the count of 1 shows that a new file was made; emptying the old one would
            // have left a count of 2 and wiped name2.dat.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(work)));
            EXPECT_EQ(fs::hard_link_count(work), 1u);
            EXPECT_EQ(testing::readFile(work), "work");
            // The identity handed out with the file must be the one later found by path, or
            // removeIfSame could not recognise a file the program made.
            EXPECT_EQ(disk().identityOf("C:\\WORK\\TEMP.DAT"), result.identity);
        } else {
            EXPECT_TRUE(fs::exists(fs::symlink_status(work))) << "what was there stays";
        }
        // Checked after every row, since the harm would show at the far end of the link: the
        // linked file must keep its bytes, and the dangling link's target must not have come into
        // being.
        EXPECT_EQ(testing::readFile(names), "names");
        EXPECT_FALSE(fs::exists(c_ / "nowhere"));
        EXPECT_TRUE(fs::is_fifo(c_ / "pipe"));
        EXPECT_TRUE(fs::is_directory(c_ / "paf/data"));
        // Takes away the entry itself and not a link's target, so the next row finds the name
        // free.
        fs::remove(work);
    }
    // The database itself, under the work file's name, is refused too.
    const FileIdentity database = *disk().identityOf("C:\\PAF\\DATA\\NAME2.DAT");
    // By now name2.dat is an ordinary file with one link, which would be opened and emptied like
    // any other; only its identity in the span marks it as one to refuse.
    const WorkFileResult refused = disk().openWorkFile("C:\\PAF\\DATA\\NAME2.DAT", true, std::span(&database, 1));
    EXPECT_FALSE(refused.file);
    EXPECT_EQ(refused.occupant, "a file of the database");
    EXPECT_EQ(testing::readFile(names), "names");
}

TEST_F(DiskTest, CreateNewMakesOnlyFilesThatAreNotThere) {
    const HostDisk d = disk();
    const WorkFileResult made = d.createNew("C:\\NEW.TXT");
    ASSERT_TRUE(made.file);
    EXPECT_EQ(d.identityOf("C:\\NEW.TXT"), made.identity);
    fs::create_symlink(c_ / "nowhere", c_ / "DANGLING");
    ASSERT_EQ(::mkfifo((c_ / "pipe").c_str(), 0600), 0);
    const testing::HangGuard guard;
    // Any entry under the name counts as taken, including one in another case and a link that
    // leads nowhere. Creating through that link would make the file "nowhere", which is checked
    // below.
    for (const char* taken : {"C:\\NEW.TXT", "c:\\notes.txt", "C:\\DANGLING", "C:\\PIPE", "C:\\PAF\\DATA"}) {
        const WorkFileResult refused = d.createNew(taken);
        EXPECT_FALSE(refused.file) << taken;
        EXPECT_NE(refused.occupant, "") << taken << " is told as taken";
    }
    EXPECT_EQ(d.createNew("C:\\NOPE\\NEW.TXT").occupant, "") << "a missing folder is no name taken";
    EXPECT_FALSE(fs::exists(c_ / "nowhere"));
    EXPECT_EQ(testing::readFile(c_ / "notes.txt"), "notes");
}

TEST_F(DiskTest, RemoveIfSameDeletesOnlyTheFileItWasGiven) {
    const HostDisk d = disk();
    const WorkFileResult made = d.openWorkFile("C:\\WORK\\TEMP.FIL", false);
    ASSERT_TRUE(made.file);
    const FileIdentity notes = *d.identityOf("C:\\NOTES.TXT");
    // Path and identity must agree: the path is right here, but the identity belongs to notes.txt,
    // so nothing is deleted.
    EXPECT_FALSE(d.removeIfSame("C:\\WORK\\TEMP.FIL", notes));
    EXPECT_TRUE(fs::exists(c_ / "work/TEMP.FIL"));
    EXPECT_TRUE(d.removeIfSame("c:\\work\\temp.fil", made.identity));
    EXPECT_FALSE(fs::exists(c_ / "work/TEMP.FIL"));
    EXPECT_FALSE(d.removeIfSame("C:\\WORK\\TEMP.FIL", made.identity)) << "nothing left to delete";

    // A link to the file put in its place stays, and so does the file.
    fs::create_symlink(c_ / "notes.txt", c_ / "work/TEMP.FIL");
    // The identity is that of the link's target, so a comparison that followed the link would
    // match and delete; the entry itself has to be compared.
    EXPECT_FALSE(d.removeIfSame("C:\\WORK\\TEMP.FIL", notes));
    EXPECT_TRUE(fs::is_symlink(c_ / "work/TEMP.FIL"));
    EXPECT_EQ(testing::readFile(c_ / "notes.txt"), "notes");
    // A folder is not deleted even when its own identity is given.
    EXPECT_FALSE(d.removeIfSame("C:\\PAF\\DATA", *d.identityOf("C:\\PAF\\DATA")));
    EXPECT_TRUE(fs::is_directory(c_ / "paf/data"));
}

TEST_F(DiskTest, SameFileSeesThroughSpellingsAndLinks) {
    fs::create_symlink(c_ / "paf/data/name2.dat", c_ / "link.dat");
    const HostDisk d = disk();
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The answer rests on the file reached and not on the spelling. A missing file is the same as
    // nothing, not even as itself, so two equal paths can still give false.
    const Case cases[] = {
        {"C:\\PAF\\DATA\\NAME2.DAT", "c:/paf/data/name2.dat", true},
        {"C:\\PAF\\DATA\\NAME2.DAT", "..\\PAF\\DATA\\NAME2.DAT", true},
        {"C:\\LINK.DAT", "C:\\PAF\\DATA\\NAME2.DAT", true},
        {"C:\\NOTES.TXT", "C:\\PAF\\DATA\\NAME2.DAT", false},
        {"C:\\MIXED\\WHICH", "C:\\mixed\\WHICH", false},
        {"C:\\MISSING.DAT", "C:\\MISSING.DAT", false},
        {"C:\\NOTES.TXT", "C:\\MISSING.DAT", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d.sameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
        // Asked the other way round as well, because the answer must not depend on the order of
        // the two paths.
        EXPECT_EQ(d.sameFile(c.b, c.a), c.same) << c.b << " and " << c.a;
    }
}

TEST_F(DiskTest, AFolderIsHeldByOneRunAtATime) {
    const HostDisk d = disk();
    // Kept in an optional so that reset() can let go of the folder at a chosen point: the hold
    // lasts as long as the LockResult does.
    std::optional<LockResult> first = d.lockFolder("C:\\PAF\\DATA\\");
    ASSERT_EQ(first->status, LockStatus::Taken);
    // Another spelling of the same folder is the same folder.
    EXPECT_EQ(d.lockFolder("c:/paf/data").status, LockStatus::InUse);
    EXPECT_EQ(d.lockFolder("C:\\WORK").status, LockStatus::Taken);
    EXPECT_EQ(d.lockFolder("C:\\NOTES.TXT").status, LockStatus::Unavailable);
    EXPECT_EQ(d.lockFolder("C:\\MISSING").status, LockStatus::Unavailable);
    first.reset();
    // This result is a temporary and lets go at the end of the statement, which leaves the folder
    // free for the child forked next.
    EXPECT_EQ(d.lockFolder("C:\\PAF\\DATA").status, LockStatus::Taken);

    // A process that dies holding the folder does not keep it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit, which runs no destructors, so its hold can end only with
        // the process itself. Its exit code tells the parent whether it got the folder at all;
        // otherwise the last check would prove nothing.
        const LockResult held = d.lockFolder("C:\\PAF\\DATA");
        ::_exit(held.status == LockStatus::Taken ? 0 : 1);
    }
    int status = 0;
    // The child must be gone before the folder is asked for again, or the result would depend on
    // timing.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(d.lockFolder("C:\\PAF\\DATA").status, LockStatus::Taken);
}

}  // namespace
}  // namespace talverine::platform

namespace talverine::platform {
namespace {

// Host names are UTF-8; the program spells them in the PC character set and
// compares accented letters without regard to case.
TEST(DiskNames, AccentedHostNamesAreReachedInThePcCharacterSet) {
    testing::TempFolder temp;
    const auto root = std::filesystem::canonical(temp.path());
    testing::writeFile(root / "caf\xC3\xA9" / "name2.dat", "x");
    testing::writeFile(root / "\xE2\x98\x83", "no PC spelling");
    DriveMap drives;
    drives.map('C', root);
    const HostDisk disk(drives, root);

    // In the PC character set 0x90 is the capital and 0x82 the small e with an acute accent, while
    // the host's C3 A9 is the small one. The capital therefore matches only if case is ignored
    // beyond ASCII as well.
    EXPECT_EQ(disk.resolveExisting("C:\\CAF\x90\\NAME2.DAT"), root / "caf\xC3\xA9" / "name2.dat");
    EXPECT_EQ(disk.resolveExisting("c:\\caf\x82"), root / "caf\xC3\xA9");
    const SearchResult found = disk.search("C:\\*.*", attribute::Directory);
    ASSERT_EQ(found.status, SearchStatus::Found);
    // The root holds two entries, but the snowman, E2 98 83, has no character in the PC set and is
    // left out, as the program would have no way to name it.
    ASSERT_EQ(found.entries.size(), 1u);
    EXPECT_EQ(found.entries[0].name, "caf\x82");
    // A new name is turned into UTF-8 on its way to the host, each 0x82 becoming C3 A9, while the
    // folder keeps the spelling it has there.
    EXPECT_EQ(disk.resolveForCreate("C:\\CAF\x82\\R\x82SUM\x82.TXT"), root / "caf\xC3\xA9" / "R\xC3\xA9SUM\xC3\xA9.TXT");
}

// Box-drawing characters take three bytes each in UTF-8: 85 of them fill
// the 255 bytes a host file name holds.
TEST(DiskNames, ANameLongerThanTheHostHoldsCannotBeCreated) {
    testing::TempFolder temp;
    const auto root = std::filesystem::canonical(temp.path());
    DriveMap drives;
    drives.map('C', root);
    const HostDisk disk(drives, root);

    const std::string fits(85, '\xb0');
    EXPECT_TRUE(disk.openWorkFile("C:\\" + fits, true).file);
    EXPECT_TRUE(disk.resolveExisting("C:\\" + fits));
    // 86 characters of three bytes make 258, three more than fit, so the limit has to be checked
    // after the change to UTF-8 and not on the program's own spelling.
    const std::string tooLong(86, '\xb0');
    EXPECT_EQ(disk.resolveForCreate("C:\\" + tooLong), std::nullopt);
    EXPECT_FALSE(disk.openWorkFile("C:\\" + tooLong, true).file);
    // A name that is too long in the middle of a path must also count as not found, although the
    // host answers it with an error of its own.
    EXPECT_FALSE(disk.resolveExisting("C:\\" + tooLong + "\\X"));
}

}  // namespace
}  // namespace talverine::platform
