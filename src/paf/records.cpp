#include "paf/records.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/ascii.hpp"

namespace talverine::paf {

namespace {

// Walks a raw record from its first byte, taking fields in the order they
// are stored.
class FieldReader {
public:
    explicit FieldReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    // A little-endian signed 16-bit number, widened.
    std::int32_t number() {
        const auto low = static_cast<std::uint16_t>(byte());
        const auto high = static_cast<std::uint16_t>(byte());
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }

    char character() { return static_cast<char>(byte()); }

    // Texts and dates are taken as they are stored, in one copy each.
    template <std::size_t N>
    std::array<char, N> text() {
        std::array<char, N> out;
        take(out.data(), N);
        return out;
    }

    PafDate date() {
        PafDate out;
        take(out.bytes.data(), out.bytes.size());
        return out;
    }

    PlaceNumbers places() {
        PlaceNumbers out{};
        for (RecordNumber& n : out) n = number();
        return out;
    }

    SpareGroup spare() {
        SpareGroup out;
        out.text = text<3>();
        out.number = number();
        return out;
    }

    // Passes over fields the caller does not read.
    void skip(std::size_t count) { position_ += count; }

private:
    std::uint8_t byte() { return std::to_integer<std::uint8_t>(bytes_[position_++]); }
    void take(void* out, std::size_t count) {
        std::memcpy(out, bytes_.data() + position_, count);
        position_ += count;
    }

    std::span<const std::byte> bytes_;
    std::size_t position_ = 0;
};

// A header field: leading blanks, an optional sign, digits up to the first
// other character. A digit string beyond the 32-bit range saturates rather
// than wrapping into a plausible-looking number.
std::int32_t headerNumber(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min(kMax, value * 10 + (field[i] - '0'));
    return static_cast<std::int32_t>(negative ? -value : value);
}

// A field of blanks only, or one whose blanks are followed by a number:
// an optional sign, then a digit. All NULs or all 0xFF bytes, as a
// damaged or foreign file holds, are not.
bool startsAsNumber(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i == field.size()) return true;
    if (field[i] == '+' || field[i] == '-') ++i;
    return i < field.size() && field[i] >= '0' && field[i] <= '9';
}

std::string_view headerField(std::string_view header, std::size_t first, std::size_t width) {
    if (first >= header.size()) return {};
    return header.substr(first, width);
}

std::string nameFilePath(std::string_view dataDirectory) {
    std::string path(dataDirectory);
    path += "NAME2.DAT";
    return path;
}

using NameBytes = std::array<std::byte, kNameSize>;

NameBytes readNameRecord(const platform::ReadOnlyFile& file, RecordNumber nameNumber) {
    NameBytes bytes{};
    file.readAt(static_cast<std::uint64_t>(nameNumber) * kNameSize, bytes);
    return bytes;
}

// The text of a name record as stored: from its third byte up to the first
// zero byte anywhere after it (a text filling its whole field runs on into
// the right link), empty when there is no such byte.
std::string storedText(const NameBytes& bytes) {
    constexpr std::size_t kTextStart = 2;
    const auto start = bytes.begin() + kTextStart;
    const auto end = std::find(start, bytes.end(), std::byte{0});
    if (end == bytes.end()) return {};
    return std::string(reinterpret_cast<const char*>(&*start), static_cast<std::size_t>(end - start));
}

// Byte by byte as unsigned bytes; a prefix sorts first.
int compareBytes(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

FileHeader decodeFileHeader(std::string_view first21Bytes) {
    return FileHeader{headerNumber(headerField(first21Bytes, 1, 10)),
                      headerNumber(headerField(first21Bytes, 11, 10))};
}

namespace {

// The name numbers an individual's record starts with, read into a whole
// record, into what a birthday's gathering takes or into a spouse's names.
template <class Named>
void readNames(FieldReader& in, Named& r) {
    r.surname = in.number();
    r.given1 = in.number();
    r.given2 = in.number();
    r.given3 = in.number();
    r.title = in.number();
}

template <class Individual>
void readNamesAndBirth(FieldReader& in, Individual& r) {
    readNames(in, r);
    r.sex = in.character();
    r.birthDate = in.date();
}

}  // namespace

IndividualRecord decodeIndividual(std::span<const std::byte, kIndividualSize> bytes) {
    FieldReader in(bytes);
    IndividualRecord r;
    readNamesAndBirth(in, r);
    r.birthPlace = in.places();
    r.christeningDate = in.date();
    r.christeningPlace = in.places();
    r.deathDate = in.date();
    r.deathPlace = in.places();
    r.burialDate = in.date();
    r.burialPlace = in.places();
    for (SpareGroup& group : r.spare) group = in.spare();
    r.nextSibling = in.number();
    r.firstMarriage = in.number();
    r.parentsMarriage = in.number();
    r.idNumber = in.text<10>();
    r.unused = in.number();
    return r;
}

IndividualEvent decodeIndividualEvent(std::span<const std::byte, kIndividualSize> bytes) {
    constexpr std::size_t kPlaces = sizeof(PlaceNumbers) / sizeof(RecordNumber) * 2;
    constexpr std::size_t kSpareGroups = 3 * 5;
    constexpr std::size_t kLinks = 3 * 2;
    FieldReader in(bytes);
    IndividualEvent r;
    readNamesAndBirth(in, r);
    in.skip(kPlaces);
    in.skip(sizeof(PafDate) + kPlaces);
    r.deathDate = in.date();
    in.skip(kPlaces);
    r.burialDate = in.date();
    in.skip(kPlaces + kSpareGroups + kLinks);
    r.idNumber = in.text<10>();
    return r;
}

MarriageRecord decodeMarriage(std::span<const std::byte, kMarriageSize> bytes) {
    FieldReader in(bytes);
    MarriageRecord r;
    r.husband = in.number();
    r.wife = in.number();
    r.firstChild = in.number();
    r.marriageDate = in.date();
    r.marriagePlace = in.places();
    r.spare = in.spare();
    r.husbandNextMarriage = in.number();
    r.wifeNextMarriage = in.number();
    r.status = in.character();
    return r;
}

NameRecord decodeName(std::span<const std::byte, kNameSize> bytes) {
    FieldReader in(bytes);
    NameRecord r;
    r.left = in.number();
    r.text = in.text<kNameTextSize>();
    r.right = in.number();
    return r;
}

HeaderResult readFileHeader(const platform::Disk& disk, std::string_view dosPath) {
    if (!disk.resolveExisting(dosPath)) return {HeaderStatus::Missing, {}};
    const auto file = disk.openRead(dosPath);
    if (!file) return {HeaderStatus::Unreadable, {}};
    std::array<char, kHeaderSize> header{};
    const std::size_t got = file->readAt(0, std::as_writable_bytes(std::span(header)));
    if (file->failed()) return {HeaderStatus::Unreadable, {}};
    if (got < kHeaderSize) return {HeaderStatus::TooShort, {}};
    const std::string_view text(header.data(), header.size());
    const FileHeader numbers = decodeFileHeader(text);
    if (!startsAsNumber(headerField(text, 1, 10)) || !startsAsNumber(headerField(text, 11, 10)) ||
        numbers.highestNumber < 0)
        return {HeaderStatus::Damaged, {}};
    return {HeaderStatus::Ok, numbers};
}

std::string_view headerDamage(HeaderStatus status) {
    return status == HeaderStatus::TooShort ? "its header is too short" : "its header is not valid";
}

IndividualRecord readIndividual(const platform::ReadOnlyFile& indivFile, RecordNumber rin) {
    std::array<std::byte, kIndividualSize> bytes{};
    if (rin >= 0) indivFile.readAt(static_cast<std::uint64_t>(rin) * kIndividualSize, bytes);
    return decodeIndividual(bytes);
}

IndividualEvent readIndividualEvent(const platform::ReadOnlyFile& indivFile, RecordNumber rin) {
    std::array<std::byte, kIndividualSize> bytes{};
    if (rin >= 0) indivFile.readAt(static_cast<std::uint64_t>(rin) * kIndividualSize, bytes);
    return decodeIndividualEvent(bytes);
}

namespace {

constexpr std::size_t kNamesSize = 10;

IndividualNames decodeNames(std::span<const std::byte, kNamesSize> bytes) {
    FieldReader in(bytes);
    IndividualNames names;
    readNames(in, names);
    return names;
}

}  // namespace

IndividualNameTable::IndividualNameTable(const platform::ReadOnlyFile& indivFile, RecordNumber highest)
    : names_(static_cast<std::size_t>(std::max(highest, 0)) + 1) {
    // Read in pieces of whole records; what lies past the end reads as zeros.
    constexpr std::size_t kRecordsAtOnce = 712;
    std::vector<std::byte> piece(kRecordsAtOnce * kIndividualSize);
    for (std::size_t first = 1; first < names_.size(); first += kRecordsAtOnce) {
        const std::size_t records = std::min(kRecordsAtOnce, names_.size() - first);
        const auto bytes = std::span(piece).first(records * kIndividualSize);
        indivFile.readAt(first * kIndividualSize, bytes);
        for (std::size_t i = 0; i < records; ++i)
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * kIndividualSize), kNamesSize,
                        names_[first + i].begin());
    }
}

IndividualNames IndividualNameTable::names(RecordNumber rin) const {
    return decodeNames(names_[static_cast<std::size_t>(rin)]);
}

namespace {

// Where the dates stand: after the five name numbers and the sex of an
// individual, after the three numbers of spouses and first child of a
// marriage.
constexpr std::size_t kBirthDateOffset = 5 * 2 + 1;
constexpr std::size_t kMarriageDateOffset = 3 * 2;
// After the birth, christening and their places: four numbers a place.
constexpr std::size_t kDeathDateOffset = kBirthDateOffset + 2 * (sizeof(PafDate) + 4 * 2);

PafDate dateAt(const platform::ReadOnlyFile& file, RecordNumber number, std::size_t recordSize, std::size_t offset) {
    PafDate date;
    if (number >= 0)
        file.readAt(static_cast<std::uint64_t>(number) * recordSize + offset, std::as_writable_bytes(std::span(date.bytes)));
    return date;
}

}  // namespace

PafDate readBirthDate(const platform::ReadOnlyFile& indivFile, RecordNumber rin) {
    return dateAt(indivFile, rin, kIndividualSize, kBirthDateOffset);
}

DeathDates readDeathDates(const platform::ReadOnlyFile& indivFile, RecordNumber rin) {
    // The death date, its place, the burial date: one read.
    std::array<std::uint8_t, 2 * sizeof(PafDate) + 4 * 2> bytes{};
    if (rin >= 0)
        indivFile.readAt(static_cast<std::uint64_t>(rin) * kIndividualSize + kDeathDateOffset,
                         std::as_writable_bytes(std::span(bytes)));
    DeathDates dates;
    std::copy_n(bytes.begin(), sizeof(PafDate), dates.death.bytes.begin());
    std::copy_n(bytes.end() - sizeof(PafDate), sizeof(PafDate), dates.burial.bytes.begin());
    return dates;
}

PafDate readMarriageDate(const platform::ReadOnlyFile& marrFile, RecordNumber mrin) {
    return dateAt(marrFile, mrin, kMarriageSize, kMarriageDateOffset);
}

MarriageRecord readMarriage(const platform::ReadOnlyFile& marrFile, RecordNumber mrin) {
    std::array<std::byte, kMarriageSize> bytes{};
    if (mrin >= 0) marrFile.readAt(static_cast<std::uint64_t>(mrin) * kMarriageSize, bytes);
    return decodeMarriage(bytes);
}

namespace {

std::string trimmedText(const platform::ReadOnlyFile& file, RecordNumber nameNumber) {
    std::string text = storedText(readNameRecord(file, nameNumber));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string nameText(const platform::Disk& disk, std::string_view dataDirectory, RecordNumber nameNumber) {
    if (nameNumber <= 0) return {};
    const auto file = disk.openRead(nameFilePath(dataDirectory));
    if (!file) return {};
    return trimmedText(*file, nameNumber);
}

std::optional<NameFile> NameFile::open(const platform::Disk& disk, std::string_view dataDirectory) {
    auto file = disk.openRead(nameFilePath(dataDirectory));
    if (!file) return std::nullopt;
    // Name numbers are 16-bit: nothing past record 32768 can be asked for.
    file->preload(std::uint64_t{32768} * kNameSize);
    return NameFile(std::move(*file));
}

RecordNumber NameFile::numbersHeld() const {
    const std::uint64_t records = (file_.size() + kNameSize - 1) / kNameSize;
    return static_cast<RecordNumber>(std::min<std::uint64_t>(records, 32768));
}

std::string NameFile::text(RecordNumber nameNumber) const {
    if (nameNumber <= 0) return {};
    return trimmedText(file_, nameNumber);
}

RecordNumber findName(const platform::Disk& disk, std::string_view dataDirectory, std::string_view text) {
    const auto file = disk.openRead(nameFilePath(dataDirectory));
    if (!file) return 0;
    const std::string wanted = platform::upperCased(text);
    // Record 1 is the header, so name numbers run from 1 to records - 1; a
    // walk of more steps than that has met a loop.
    const std::uint64_t records = file->size() / kNameSize;
    RecordNumber current = 1;
    for (std::uint64_t steps = 0; steps < records; ++steps) {
        if (current <= 0 || static_cast<std::uint64_t>(current) >= records) return 0;
        const NameBytes bytes = readNameRecord(*file, current);
        const std::string stored = platform::upperCased(storedText(bytes));
        const int order = compareBytes(wanted, stored);
        if (order == 0) return current;
        const NameRecord links = decodeName(bytes);
        current = order < 0 ? links.left : links.right;
    }
    return 0;
}

}  // namespace talverine::paf
