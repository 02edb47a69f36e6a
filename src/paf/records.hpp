#pragma once
// The three files of a PAF 2 database: INDIV2.DAT (92-byte individuals),
// MARR2.DAT (28-byte marriages) and NAME2.DAT (21-byte names). Record 1 of
// each file is its header; number n is record n + 1. The program only ever
// reads them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paf/date.hpp"
#include "platform/disk.hpp"

namespace talverine::paf {

// RIN, MRIN or name number; 0 means none.
using RecordNumber = std::int32_t;

inline constexpr std::size_t kIndividualSize = 92;
inline constexpr std::size_t kMarriageSize = 28;
inline constexpr std::size_t kNameSize = 21;
inline constexpr std::size_t kHeaderSize = 21;
inline constexpr std::size_t kNameTextSize = 17;

struct FileHeader {
    std::int32_t highestNumber = 0;
    std::int32_t firstDeleted = 0;
};

// A group of a 3-byte text and a 2-byte number that the program reads but
// does not use.
struct SpareGroup {
    std::array<char, 3> text{};
    std::int32_t number = 0;
};

using PlaceNumbers = std::array<RecordNumber, 4>;

struct IndividualRecord {
    RecordNumber surname = 0;  // in a deleted record: the next deleted RIN
    RecordNumber given1 = 0;
    RecordNumber given2 = 0;
    RecordNumber given3 = 0;
    RecordNumber title = 0;
    char sex = ' ';            // 'M', 'F', 'D' deleted, anything else unknown
    PafDate birthDate;
    PlaceNumbers birthPlace{};
    PafDate christeningDate;
    PlaceNumbers christeningPlace{};
    PafDate deathDate;
    PlaceNumbers deathPlace{};
    PafDate burialDate;
    PlaceNumbers burialPlace{};
    std::array<SpareGroup, 3> spare{};
    RecordNumber nextSibling = 0;
    RecordNumber firstMarriage = 0;
    RecordNumber parentsMarriage = 0;
    std::array<char, 10> idNumber{};  // as stored, space-padded
    std::int32_t unused = 0;
};

// What a birthday's gathering reads of an individual: the names, the sex,
// the dates that tell a birth and a death, and the ID number, as
// IndividualRecord has them.
struct IndividualEvent {
    RecordNumber surname = 0;
    RecordNumber given1 = 0;
    RecordNumber given2 = 0;
    RecordNumber given3 = 0;
    RecordNumber title = 0;
    char sex = ' ';
    PafDate birthDate;
    PafDate deathDate;
    PafDate burialDate;
    std::array<char, 10> idNumber{};
};

struct MarriageRecord {
    RecordNumber husband = 0;  // in a deleted record: the next deleted MRIN
    RecordNumber wife = 0;
    RecordNumber firstChild = 0;
    PafDate marriageDate;
    PlaceNumbers marriagePlace{};
    SpareGroup spare{};
    RecordNumber husbandNextMarriage = 0;
    RecordNumber wifeNextMarriage = 0;
    char status = ' ';         // 'Y' divorced, 'D' deleted, anything else neither
};

struct NameRecord {
    RecordNumber left = 0;
    std::array<char, kNameTextSize> text{};  // ended by a zero byte
    RecordNumber right = 0;
};

// Decoding of raw bytes, for the readers below and for tools.
// Each header number is a 10-character field: leading blanks, an optional
// sign, then digits up to the first other character; no digits gives 0, and
// digits beyond the 32-bit range saturate at 2147483647 (or its negative). A text shorter than
// 21 bytes reads as if blank-filled.
FileHeader decodeFileHeader(std::string_view first21Bytes);
IndividualRecord decodeIndividual(std::span<const std::byte, kIndividualSize> bytes);
IndividualEvent decodeIndividualEvent(std::span<const std::byte, kIndividualSize> bytes);
MarriageRecord decodeMarriage(std::span<const std::byte, kMarriageSize> bytes);
NameRecord decodeName(std::span<const std::byte, kNameSize> bytes);

enum class HeaderStatus { Ok, Missing, Unreadable, TooShort, Damaged };

struct HeaderResult {
    HeaderStatus status = HeaderStatus::Missing;
    FileHeader header;
};

// Opens the file read-only, reads its first 21 bytes and closes it again.
// Missing: no such file; Unreadable: it exists but cannot be opened for
// reading (a folder, no permission) or its header cannot be read (a
// failing disk); TooShort: fewer than 21 bytes; Damaged: a number field
// that holds something other than blanks and does not start as a number
// (after its blanks, a sign or a digit, then a digit), or a negative
// highest number.
HeaderResult readFileHeader(const platform::Disk& disk, std::string_view dosPath);

// What is wrong with the header of a TooShort or Damaged file, as the end
// of "INDIV2.DAT is damaged: ...": "its header is too short".
std::string_view headerDamage(HeaderStatus status);

// One positioned read of record rin + 1 of the open INDIV2.DAT; missing
// bytes of a short file read as zeros.
IndividualRecord readIndividual(const platform::ReadOnlyFile& indivFile, RecordNumber rin);
// The same read, decoding only what a birthday's gathering takes.
IndividualEvent readIndividualEvent(const platform::ReadOnlyFile& indivFile, RecordNumber rin);
// The birth date alone, for a pass over many records that wants nothing
// else of them.
PafDate readBirthDate(const platform::ReadOnlyFile& indivFile, RecordNumber rin);
// The dates that tell whether a person has died.
struct DeathDates {
    PafDate death;
    PafDate burial;
};
DeathDates readDeathDates(const platform::ReadOnlyFile& indivFile, RecordNumber rin);

// The name numbers at the start of an individual's record, all that a
// report shows of a spouse.
struct IndividualNames {
    RecordNumber surname = 0;
    RecordNumber given1 = 0;
    RecordNumber given2 = 0;
    RecordNumber given3 = 0;
    RecordNumber title = 0;
};
// The name numbers of individuals 1 to `highest`, taken from INDIV2.DAT in
// one pass front to back: 10 bytes a person instead of the 92 of a record,
// for a pass that looks up many spouses in no order.
class IndividualNameTable {
public:
    IndividualNameTable(const platform::ReadOnlyFile& indivFile, RecordNumber highest);
    // rin lies in 1..highest.
    IndividualNames names(RecordNumber rin) const;

private:
    static constexpr std::size_t kNamesSize = 10;
    std::vector<std::array<std::byte, kNamesSize>> names_;
};
MarriageRecord readMarriage(const platform::ReadOnlyFile& marrFile, RecordNumber mrin);
// The marriage date alone.
PafDate readMarriageDate(const platform::ReadOnlyFile& marrFile, RecordNumber mrin);

// The text of a name number, trailing blanks removed; empty for 0 (the file
// is not read then). NAME2.DAT of the data directory is opened and closed
// for each call.
std::string nameText(const platform::Disk& disk, std::string_view dataDirectory, RecordNumber nameNumber);

// NAME2.DAT held open (and read into memory) for the length of a pass that
// looks up many names; the texts are those nameText gives.
class NameFile {
public:
    // Nothing when the file cannot be opened.
    static std::optional<NameFile> open(const platform::Disk& disk, std::string_view dataDirectory);
    std::string text(RecordNumber nameNumber) const;
    // The name numbers the file holds records for, a last partial one
    // included; every number from here up names an empty text.
    RecordNumber numbersHeld() const;
    // True once a read of the file failed: some text read as empty.
    bool failed() const { return file_.failed(); }

private:
    explicit NameFile(platform::ReadOnlyFile file) : file_(std::move(file)) {}
    platform::ReadOnlyFile file_;
};

// Walks the name tree from name number 1 for a text equal to `text`, both
// upper-cased; 0 when the walk ends without one. A tree whose links loop
// ends its walk after as many steps as NAME2.DAT has records.
RecordNumber findName(const platform::Disk& disk, std::string_view dataDirectory, std::string_view text);

}  // namespace talverine::paf
