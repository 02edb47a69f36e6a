// The PAF record layouts and the readers over files on a test drive.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "paf/records.hpp"
#include "support/fake_platform.hpp"

namespace talverine::paf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The low byte comes first, so 0x1234 gives 34 12 in hex, and a negative link such as -1 becomes
// FF FF. The braces build a string of exactly two characters, so a zero byte is kept and not taken
// for an end.
std::string le16(int value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// Turns a decoded number back into the two bytes it came from: bytes 1 and 2 decode to 0x0201, and
// this gives 1 and 2 again.
Bytes littleEndian(std::int32_t value) {
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF)};
}
// The bytesOf overloads undo the decoding for the different kinds of field, in stored order, so
// that a field can be compared byte by byte with the raw record.
template <std::size_t N>
Bytes bytesOf(const std::array<char, N>& text) {
    Bytes out;
    for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}
Bytes bytesOf(const PafDate& date) { return Bytes(date.bytes.begin(), date.bytes.end()); }
// Four numbers of two bytes make eight, which is why a birth place at position 16 is followed by
// the next date at 24.
Bytes bytesOf(const PlaceNumbers& places) {
    Bytes out;
    for (RecordNumber n : places) {
        const Bytes b = littleEndian(n);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}
Bytes bytesOf(const SpareGroup& group) {
    Bytes out = bytesOf(group.text);
    const Bytes b = littleEndian(group.number);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}
Bytes bytesOf(char c) { return {static_cast<std::uint8_t>(c)}; }

// A record whose byte at 1-based position p holds p, so that every field
// decoded from the wrong place shows it.
template <std::size_t N>
std::array<std::byte, N> countingRecord() {
    // The longest record here has 92 bytes, so the positions fit into a byte and no two bytes of a
    // record are alike.
    std::array<std::byte, N> raw{};
    for (std::size_t i = 0; i < N; ++i) raw[i] = static_cast<std::byte>(i + 1);
    return raw;
}

// One field of a record: its 1-based first byte and the bytes it decoded to.
template <typename Record>
struct Field {
    const char* name;
    // Counted from 1, as the values of countingRecord are, so the field's first byte holds this
    // very number.
    std::size_t position;
    std::function<Bytes(const Record&)> stored;
};

// Walks the fields in stored order and checks that each starts where the one before ended and
// holds its own positions. A surname at 1 gives the bytes 1 and 2, so the next field must start at
// 3. N cannot be deduced from the arguments, so callers name both template arguments.
template <typename Record, std::size_t N>
void expectFieldsInPlace(const Record& record, const std::vector<Field<Record>>& fields) {
    std::size_t next = 1;
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        ASSERT_EQ(field.position, next) << "fields must cover the record in order";
        const Bytes got = field.stored(record);
        Bytes want;
        for (std::size_t p = field.position; p < field.position + got.size(); ++p) want.push_back(static_cast<std::uint8_t>(p));
        EXPECT_EQ(got, want);
        next += got.size();
    }
    // Ending one past the record shows that the list leaves no byte out: 29 for a marriage of 28
    // bytes.
    EXPECT_EQ(next, N + 1);
}

TEST(DecodeRecords, IndividualFieldsComeFromTheirBytes) {
    using R = IndividualRecord;
    const std::vector<Field<R>> fields = {
        {"surname", 1, [](const R& r) { return littleEndian(r.surname); }},
        {"given1", 3, [](const R& r) { return littleEndian(r.given1); }},
        {"given2", 5, [](const R& r) { return littleEndian(r.given2); }},
        {"given3", 7, [](const R& r) { return littleEndian(r.given3); }},
        {"title", 9, [](const R& r) { return littleEndian(r.title); }},
        {"sex", 11, [](const R& r) { return bytesOf(r.sex); }},
        {"birthDate", 12, [](const R& r) { return bytesOf(r.birthDate); }},
        {"birthPlace", 16, [](const R& r) { return bytesOf(r.birthPlace); }},
        {"christeningDate", 24, [](const R& r) { return bytesOf(r.christeningDate); }},
        {"christeningPlace", 28, [](const R& r) { return bytesOf(r.christeningPlace); }},
        {"deathDate", 36, [](const R& r) { return bytesOf(r.deathDate); }},
        {"deathPlace", 40, [](const R& r) { return bytesOf(r.deathPlace); }},
        {"burialDate", 48, [](const R& r) { return bytesOf(r.burialDate); }},
        {"burialPlace", 52, [](const R& r) { return bytesOf(r.burialPlace); }},
        {"spare1", 60, [](const R& r) { return bytesOf(r.spare[0]); }},
        {"spare2", 65, [](const R& r) { return bytesOf(r.spare[1]); }},
        {"spare3", 70, [](const R& r) { return bytesOf(r.spare[2]); }},
        {"nextSibling", 75, [](const R& r) { return littleEndian(r.nextSibling); }},
        {"firstMarriage", 77, [](const R& r) { return littleEndian(r.firstMarriage); }},
        {"parentsMarriage", 79, [](const R& r) { return littleEndian(r.parentsMarriage); }},
        {"idNumber", 81, [](const R& r) { return bytesOf(r.idNumber); }},
        {"unused", 91, [](const R& r) { return littleEndian(r.unused); }},
    };
    expectFieldsInPlace<R, kIndividualSize>(decodeIndividual(countingRecord<kIndividualSize>()), fields);
}

// The fields a birthday's gathering reads are those of the whole record.
TEST(DecodeRecords, AnIndividualsEventFieldsAreThoseOfTheWholeRecord) {
    // The bytes all differ, so a field taken from the wrong position cannot match by chance. The
    // shorter decoder must read the same positions as the whole one.
    const auto bytes = countingRecord<kIndividualSize>();
    const IndividualRecord whole = decodeIndividual(bytes);
    const IndividualEvent event = decodeIndividualEvent(bytes);
    EXPECT_EQ(event.surname, whole.surname);
    EXPECT_EQ(event.given1, whole.given1);
    EXPECT_EQ(event.given2, whole.given2);
    EXPECT_EQ(event.given3, whole.given3);
    EXPECT_EQ(event.title, whole.title);
    EXPECT_EQ(event.sex, whole.sex);
    EXPECT_EQ(event.birthDate, whole.birthDate);
    EXPECT_EQ(event.deathDate, whole.deathDate);
    EXPECT_EQ(event.burialDate, whole.burialDate);
    EXPECT_EQ(event.idNumber, whole.idNumber);
}

TEST(DecodeRecords, MarriageFieldsComeFromTheirBytes) {
    using R = MarriageRecord;
    const std::vector<Field<R>> fields = {
        {"husband", 1, [](const R& r) { return littleEndian(r.husband); }},
        {"wife", 3, [](const R& r) { return littleEndian(r.wife); }},
        {"firstChild", 5, [](const R& r) { return littleEndian(r.firstChild); }},
        {"marriageDate", 7, [](const R& r) { return bytesOf(r.marriageDate); }},
        {"marriagePlace", 11, [](const R& r) { return bytesOf(r.marriagePlace); }},
        {"spare", 19, [](const R& r) { return bytesOf(r.spare); }},
        {"husbandNextMarriage", 24, [](const R& r) { return littleEndian(r.husbandNextMarriage); }},
        {"wifeNextMarriage", 26, [](const R& r) { return littleEndian(r.wifeNextMarriage); }},
        {"status", 28, [](const R& r) { return bytesOf(r.status); }},
    };
    expectFieldsInPlace<R, kMarriageSize>(decodeMarriage(countingRecord<kMarriageSize>()), fields);
}

TEST(DecodeRecords, NameFieldsComeFromTheirBytes) {
    using R = NameRecord;
    const std::vector<Field<R>> fields = {
        {"left", 1, [](const R& r) { return littleEndian(r.left); }},
        {"text", 3, [](const R& r) { return bytesOf(r.text); }},
        {"right", 20, [](const R& r) { return littleEndian(r.right); }},
    };
    expectFieldsInPlace<R, kNameSize>(decodeName(countingRecord<kNameSize>()), fields);
}

TEST(DecodeRecords, NumbersAreSignedSixteenBitWidened) {
    // Two bytes are read as two's complement and widened: FF FF is -1, 00 80 is 0x8000 and so
    // -32768, and FF 7F is 32767, the highest number a field can hold.
    const struct {
        std::uint8_t low, high;
        std::int32_t value;
    } cases[] = {{0xFF, 0xFF, -1}, {0x00, 0x80, -32768}, {0xFF, 0x7F, 32767}, {0x34, 0x12, 0x1234}, {0, 0, 0}};
    for (const auto& c : cases) {
        std::array<std::byte, kMarriageSize> raw{};
        // Offsets 2 and 3 are the wife, at position 3 when counted from 1.
        raw[2] = std::byte{c.low};
        raw[3] = std::byte{c.high};
        EXPECT_EQ(decodeMarriage(raw).wife, c.value) << int(c.low) << ' ' << int(c.high);
    }
}

TEST(DecodeFileHeader, ParsesBothTenCharacterFields) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Byte 1 is skipped, bytes 2 to 11 hold the first number and 12 to 21 the second. A field may
    // begin with blanks and one sign and ends at the first character that is no digit, so 12ab34
    // gives 12 and ++5 gives 0. A number above the 32-bit range is held at the highest value. A
    // text that is too short is read as far as it goes, and a field without digits is 0.
    const struct {
        std::string_view text;  // byte 1, then the two fields
        std::int32_t highest, firstDeleted;
    } cases[] = {
        {"X      1234         0", 1234, 0},
        {"                     ", 0, 0},
        {"9-12       +7        ", -12, 7},
        {" 12ab34       55 66  ", 12, 55},
        {"          12       34", 1, 2},  // digits never run across fields
        {" 0000000012         3", 12, 3},
        {" -         ++5       ", 0, 0},
        {" 21474836479999999999", kMax, kMax},
        {" 2147483648-999999999", kMax, -999999999},
        {"       42", 42, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FileHeader header = decodeFileHeader(c.text);
        EXPECT_EQ(header.highestNumber, c.highest);
        EXPECT_EQ(header.firstDeleted, c.firstDeleted);
    }
}

// A PAF data directory on drive C: of a fake platform.
class PafFilesTest : public ::testing::Test {
protected:
    static constexpr std::string_view kDirectory = "C:\\DATA\\";

    // Files go to a lower-case folder and are opened through C:\DATA\, so the readers depend on
    // names matching in any case.
    void put(std::string_view name, std::string_view bytes) const { testing::writeFile(fake.driveC() / "data" / name, bytes); }
    // Records a failure and hands back an empty file object when the file cannot be opened, since
    // a fatal check is not possible in a function that returns a value.
    platform::ReadOnlyFile open(std::string_view name) const {
        auto file = fake.disk.openRead(std::string(kDirectory) + std::string(name));
        EXPECT_TRUE(file.has_value()) << name;
        return file ? std::move(*file) : platform::ReadOnlyFile{};
    }
    std::string name(RecordNumber number) const { return nameText(fake.disk, kDirectory, number); }
    RecordNumber find(std::string_view text) const { return findName(fake.disk, kDirectory, text); }

    testing::FakePlatform fake;
};

TEST_F(PafFilesTest, ReadFileHeaderReportsWhyItHasNoHeader) {
    // Byte 1 and two fields of ten make a header of 21 bytes, and the x bytes after it must not
    // matter. The marriage file below is one byte short of that.
    put("indiv2.dat", std::string("        123         7") + std::string(92, 'x'));
    put("MARR2.DAT", std::string(20, ' '));
    // A folder under the file's name exists but cannot be read as a file, which is told apart from
    // a missing one.
    std::filesystem::create_directories(fake.driveC() / "data" / "NAME2.DAT");

    const HeaderResult ok = readFileHeader(fake.disk, "C:\\DATA\\INDIV2.DAT");
    EXPECT_EQ(ok.status, HeaderStatus::Ok);
    EXPECT_EQ(ok.header.highestNumber, 123);
    EXPECT_EQ(ok.header.firstDeleted, 7);
    EXPECT_EQ(readFileHeader(fake.disk, "C:\\DATA\\MARR2.DAT").status, HeaderStatus::TooShort);
    EXPECT_EQ(readFileHeader(fake.disk, "C:\\DATA\\NAME2.DAT").status, HeaderStatus::Unreadable);
    EXPECT_EQ(readFileHeader(fake.disk, "C:\\DATA\\NOSUCH.DAT").status, HeaderStatus::Missing);
    EXPECT_EQ(readFileHeader(fake.disk, "C:\\NOWHERE\\INDIV2.DAT").status, HeaderStatus::Missing);
}

TEST_F(PafFilesTest, RecordsAreReadAtTheirNumberAndAShortFileReadsAsZeros) {
    // Header, RIN 1 whole, RIN 2 cut off after its sex byte.
    std::string indiv(kIndividualSize, 'H');
    // 11 bytes up to the sex and 81 more make the 92 of a whole record. The header takes the place
    // of number 0, so RIN 1 starts at offset 92.
    indiv += le16(11) + le16(12) + std::string(6, '\0') + "M" + std::string(81, '\0');
    indiv += le16(21) + le16(22) + le16(23) + le16(24) + le16(25) + "F";
    put("INDIV2.DAT", indiv);
    const platform::ReadOnlyFile file = open("INDIV2.DAT");

    const IndividualRecord first = readIndividual(file, 1);
    EXPECT_EQ(first.surname, 11);
    EXPECT_EQ(first.given1, 12);
    EXPECT_EQ(first.sex, 'M');
    // The bytes before the cut still decode, and the fields after it read as zeros.
    const IndividualRecord cut = readIndividual(file, 2);
    EXPECT_EQ(cut.surname, 21);
    EXPECT_EQ(cut.title, 25);
    EXPECT_EQ(cut.sex, 'F');
    EXPECT_EQ(cut.birthDate, PafDate{});
    EXPECT_EQ(cut.parentsMarriage, 0);
    EXPECT_EQ(cut.idNumber, (std::array<char, 10>{}));
    EXPECT_EQ(readIndividual(file, 3).surname, 0);
    // The birth date alone is the one the whole record holds.
    std::string dated(2 * kIndividualSize, 'H');
    // The birth date is at position 12, which is offset 11 within the record.
    dated.replace(kIndividualSize + 11, 4, "\x12\x34\x56\x78");
    put("DATED.DAT", dated);
    const platform::ReadOnlyFile datedFile = open("DATED.DAT");
    EXPECT_EQ(readBirthDate(datedFile, 1), readIndividual(datedFile, 1).birthDate);
    EXPECT_EQ(readBirthDate(datedFile, 1), (PafDate{{0x12, 0x34, 0x56, 0x78}}));

    // The header and MRIN 1 are filler, then 4 + 23 + 1 = 28 bytes make MRIN 2. Its marriage date
    // is all zeros, so the last check compares the two readers on an empty date.
    put("MARR2.DAT", std::string(2 * kMarriageSize, 'H') + le16(5) + le16(6) + std::string(23, '\0') + "Y");
    const MarriageRecord marriage = readMarriage(open("MARR2.DAT"), 2);
    EXPECT_EQ(marriage.husband, 5);
    EXPECT_EQ(marriage.wife, 6);
    EXPECT_EQ(marriage.status, 'Y');
    EXPECT_EQ(readMarriageDate(open("MARR2.DAT"), 2), marriage.marriageDate);
}

// resize pads a short text with zero bytes to 17, so the right link lands at offset 19 and the
// record has 21 bytes.
std::string nameRecord(int left, std::string_view text, int right) {
    std::string record = le16(left) + std::string(text);
    record.resize(2 + kNameTextSize, '\0');
    return record + le16(right);
}

// NAME2.DAT: a header record whose text would show if number 0 were read,
// then name numbers 1, 2, ...
std::string nameFile(std::initializer_list<std::string> records) {
    // This record takes number 0, so the first one handed in becomes number 1 and starts at offset
    // 21.
    std::string file = nameRecord(0, "HEADER", 0);
    for (const auto& record : records) file += record;
    return file;
}

TEST_F(PafFilesTest, NameTextEndsAtTheFirstZeroByteAndLosesTrailingBlanks) {
    // A text of 17 letters has no room for a closing zero, so the bytes of the right link decide.
    // 0x0500 is stored as 00 05 and ends the text at once; 0x0007, stored as 07 00, adds one
    // character; 0x0101 has no zero byte at all, and the name is then expected to be empty. Blanks
    // in front are kept.
    put("NAME2.DAT", nameFile({
                         nameRecord(0, "SMITH", 0),
                         nameRecord(3, "SMITH   ", 4),
                         nameRecord(5, "", 6),
                         nameRecord(0, "  Van Dyke", 0),
                         nameRecord(0, "ABCDEFGHIJKLMNOPQ", 0x0500),
                         nameRecord(0, "ABCDEFGHIJKLMNOPQ", 0x0007),
                         nameRecord(0, "ABCDEFGHIJKLMNOPQ", 0x0101),
                         nameRecord(0, "    ", 0),
                     }));
    const struct {
        RecordNumber number;
        std::string_view text;
    } cases[] = {
        {0, ""},
        {1, "SMITH"},
        {2, "SMITH"},
        {3, ""},
        {4, "  Van Dyke"},
        {5, "ABCDEFGHIJKLMNOPQ"},
        {6, "ABCDEFGHIJKLMNOPQ\x07"},  // a full text runs on into the right link
        {7, ""},
        {8, ""},
        {9, ""},  // past the end of the file
        {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(name(c.number), c.text) << c.number;
}

// No NAME2.DAT has been put, so a missing file must give an empty text and not an error.
TEST_F(PafFilesTest, NameTextWithoutNameFileIsEmpty) { EXPECT_EQ(name(1), ""); }

// The search starts at number 1 and goes left for a smaller text and right for a greater one. For
// Taylor it passes MILLER and Smith, numbers 1 and 3, and ends at 5.
TEST_F(PafFilesTest, FindNameWalksTheTreeIgnoringCase) {
    //            1 MILLER
    //      2 Adams      3 Smith
    //  7 ABC..Q  4 BROWN_   5 TAYLOR
    //                          6 \x81berg
    put("NAME2.DAT", nameFile({
                         nameRecord(2, "MILLER", 3),
                         nameRecord(7, "Adams", 4),
                         nameRecord(0, "Smith", 5),
                         nameRecord(0, "BROWN   ", 0),
                         nameRecord(0, "TAYLOR", 6),
                         nameRecord(0, "\x81" "berg", 0),
                         nameRecord(0, "ABCDEFGHIJKLMNOPQ", 0),
                     }));
    // A match must be whole: MILL and MILLERS both pass by MILLER and end at a link of 0. BROWN
    // needs its stored blanks here, while nameText drops them.
    const struct {
        std::string_view text;
        RecordNumber number;
    } cases[] = {
        {"miller", 1},
        {"ADAMS", 2},
        {"smith", 3},
        {"sMiTh", 3},
        {"BROWN   ", 4},
        {"brown", 0},  // the stored trailing blanks count here
        {"Taylor", 5},
        {"\x81" "BERG", 6},  // bytes above 127 sort after the letters
        {"abcdefghijklmnopq", 7},
        {"MILL", 0},
        {"MILLERS", 0},
        {"ZZZ", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(find(c.text), c.number) << c.text;
}

TEST_F(PafFilesTest, FindNameEndsWithZeroOnBrokenTrees) {
    // In the two-record loop Z is greater than both M and B, so the search goes from 1 to 2 and
    // back to 1 without meeting a 0 link, and must still stop. A link just past the last record,
    // or to one with 10 of its 21 bytes, may not be followed to a match.
    const struct {
        const char* what;
        std::string file;
        std::string_view text;
    } cases[] = {
        {"only the header", nameFile({}), "SMITH"},
        {"empty file", "", "SMITH"},
        {"root alone", nameFile({nameRecord(0, "JONES", 0)}), "SMITH"},
        {"two-record loop", nameFile({nameRecord(2, "M", 2), nameRecord(1, "B", 1)}), "Z"},
        {"root links to itself", nameFile({nameRecord(1, "M", 1)}), "A"},
        // An empty wanted text would equal the zeros read past the end.
        {"link past the end", nameFile({nameRecord(50, "M", 0)}), ""},
        {"link to the last whole record + 1", nameFile({nameRecord(2, "M", 0)}), ""},
        {"negative link", nameFile({nameRecord(-1, "M", 0)}), ""},
        {"link into a cut-off record", nameFile({nameRecord(2, "M", 0)}) + std::string(10, '\0'), ""},
    };
    for (const auto& c : cases) {
        put("NAME2.DAT", c.file);
        EXPECT_EQ(find(c.text), 0) << c.what;
    }
}

// A missing file gives the same 0 as a name that is not in the tree, so a caller cannot tell the
// two apart.
TEST_F(PafFilesTest, FindNameWithoutNameFileIsZero) { EXPECT_EQ(find("SMITH"), 0); }

}  // namespace
}  // namespace talverine::paf
