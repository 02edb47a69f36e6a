// The tree cache tried as an attacker and a careless user would: planted
// roots and entries, trees rebuilt under a session, files changed while
// read, damaged entries, ending signals. Whatever happens, nothing of the
// user's changes or disappears, and the message says what happened.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ascii.hpp"
#include "run/output_name.hpp"
#include "run/run_context.hpp"
#include "support/fake_platform.hpp"
#include "support/gedcom_tree.hpp"
#include "treecache/gedcom_path.hpp"
#include "treecache/tree_cache.hpp"

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;

// A display that lets a test act while a stage goes on, as a signal or
// another program would.
class HookedDisplay final : public platform::Display {
public:
    void present() override {}
    void presentSoon() override {
        if (hook) hook();
    }
    std::function<void()> hook;
};

struct Stopped {};

// Every file below a folder with its bytes; folders as "/".
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) files[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory()) files[name] = "/";
        else if (entry.is_regular_file()) files[name] = readFile(entry.path());
    }
    return files;
}

void makeOld(const fs::path& path) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(72);
    fs::last_write_time(path, old);
}

class CacheAttack : public ::testing::Test {
public:
    FakePlatform fake;
    HookedDisplay display;
    platform::Platform platform{fake.screen, fake.keyboard, display,      fake.clock,
                                fake.disk,   fake.speaker,  fake.printer, fake.memory};
    run::RunContext context = run::startRunContext(fake.clock);
    fs::path cacheHome = fake.driveC() / "home-cache";
    fs::path cache = cacheHome / "talverine";
    treecache::TreeCache trees{cache};
    fs::path file = fake.driveC() / "family" / "tree.ged";
    // The user's own folder, which nothing may touch.
    fs::path mine = fake.driveC() / "mine";

    void SetUp() override {
        writeGedcomTree(file, fake.clock.now());
        fs::create_directories(mine / "0123456789abcdef");
        writeFile(mine / "0123456789abcdef" / "photo.jpg", "JPEG");
        fs::create_directories(mine / ".new-photos");
        writeFile(mine / ".new-photos" / "holiday.jpg", "JPEG");
        makeOld(mine / ".new-photos");
    }

    treecache::OpenedTree open() { return trees.open(platform, context, file); }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(cache)) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path entryOf(const treecache::OpenedTree& tree) const {
        return fake.disk.resolveExisting(tree.databaseDirectory).value_or(fs::path());
    }
};

// A cache folder that someone else could change is refused, nothing read
// from it or written to it, and the line says why and what to do.
TEST_F(CacheAttack, ACacheFolderOthersCouldChangeIsRefused) {
    const struct {
        std::string name;
        std::function<void(CacheAttack&)> plant;
        std::string told;
    } cases[] = {
        {"a link to a folder of the user's",
         [](CacheAttack& t) {
             fs::create_directories(t.cacheHome);
             fs::create_directory_symlink(t.mine, t.cache);
         },
         "is a symbolic link"},
        {"writable by others",
         [](CacheAttack& t) {
             fs::create_directories(t.cache);
             fs::permissions(t.cache, fs::perms::all);
         },
         "can be written by others (mode 0777)"},
        {"writable by its group",
         [](CacheAttack& t) {
             fs::create_directories(t.cache);
             fs::permissions(t.cache, fs::perms::owner_all | fs::perms::group_write);
         },
         "can be written by others (mode 0720)"},
        {"in a folder others can write to, without the sticky bit",
         [](CacheAttack& t) {
             fs::create_directories(t.cache);
             fs::permissions(t.cacheHome, fs::perms::all);
         },
         "can be written by others (mode 0777), who could put another tree cache in its place"},
        {"a plain file",
         [](CacheAttack& t) {
             fs::create_directories(t.cacheHome);
             writeFile(t.cache, "notes");
         },
         "is not a folder"},
    };
    for (const auto& c : cases) {
        fs::remove_all(cacheHome);
        c.plant(*this);
        const auto before = contentsOf(fake.driveC());
        const treecache::OpenedTree refused = open();
        EXPECT_FALSE(refused.ok) << c.name;
        EXPECT_NE(refused.problem.find(c.told), std::string::npos) << c.name << ": " << refused.problem;
        EXPECT_NE(refused.problem.find("XDG_CACHE_HOME"), std::string::npos) << c.name << ": " << refused.problem;
        EXPECT_EQ(contentsOf(fake.driveC()), before) << c.name;
    }
}

TEST_F(CacheAttack, ACacheFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    fs::create_directories(cache);
    ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
    const treecache::OpenedTree refused = open();
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.problem.find("belongs to another user"), std::string::npos) << refused.problem;
    EXPECT_TRUE(fs::is_empty(cache));
}

// What the user keeps in the cache folder, whatever it is named, stays:
// only entries that carry the program's mark and hold only its files go.
TEST_F(CacheAttack, TheCleanUpRemovesOnlyTheProgramsOwnEntries) {
    ASSERT_TRUE(open().ok);
    fs::copy(mine, cache, fs::copy_options::recursive);
    makeOld(cache / ".new-photos");
    // An entry name with the mark, but a file of the user's in it.
    fs::create_directories(cache / "fedcba9876543210");
    writeFile(cache / "fedcba9876543210" / "SOURCE", "talverine tree cache\nversion 0\n");
    writeFile(cache / "fedcba9876543210" / "letter.txt", "Dear");
    // Entry names taken by a plain file and a link.
    writeFile(cache / "fedcba9876543211-00000000", "notes");
    fs::create_symlink(mine, cache / "fedcba9876543212-00000000");
    const auto planted = contentsOf(cache);

    writeFile(file, readFile(file) + "\n");
    const treecache::OpenedTree again = open();
    ASSERT_TRUE(again.ok) << again.problem;
    EXPECT_TRUE(again.converted);
    auto after = contentsOf(cache);
    for (const auto& [name, bytes] : planted) {
        if (name.find("photo") == std::string::npos && name.find("fedcba") == std::string::npos &&
            name.find("holiday") == std::string::npos)
            continue;
        EXPECT_EQ(after[name], bytes) << name;
    }
    EXPECT_EQ(readFile(mine / "0123456789abcdef" / "photo.jpg"), "JPEG");
}

// A file planted as an entry's SOURCE is never read through: not a link
// to an endless device, not a pipe that never answers.
TEST_F(CacheAttack, AnEntryWhoseSourceIsALinkOrAPipeIsPassedOver) {
    for (const bool pipe : {false, true}) {
        const treecache::OpenedTree first = open();
        ASSERT_TRUE(first.ok) << first.problem;
        const fs::path entry = entryOf(first);
        fs::remove(entry / "SOURCE");
        if (pipe) ASSERT_EQ(::mkfifo((entry / "SOURCE").c_str(), 0600), 0);
        else fs::create_symlink("/dev/zero", entry / "SOURCE");
        const auto started = std::chrono::steady_clock::now();
        const treecache::OpenedTree again = open();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        ASSERT_TRUE(again.ok) << again.problem;
        EXPECT_TRUE(again.converted) << pipe;
        // Not the program's: left where it is.
        EXPECT_TRUE(fs::exists(fs::symlink_status(entry / "SOURCE"))) << pipe;
    }
}

// A damaged entry is never read: it is converted again, and the note says
// so.
TEST_F(CacheAttack, ADamagedEntryIsConvertedAgainWithANote) {
    const struct {
        std::string name;
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"INDIV2.DAT cut short", [](const fs::path& f) { fs::resize_file(f / "INDIV2.DAT", 100); }},
        {"NAME2.DAT's bytes changed, size and times kept",
         [](const fs::path& f) {
             struct stat before {};
             ::stat((f / "NAME2.DAT").c_str(), &before);
             std::string bytes = readFile(f / "NAME2.DAT");
             for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
             writeFile(f / "NAME2.DAT", bytes);
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, (f / "NAME2.DAT").c_str(), times, 0);
         }},
        {"MARR2.DAT gone", [](const fs::path& f) { fs::remove(f / "MARR2.DAT"); }},
    };
    for (const auto& c : cases) {
        const treecache::OpenedTree first = open();
        ASSERT_TRUE(first.ok) << c.name << ": " << first.problem;
        c.damage(entryOf(first));
        const treecache::OpenedTree again = open();
        ASSERT_TRUE(again.ok) << c.name << ": " << again.problem;
        EXPECT_TRUE(again.converted) << c.name;
        EXPECT_NE(again.databaseDirectory, first.databaseDirectory) << c.name;
        EXPECT_NE(again.notice.find("was damaged; it was converted again"), std::string::npos) << c.name;
        const auto names = fake.disk.resolveExisting(again.databaseDirectory + "NAME2.DAT");
        ASSERT_TRUE(names) << c.name;
        EXPECT_NE(readFile(*names).find("Arthur"), std::string::npos) << c.name;
    }
}

// A session's tree stays as it opened it while a later run converts the
// changed file; the old entry goes once nobody holds it.
TEST_F(CacheAttack, ATreeIsNeverChangedUnderTheRunThatHoldsIt) {
    treecache::OpenedTree session = open();
    ASSERT_TRUE(session.ok) << session.problem;
    const fs::path held = entryOf(session);
    const std::string names = readFile(held / "NAME2.DAT");

    std::string text = readFile(file);
    text.replace(text.find("Arthur"), 6, "Albert");
    writeFile(file, text);
    {
        const treecache::OpenedTree batch = open();
        ASSERT_TRUE(batch.ok) << batch.problem;
        EXPECT_TRUE(batch.converted);
        EXPECT_NE(entryOf(batch), held);
        EXPECT_NE(readFile(entryOf(batch) / "NAME2.DAT").find("Albert"), std::string::npos);
    }
    ASSERT_TRUE(fs::exists(held));
    EXPECT_EQ(readFile(held / "NAME2.DAT"), names);

    // The session's next Execution takes the new tree and lets the old go.
    treecache::OpenedTree next = open();
    ASSERT_TRUE(next.ok);
    EXPECT_FALSE(next.converted);
    EXPECT_TRUE(fs::exists(held));
    { const treecache::EntryHold released = std::move(session.hold); }
    ASSERT_TRUE(open().ok);
    EXPECT_FALSE(fs::exists(held));
    EXPECT_EQ(entries().size(), 1u);
}

// A file written to while it is converted is read again; one that never
// holds still is refused, and nothing half-made is left.
TEST_F(CacheAttack, AFileChangedWhileReadIsReadAgainOrRefused) {
    int writes = 0;
    display.hook = [&] {
        if (writes < 1) {
            ++writes;
            const platform::FileDescriptor out(::open(file.c_str(), O_WRONLY | O_APPEND));
            ASSERT_EQ(::write(out.get(), "\n", 1), 1);
        }
    };
    const treecache::OpenedTree once = open();
    ASSERT_TRUE(once.ok) << once.problem;
    EXPECT_EQ(writes, 1);

    writeFile(file, readFile(file) + "\n");
    display.hook = [&] {
        const platform::FileDescriptor out(::open(file.c_str(), O_WRONLY | O_APPEND));
        ASSERT_EQ(::write(out.get(), "\n", 1), 1);
    };
    const treecache::OpenedTree never = open();
    EXPECT_FALSE(never.ok);
    EXPECT_NE(never.problem.find("changed each time it was read"), std::string::npos) << never.problem;
    display.hook = {};
    for (const std::string& name : entries()) EXPECT_FALSE(name.starts_with(".new-")) << name;
}

// An ending signal, which reaches the conversion through the display,
// stops it at once and leaves no half-made folder.
TEST_F(CacheAttack, AnEndingSignalLeavesNothingHalfMade) {
    ASSERT_TRUE(open().ok);
    writeFile(file, readFile(file) + "\n");
    display.hook = [] { throw Stopped{}; };
    EXPECT_THROW(open(), Stopped);
    display.hook = {};
    const std::vector<std::string> left = entries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(left.front().starts_with(".new-"));
}

// A disk that takes no more gives the system's reason, and nothing is left.
TEST_F(CacheAttack, AFullDiskIsToldWithItsReason) {
    fs::create_directories(cache);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Files beyond a few bytes cannot grow, as on a full disk.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const treecache::OpenedTree refused = open();
        const bool told = !refused.ok && refused.problem.find("too large") != std::string::npos;
        if (!told) std::fprintf(stderr, "%s\n", refused.problem.c_str());
        std::_Exit(told && entries().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Odd files named as the tree are told for what they are, never opened.
TEST_F(CacheAttack, OddFilesNamedAsTheTreeAreToldForWhatTheyAre) {
    const fs::path pipe = fake.driveC() / "tree-pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path loop = fake.driveC() / "loop";
    fs::create_symlink(fake.driveC() / "loop2", loop);
    fs::create_symlink(loop, fake.driveC() / "loop2");
    const struct {
        std::string typed;
        std::string told;
    } cases[] = {
        {"C:\\tree-pipe", "tree-pipe is a named pipe, not a GEDCOM file or a PAF data directory."},
        {"C:\\loop", "loop is a link that loops, not a GEDCOM file or a PAF data directory."},
    };
    for (const auto& c : cases) {
        const treecache::NamedFile named = treecache::fileNamed(fake.disk, c.typed);
        EXPECT_EQ(named.kind, treecache::PathKind::Special) << c.typed;
        EXPECT_TRUE(treecache::fileProblem(named).ends_with(c.told)) << treecache::fileProblem(named);
    }
    if (fs::exists("/dev/zero")) {
        const platform::HostDisk root(platform::DriveMap::fromSetting(""), "/");
        const treecache::NamedFile device = treecache::fileNamed(root, "/dev/zero");
        EXPECT_EQ(treecache::fileProblem(device), "/dev/zero is a device, not a GEDCOM file or a PAF data directory.");
    }
}

// No report takes the name of a PAF or work file of the data directory,
// in whatever case, nor goes into the tree cache.
TEST_F(CacheAttack, NoOutputShadowsTheDatabaseOrGoesIntoTheCache) {
    const fs::path data = fake.driveC() / "lc";
    fs::create_directories(data);
    for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat"}) writeFile(data / name, "PAF");
    fs::create_directories(cache / "0123456789abcdef-00000000");
    const struct {
        fs::path target;
        run::OutputClash clash;
    } cases[] = {
        {data / "INDIV2.DAT", run::OutputClash::DatabaseName},
        {data / "name2.dat", run::OutputClash::DatabaseName},
        {data / "Temp.Fil", run::OutputClash::DatabaseName},
        {data / "tv.idx", run::OutputClash::DatabaseName},
        {data / "." / "MARR2.DAT", run::OutputClash::DatabaseName},
        {data / "report.txt", run::OutputClash::None},
        {fake.driveC() / "INDIV2.DAT", run::OutputClash::None},
        {cache / "report.txt", run::OutputClash::InsideTreeCache},
        {cache / "0123456789abcdef-00000000" / "NAME2.DAT", run::OutputClash::InsideTreeCache},
        {cache / "not-yet" / "report.txt", run::OutputClash::InsideTreeCache},
        {cache / ".." / "report.txt", run::OutputClash::None},
        {cacheHome / "talverine-notes.txt", run::OutputClash::None},
    };
    for (const auto& c : cases) EXPECT_EQ(run::outputClash(c.target, data, cache), c.clash) << c.target;
}

}  // namespace
}  // namespace talverine::testing
