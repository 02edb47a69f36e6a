#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/system_printer.hpp"
#include "reliability/whole_session.hpp"
#include "support/unprivileged.hpp"

// Whole runs where the system itself refuses, with no fault plan: the real
// printer writing to a full device, and a report going into a folder that
// may not be written to.

namespace talverine::testing {
namespace {

namespace fs = std::filesystem;

// Runs `check` in a child process that has given up root (folder
// permissions do not bind root); its answer, or nothing when the child
// could not give it up.
std::optional<std::string> asOrdinaryUser(const std::function<std::string()>& check) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe to the child";
    const pid_t child = ::fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        ::close(channel[0]);
        if (!becomeUnprivileged()) std::_Exit(2);
        const std::string answer = check();
        for (std::size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(channel[1], answer.data() + done, answer.size() - done);
            if (n <= 0) std::_Exit(1);
            done += static_cast<std::size_t>(n);
        }
        std::_Exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended abnormally: " + answer;
    return answer;
}

// True when every message of the session began with `text`, and there was
// one at least.
bool everyMessageBegins(const Outcome& outcome, std::string_view text) {
    const std::string lines = outcome.messageLines();
    if (lines.empty()) return false;
    for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1)
        if (lines.compare(at, text.size(), text) != 0) return false;
    return true;
}

std::map<std::string, std::string> databaseOf(const FakePlatform& fake) {
    std::map<std::string, std::string> files;
    for (const char* name : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"})
        files[std::string(kDataFolder) + "/" + name] = readFile(fake.driveC() / kDataFolder / name);
    return files;
}

TEST(RealDisk, PrintingToAFullDeviceIsToldAndLeavesNothingBehind) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    FakePlatform fake;
    writeFamily(fake);
    const auto database = databaseOf(fake);
    platform::SystemPrinter printer("/dev/full", "", fake.driveC());

    const Outcome outcome = runWholeSession(fake, {'C', 'B'}, printer);
    EXPECT_EQ(outcome.lost, "");
    EXPECT_FALSE(outcome.programEnded);
    EXPECT_TRUE(everyMessageBegins(outcome, "Printing failed: ")) << outcome.messageLines();
    EXPECT_TRUE(outcome.database == database) << "the database changed";
    EXPECT_TRUE(outcome.files.empty()) << outcome.files.begin()->first << " is left behind";
    EXPECT_EQ(outcome.blocksHeld, 0);
}

TEST(RealDisk, AReportIntoAFolderThatCannotBeWrittenIsToldAndLeavesNothingBehind) {
    FakePlatform fake;
    writeFamily(fake);
    const auto database = databaseOf(fake);
    const fs::path out = fake.driveC() / "OUT";
    constexpr std::string_view kEarlierReport = "an earlier report\r\n";
    writeFile(out / "REPORT.TXT", kEarlierReport);
    // Anyone may write at the top of C: and in the data directory, nobody
    // in C:\OUT.
    for (const fs::path& folder : {fake.driveC(), fake.driveC() / "PAF", fake.driveC() / kDataFolder})
        fs::permissions(folder, fs::perms::all);
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    const auto problems = asOrdinaryUser([&] {
        if (::access(out.c_str(), W_OK) == 0) return std::string("C:\\OUT can be written to after all");
        const Outcome outcome = runWholeSession(fake, withLineTyped({'C', 'D'}, "C:\\OUT\\REPORT.TXT"), fake.printer);
        std::string found = outcome.lost;
        if (outcome.programEnded) found += "the program ended\n";
        if (!everyMessageBegins(outcome, "The file C:\\OUT\\REPORT.TXT could not be created."))
            found += "told:\n" + outcome.messageLines();
        if (!(outcome.database == database)) found += "the database changed\n";
        for (const auto& [path, bytes] : outcome.files)
            if (path != "OUT/REPORT.TXT" || bytes != kEarlierReport) found += path + " is left behind or changed\n";
        return found;
    });
    if (!problems) GTEST_SKIP() << "the test cannot run as an ordinary user here";
    EXPECT_EQ(*problems, "");
}

}  // namespace
}  // namespace talverine::testing
