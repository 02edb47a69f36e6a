#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "session_driver.hpp"
#include "support/fake_platform.hpp"

namespace talverine::testing {
namespace {

// Whole sessions of random keys over random damaged databases, in blocks
// that run side by side; the seeds are fixed, so a failure repeats.
constexpr int kSessionsPerBlock = 500;
constexpr int kBlocks = 6;

std::vector<std::uint8_t> randomSession(std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 5; ++i) bytes.push_back(static_cast<std::uint8_t>(byte(random)));
    // A few small synthetic databases only: each is written to the disk once,
    // and small ones keep a block fast under the sanitizers.
    bytes[1] %= 6;
    bytes[2] %= 4;
    for (int i = 0; i < (bytes[4] % 5) * 5; ++i) bytes.push_back(static_cast<std::uint8_t>(byte(random)));
    // Mostly menu keys, so that the script goes deep into the program.
    std::uniform_int_distribution<int> length(10, 120), token(0, 63), menuKey(0, 24);
    const int keys = length(random);
    for (int i = 0; i < keys; ++i) {
        const int next = i % 3 == 0 ? token(random) : menuKey(random);
        bytes.push_back(static_cast<std::uint8_t>(next));
    }
    return bytes;
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) (out += kDigits[b >> 4]) += kDigits[b & 15];
    return out;
}

struct RandomSessions : ::testing::TestWithParam<int> {};

TEST_P(RandomSessions, EndCleanlyAndLeaveTheDatabaseAsItWas) {
    std::mt19937 random(static_cast<std::uint32_t>(GetParam()) * 7919u + 1u);
    for (int i = 0; i < kSessionsPerBlock; ++i) {
        const std::vector<std::uint8_t> bytes = randomSession(random);
        const std::string failure = fuzz::checkSession(bytes);
        ASSERT_EQ(failure, "") << "session " << i << " of block " << GetParam() << ", bytes " << hex(bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, RandomSessions, ::testing::Range(0, kBlocks));

// The seeds of the session fuzz target, each a session that reaches one
// part of the program.
TEST(SessionSeeds, EndCleanlyAndLeaveTheDatabaseAsItWas) {
    const std::filesystem::path folder = std::filesystem::path(TALVERINE_SOURCE_DIR) / "fuzz" / "corpus" / "session";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no seeds in " << folder;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string text = readFile(entry.path());
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(fuzz::checkSession(bytes), "") << entry.path().filename();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

}  // namespace
}  // namespace talverine::testing
