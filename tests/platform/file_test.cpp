#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/file.hpp"
#include "platform/work_file.hpp"
#include "support/fake_platform.hpp"

namespace talverine::platform {
namespace {

std::span<const std::byte> bytesOf(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

TEST(Files, ReadsPastTheEndGiveZerosAndWritesLand) {
    testing::TempFolder temp;
    const auto path = temp.path() / "work.fil";
    File file(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.writeAt(0, bytesOf("abcd")));
    EXPECT_TRUE(file.append(bytesOf("ef")));
    EXPECT_TRUE(file.writeAt(1, bytesOf("X")));
    EXPECT_EQ(file.size(), 6u);

    std::array<std::byte, 8> out{};
    out.fill(std::byte{'?'});
    EXPECT_TRUE(file.readAt(4, out));
    EXPECT_EQ(std::memcmp(out.data(), "ef\0\0\0\0\0\0", 8), 0);

    const ReadOnlyFile reader(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    out.fill(std::byte{'?'});
    EXPECT_EQ(reader.readAt(0, out), 6u);
    EXPECT_EQ(std::memcmp(out.data(), "aXcdef\0\0", 8), 0);

    // Files that were never opened read nothing and take nothing.
    File closed;
    EXPECT_FALSE(closed.writeAt(0, bytesOf("x")));
    EXPECT_FALSE(closed.readAt(0, out));
    EXPECT_EQ(ReadOnlyFile().readAt(0, out), 0u);
    EXPECT_EQ(out[0], std::byte{0});
}

}  // namespace
}  // namespace talverine::platform
