#include "platform/command_line.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/ascii.hpp"
#include "host/host_disk.hpp"
#include "support/fake_platform.hpp"

namespace talverine::platform {
namespace {

TEST(CommandTail, JoinsTheArgumentsInThePcCharacterSet) {
    struct Case {
        std::vector<const char*> arguments;
        std::optional<std::string> tail;
    };
    const Case cases[] = {
        {{}, ""},
        {{"C:\\PAF\\DATA"}, "C:\\PAF\\DATA"},
        {{"/home/me/my", "paf"}, "/home/me/my paf"},
        {{"/home/me/g\xC3\xA9n\xC3\xA9" "a"}, "/home/me/g\x82n\x82" "a"},
        {{"/home/me/\xC3\x85se"}, "/home/me/\x8Fse"},
        // Latin-1 bytes are not UTF-8; a snowman has no PC character.
        {{"/home/me/g\xE9n\xE9" "a"}, std::nullopt},
        {{"/home/me", "snow\xE2\x98\x83"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(commandTail(c.arguments), c.tail) << c.tail.value_or("(refused)");
}

// The tail reaches a folder with an accented host name as the program
// spells it, upper-cased as the validation does.
TEST(CommandTail, ReachesAnAccentedHostFolder) {
    testing::TempFolder temp;
    const auto root = std::filesystem::canonical(temp.path());
    testing::writeFile(root / "g\xC3\xA9n\xC3\xA9" "a" / "name2.dat", "");
    DriveMap drives;
    drives.map('C', root);
    const HostDisk disk(drives, root);
    const std::vector<const char*> arguments = {"/g\xC3\xA9n\xC3\xA9" "a/"};
    const auto tail = commandTail(arguments);
    ASSERT_TRUE(tail);
    EXPECT_EQ(disk.resolveExisting(upperCased(*tail) + "\\NAME2.DAT"), root / "g\xC3\xA9n\xC3\xA9" "a" / "name2.dat");
}

}  // namespace
}  // namespace talverine::platform
