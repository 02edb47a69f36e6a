/*
 * Checks that files on disk, files held in memory and read-only files share one contract: zeros
 * past the end, zero-filled gaps, and refusal when never opened. One helper runs the same steps
 * over a disk file and a memory file, so a difference between the two shows as a failure in one
 * run. Later tests build on what earlier steps leave on disk, so the order of writes, closes and
 * reopenings matters. The BufferedWriter tests then watch the size of the underlying file to tell
 * held bytes from written ones, and use /dev/full to make a write fail.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "platform/buffered_writer.hpp"
#include "platform/file.hpp"
#include "platform/work_file.hpp"
#include "support/fake_platform.hpp"

namespace talverine::platform {
namespace {

// The span borrows the text, so the characters must outlive the call it is passed to. No
// terminating zero is included.
std::span<const std::byte> bytesOf(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

// The length is passed along, so zero bytes inside the data survive into the string and can be
// compared.
std::string textOf(std::span<const std::byte> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A file on disk and one in memory behave alike: reads past the end give
// zeros, writes past it leave zeros between.
void expectReadsAndWritesLand(File& file) {
    // A failed ASSERT leaves this helper alone; the calling test carries on after it.
    ASSERT_TRUE(file.isOpen());
    // Four bytes, then two appended, then one overwritten in place: the file holds "aXcdef", and
    // the overwrite must not change the size of 6.
    EXPECT_TRUE(file.writeAt(0, bytesOf("abcd")));
    EXPECT_TRUE(file.append(bytesOf("ef")));
    EXPECT_TRUE(file.writeAt(1, bytesOf("X")));
    EXPECT_EQ(file.size(), 6u);

    std::array<std::byte, 8> out{};
    // The filler is not zero, so the zeros compared below must have been put there by readAt() and
    // not left over from the array.
    out.fill(std::byte{'?'});
    EXPECT_TRUE(file.readAt(4, out));
    EXPECT_EQ(std::memcmp(out.data(), "ef\0\0\0\0\0\0", 8), 0);
    out.fill(std::byte{'?'});
    EXPECT_TRUE(file.readAt(100, out));
    EXPECT_EQ(std::memcmp(out.data(), "\0\0\0\0\0\0\0\0", 8), 0);

    // The end is at 6, so bytes 6 to 8 become the zero gap and the size is 9 + 1 = 10.
    EXPECT_TRUE(file.writeAt(9, bytesOf("z")));
    EXPECT_EQ(file.size(), 10u);
    std::array<std::byte, 10> whole{};
    EXPECT_TRUE(file.readAt(0, whole));
    EXPECT_EQ(textOf(whole), std::string("aXcdef\0\0\0z", 10));
    // An empty write succeeds but does not stretch the file to its offset.
    EXPECT_TRUE(file.writeAt(20, {}));
    EXPECT_EQ(file.size(), 10u);

    // Cut, nothing of the old bytes shows through a gap.
    EXPECT_TRUE(file.truncate());
    EXPECT_EQ(file.size(), 0u);
    // Offset 2 of an emptied file: bytes 0 and 1 held "aX" before the cut and must now read as
    // zeros.
    EXPECT_TRUE(file.writeAt(2, bytesOf("q")));
    std::array<std::byte, 3> gap{};
    EXPECT_TRUE(file.readAt(0, gap));
    EXPECT_EQ(textOf(gap), std::string("\0\0q", 3));
    EXPECT_TRUE(file.truncate());
    // These six bytes stay on disk after the close; the read-only reader of the calling test
    // expects them.
    EXPECT_TRUE(file.append(bytesOf("aXcdef")));
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.isOpen());
}

TEST(Files, ReadsPastTheEndGiveZerosAndWritesLand) {
    testing::TempFolder temp;
    const auto path = temp.path() / "work.fil";
    File file(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    expectReadsAndWritesLand(file);

    File inMemory = File::inMemory();
    expectReadsAndWritesLand(inMemory);
    // What is written lands where heldBytes() shows it, and the other way round.
    File held = File::inMemory();
    // heldBytes() gives something for a file in memory, and nothing for one on disk, as checked
    // further down.
    ASSERT_TRUE(held.heldBytes());
    EXPECT_TRUE(held.writeAt(2, bytesOf("ab")));
    EXPECT_EQ(textOf(*held.heldBytes()), std::string("\0\0ab", 4));
    (*held.heldBytes())[0] = std::byte{'c'};
    // Reads through the file a byte that was changed through the span, so both must refer to the
    // same storage.
    std::array<std::byte, 1> first{};
    EXPECT_TRUE(held.readAt(0, first));
    EXPECT_EQ(first[0], std::byte{'c'});
    // Room made at once keeps what is held; growing past it does too.
    EXPECT_TRUE(held.reserve(1 << 20));
    EXPECT_EQ(textOf(*held.heldBytes()), std::string("c\0ab", 4));
    // The file has 4 bytes, so the append brings it to 200004. The span is fetched again
    // afterwards, since growth may move the storage.
    const std::string large(200000, 'x');
    EXPECT_TRUE(held.append(bytesOf(large)));
    EXPECT_EQ(held.size(), 4u + large.size());
    EXPECT_EQ(textOf(held.heldBytes()->first(5)), std::string("c\0abx", 5));
    // By now the helper has closed this file. Reserving room still reports success, though there
    // is no memory behind it.
    EXPECT_FALSE(file.heldBytes());
    EXPECT_TRUE(file.reserve(100));

    std::array<std::byte, 8> out{};
    const ReadOnlyFile reader(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    out.fill(std::byte{'?'});
    // Unlike File, this reader returns a count: 6 bytes exist, and the other 2 of the 8 asked for
    // are filled with zeros.
    EXPECT_EQ(reader.readAt(0, out), 6u);
    EXPECT_EQ(std::memcmp(out.data(), "aXcdef\0\0", 8), 0);

    // Files that were never opened read nothing and take nothing.
    File closed;
    EXPECT_FALSE(closed.writeAt(0, bytesOf("x")));
    EXPECT_FALSE(closed.readAt(0, out));
    EXPECT_EQ(ReadOnlyFile().readAt(0, out), 0u);
    EXPECT_EQ(out[0], std::byte{0});
}

// The preloaded bytes are told apart from the file's by changing the file
// behind the reader's back.
TEST(Files, PreloadServesItsBytesFromMemoryAndTheRestFromTheFile) {
    testing::TempFolder temp;
    const auto path = temp.path() / "name2.dat";
    testing::writeFile(path, "0123456789");
    ReadOnlyFile reader(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    reader.preload(6);
    // The reader keeps its descriptor, so the new text reaches it only because the same file is
    // rewritten in place and not replaced by another.
    testing::writeFile(path, "abcdefghij");

    std::array<std::byte, 4> out{};
    struct Case {
        std::uint64_t offset;
        std::size_t length;
        const char* expected;
    };
    // With 6 bytes preloaded, a read that crosses their end comes wholly from the file: offset 4
    // gives "efgh", not "45gh". In the last case 2^64 - 2 plus 4 wraps round to 2, which would
    // look like a place inside the preloaded bytes if the sum were compared unchecked.
    const Case cases[] = {
        {0, 4, "0123"},  // within the preloaded bytes
        {2, 4, "2345"},  // up to their end
        {4, 4, "efgh"},  // past it: from the file
        {8, 4, "ij\0\0"},
        {std::numeric_limits<std::uint64_t>::max() - 1, 4, "\0\0\0\0"},
    };
    for (const auto& c : cases) {
        const auto part = std::span(out).first(c.length);
        reader.readAt(c.offset, part);
        EXPECT_EQ(textOf(part), std::string(c.expected, c.length)) << c.offset;
    }

    ReadOnlyFile whole(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    whole.preload(1 << 20);
    // The file is emptied after the preload, so the ten bytes read below can come only from
    // memory.
    testing::writeFile(path, "");
    std::array<std::byte, 10> all{};
    EXPECT_EQ(whole.readAt(0, all), 10u) << "a limit above the size takes the whole file";
    EXPECT_EQ(textOf(all), "abcdefghij");
}

TEST(BufferedWriter, WritesInLargeChunksFromItsOffset) {
    testing::TempFolder temp;
    const auto path = temp.path() / "temp.dat";
    File file(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(file.writeAt(0, bytesOf("HEAD")));
    BufferedWriter writer(file, 4);
    const std::string record(42, 'r');
    std::string expected = "HEAD";
    // The loop ends at the first write that makes the file grow beyond its 4 bytes. The second
    // condition stops it if the writer never passes anything on.
    while (file.size() == 4 && expected.size() < 200000) {
        ASSERT_TRUE(writer.write(record));
        expected += record;
    }
    EXPECT_GE(expected.size(), 4u + 60000) << "small writes are held back";
    EXPECT_LT(expected.size(), 200000u) << "and written once enough are held";
    ASSERT_TRUE(writer.write(std::string_view("tail")));
    expected += "tail";
    // The buffer was emptied a moment ago, so "tail" is still held and the file is shorter than
    // what was written.
    EXPECT_LT(file.size(), expected.size());
    // A piece larger than the buffer goes in whole, after what is held.
    std::string large(150000, 'L');
    // A changing letter at every thousandth byte makes a lost, repeated or misplaced piece show up
    // in the comparison.
    for (std::size_t i = 0; i < large.size(); i += 1000) large[i] = static_cast<char>('a' + i / 1000 % 26);
    ASSERT_TRUE(writer.write(large));
    expected += large;
    EXPECT_TRUE(writer.flush());
    EXPECT_FALSE(writer.failed());
    EXPECT_EQ(testing::readFile(path), expected);
}

TEST(BufferedWriter, ReportsAFailingWriteAndTakesNothingAfterIt) {
    // Writing to this device fails with "no space left", while opening it succeeds.
    File full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (!full.isOpen()) GTEST_SKIP() << "this system has no /dev/full";
    BufferedWriter writer(full);
    // The text is merely held, so the write succeeds; the failure cannot be known before the
    // flush.
    EXPECT_TRUE(writer.write(std::string_view("held, not yet written")));
    EXPECT_FALSE(writer.flush()) << "the disk is full";
    EXPECT_TRUE(writer.failed());
    // The failure sticks: even a write that would fit in the buffer is refused, so no output can
    // follow a gap.
    EXPECT_FALSE(writer.write(std::string_view("more")));
    EXPECT_FALSE(writer.flush());

    BufferedWriter large(full);
    EXPECT_FALSE(large.write(std::string(1 << 17, 'x'))) << "a write that fills the buffer reports at once";
}

}  // namespace
}  // namespace talverine::platform
