#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.hpp"
#include "batch/options.hpp"
#include "reliability/whole_session.hpp"

// What a hostile neighbour on a shared folder could put under the names of
// the run's own files, met by a whole interactive session and by a batch
// run: the PAF files and whatever links lead to keep their bytes, nothing
// appears at a link's missing target, and what is not a link stays.

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;

enum class Kind { LinkToDatabase, LinkOutside, DanglingLink, HardLinkToDatabase, Pipe, Folder };

struct Planted {
    const char* what;
    Kind kind;
    // How the run names what is not a link; empty for a link, which is
    // removed in a work file's place and never followed.
    const char* occupant;
};

const Planted kPlanted[] = {
    {"a symbolic link to INDIV2.DAT", Kind::LinkToDatabase, ""},
    {"a symbolic link to a file outside", Kind::LinkOutside, ""},
    {"a dangling symbolic link", Kind::DanglingLink, ""},
    {"a hard link to MARR2.DAT", Kind::HardLinkToDatabase, ""},
    {"a named pipe", Kind::Pipe, "a named pipe"},
    {"a folder", Kind::Folder, "a folder"},
};

struct Place {
    const char* folder;  // below C:
    const char* name;
};

// The three work files of the data directory, and the first temporary
// name of a report in C:\OUT.
const Place kPlaces[] = {
    {"PAF/DATA", "TEMP.FIL"}, {"PAF/DATA", "TEMP.DAT"}, {"PAF/DATA", "TV.IDX"}, {"OUT", "TVW00000.TMP"}};

// What stands under a name, without following it.
std::string standing(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "nothing";
    if (S_ISLNK(info.st_mode)) return "symbolic link to " + fs::read_symlink(path).filename().string();
    if (S_ISFIFO(info.st_mode)) return "named pipe";
    if (S_ISDIR(info.st_mode)) return "folder";
    return info.st_nlink > 1 ? "hard link" : "file";
}

struct Scene {
    FakePlatform fake;
    fs::path data = fake.driveC() / kDataFolder;
    fs::path outside = fake.driveC() / "outside.txt";
    fs::path nowhere = fake.driveC() / "nowhere";
    fs::path planted;
    fs::path report = fake.driveC() / "OUT" / "REPORT.TXT";
    std::map<fs::path, std::string> kept;  // bytes that must not change

    Scene(Kind kind, const Place& place) : planted(fake.driveC() / place.folder / place.name) {
        writeFamily(fake);
        writeFile(outside, "the user's own file\n");
        fs::create_directories(fake.driveC() / "OUT");
        for (const char* name : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"}) kept[data / name] = readFile(data / name);
        kept[outside] = readFile(outside);
        switch (kind) {
            case Kind::LinkToDatabase: fs::create_symlink(data / "INDIV2.DAT", planted); break;
            case Kind::LinkOutside: fs::create_symlink(outside, planted); break;
            case Kind::DanglingLink: fs::create_symlink(nowhere, planted); break;
            case Kind::HardLinkToDatabase: fs::create_hard_link(data / "MARR2.DAT", planted); break;
            case Kind::Pipe: EXPECT_EQ(::mkfifo(planted.c_str(), 0600), 0); break;
            case Kind::Folder: fs::create_directory(planted); break;
        }
    }

    // Everything that must hold whatever the run did.
    void checkNothingLost() const {
        for (const auto& [file, bytes] : kept) EXPECT_EQ(readFile(file), bytes) << file << " changed";
        EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere))) << "a file was made at the link's target";
        for (const char* name : {"TEMP.FIL", "TEMP.DAT"}) {
            if (data / name == planted) continue;
            EXPECT_FALSE(fs::exists(fs::symlink_status(data / name))) << name << " is left";
        }
    }
    bool reportWritten() const { return readFile(report).find("All birthdays") != std::string::npos; }
};

batch::BatchResult runBatch(FakePlatform& fake, const fs::path& output) {
    const std::string target = output.string();
    const std::vector<std::string_view> arguments = {"--index", "--output", target, "C:\\PAF\\DATA"};
    const batch::ParsedOptions parsed = batch::parseBatchOptions(arguments);
    EXPECT_TRUE(parsed.options) << parsed.problem;
    const batch::BatchServices services{fake.clock, fake.disk, fake.memory,        fake.printer,
                                        -1,         false,     false,              "20260305T130709Z"};
    const HangGuard guard;
    return batch::runBatch(*parsed.options, services);
}

TEST(PlantedFiles, NothingIsWrittenThroughThemNorRemovedButALink) {
    for (const Planted& planted : kPlanted) {
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(std::string(planted.what) + " as " + place.name);
            const bool workFile = std::string_view(place.name) != "TVW00000.TMP";
            {
                // Two runs, each with the report and its index in a file,
                // sent twice.
                Scene scene(planted.kind, place);
                const std::string before = standing(scene.planted);
                const Outcome outcome = runWholeSession(
                    scene.fake, withLineTyped({'D', 'E', '0', 'C', 'D'}, "C:\\OUT\\REPORT.TXT"), scene.fake.printer);
                EXPECT_EQ(outcome.lost, "");
                EXPECT_FALSE(outcome.programEnded);
                scene.checkNothingLost();
                const std::string after = standing(scene.planted);
                if (!workFile) {
                    // Passed over for the next free name.
                    EXPECT_EQ(after, before);
                    EXPECT_TRUE(scene.reportWritten());
                } else if (std::string_view(planted.occupant).empty()) {
                    // Removed, and the work file made afresh in its place;
                    // the index stays after the run, the others go.
                    EXPECT_EQ(after, std::string_view(place.name) == "TV.IDX" ? "file" : "nothing");
                    EXPECT_TRUE(scene.reportWritten());
                    EXPECT_EQ(outcome.messages, 0) << outcome.messageLines();
                } else {
                    EXPECT_EQ(after, before);
                    EXPECT_FALSE(scene.reportWritten());
                    EXPECT_NE(outcome.messageLines().find(std::string(place.name) + " in the data directory is " +
                                                          planted.occupant + ", not a work file."),
                              std::string::npos)
                        << outcome.messageLines();
                }
            }
            {
                // A batch run keeps its work files in a folder of its own:
                // whatever stands in the data directory stays as it is.
                Scene scene(planted.kind, place);
                const std::string before = standing(scene.planted);
                const batch::BatchResult result = runBatch(scene.fake, scene.report);
                EXPECT_EQ(result.status, batch::exit_status::Done) << result.problem;
                scene.checkNothingLost();
                EXPECT_EQ(standing(scene.planted), before);
                EXPECT_TRUE(scene.reportWritten());
            }
        }
    }
}

}  // namespace
}  // namespace talverine::testing
