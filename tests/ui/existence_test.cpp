#include "ui/existence.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/fake_platform.hpp"

namespace talverine::ui {
namespace {

namespace fs = std::filesystem;

// Drive C: holds a database in lower-case host names; A: is a formatted,
// empty diskette; B: an empty diskette drive (its folder is missing); Q: is
// not a drive at all.
class ExistenceTest : public ::testing::Test {
protected:
    ExistenceTest() {
        const fs::path c = temp_.path() / "c";
        testing::writeFile(c / "paf/data/name2.dat", "");
        testing::writeFile(c / "paf/data/.hidden.dat", "");
        testing::writeFile(c / "paf/data/locked.dat", "");
        fs::permissions(c / "paf/data/locked.dat", fs::perms::owner_read);
        testing::writeFile(c / "paf/notdir", "");
        fs::create_directories(c / "paf/.secret");
        fs::create_directories(temp_.path() / "a");
        drives_.map('C', c);
        drives_.map('A', temp_.path() / "a");
        drives_.map('B', temp_.path() / "b");
        disk_.emplace(drives_, c);
    }

    testing::TempFolder temp_;
    platform::DriveMap drives_;
    std::optional<platform::HostDisk> disk_;
};

TEST_F(ExistenceTest, AnswersAsTheDosTestsDo) {
    struct Case {
        const char* path;
        std::int16_t dir;
        std::int16_t file;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"\\", -1, 0},
        {"C:\\", -1, 0},
        {"c:\\", -1, 0},
        {"A:\\", -1, 0},
        {"A:x", -1, 0},
        {"B:\\", 0, 0},
        {"Q:\\", 0, 0},
        {"C:\\PAF\\DATA\\", -1, 0},
        {"C:\\PAF\\DATA", -1, 0},
        {"c:\\paf\\data\\", -1, 0},
        {"PAF\\DATA\\", -1, 0},
        {"C:\\PAF\\DATA\\.", -1, 0},
        {"C:\\PAF\\DATA\\\\", 0, 0},
        {"C:\\PAF\\.SECRET\\", -1, 0},
        {"C:\\PAF\\NOTDIR\\", 0, -1},
        {"C:\\PAF\\NOTDIR\\NAME2.DAT", 0, 0},
        {"C:\\PAF\\DATA\\NAME2.DAT", 0, -1},
        {"C:\\PAF\\DATA\\NAME2.DAT\\", 0, -1},
        {"C:\\PAF\\DATA\\.HIDDEN.DAT", 0, -1},
        {"C:\\PAF\\DATA\\LOCKED.DAT", 0, -1},
        {"C:\\PAF\\DATA\\INDIV2.DAT", 0, 0},
        {"C:\\PAF\\DATA\\*.DAT", 0, -1},
        {"C:\\PAF\\D*", -1, 0},
        {"C:\\PAF\\*.*", -1, -1},
        {"C:\\PAF\\N?TDIR", 0, -1},
        {"C:\\MISSING\\", 0, 0},
        {"C:\\MISSING\\NAME2.DAT", 0, 0},
        {"Q:\\PAF\\DATA\\", 0, 0},
        {"Q:\\PAF\\DATA\\NAME2.DAT", 0, 0},
        {"B:\\PAF\\", 0, 0},
        // Wild cards take 8.3 names field by field, as the DOS search does.
        {"C:\\PAF\\DATA?", -1, 0},
        {"C:\\PAF\\D*X", -1, 0},
        {"C:\\PAF\\DATA\\NAME2?.DAT", 0, -1},
        {"C:\\PAF\\DATA\\NAME2*", 0, 0},
        {"C:\\PAF\\DATA\\N*.D", 0, 0},
        // A host path ending in "/" names its folder; validation then puts a
        // backslash after it.
        {"C:\\PAF\\DATA/\\", -1, 0},
        {"/PAF/DATA/\\", -1, 0},
        {"/paf/data/\\NAME2.DAT", 0, -1},
        {"/PAF/.SECRET/\\", -1, 0},
        {"/PAF/NOTDIR/\\", 0, 0},
        {"/PAF/NOTDIR/", 0, 0},
        {"/MISSING/\\", 0, 0},
        {"/\\", -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirExists(*disk_, c.path), c.dir) << "DirExists " << c.path;
        EXPECT_EQ(FileExists(*disk_, c.path), c.file) << "FileExists " << c.path;
    }
}

}  // namespace
}  // namespace talverine::ui
