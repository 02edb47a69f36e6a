/*
 * Builds a genealogy database in memory through chained calls and writes it out as data files for
 * tests. People and marriages are added to the fixture, which answers with small refs that hold an
 * index and change the record behind it. Patches and truncations are only noted at first; write()
 * lets the database writer make the files and then applies them in the order they were asked for,
 * so a test can give the files contents the writer would not produce.
 */
#include "support/paf_fixture.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/ascii.hpp"

namespace talverine::testing {

namespace {

// Splits at blanks only, and runs of blanks give no empty words. The results are views into the
// text, which must outlive them.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        result.push_back(text.substr(start, end - start));
        at = end;
    }
    return result;
}

// Takes one to four digits and nothing else, so "1950" gives 1950 while "-5" and "19500" give
// nothing. The length limit also rules out overflow.
std::optional<int> number(std::string_view word) {
    if (word.empty() || word.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::size_t recordSize(PafFile file) {
    switch (file) {
        case PafFile::Individuals: return paf::kIndividualSize;
        case PafFile::Marriages: return paf::kMarriageSize;
        case PafFile::Names: return paf::kNameSize;
    }
    return 0;
}

pafwrite::Place place(std::string_view l1, std::string_view l2, std::string_view l3, std::string_view l4) {
    return {std::string(l1), std::string(l2), std::string(l3), std::string(l4)};
}

paf::PafDate pack(int year, int month, int day, paf::DateModifier modifier) {
    return paf::packDate(year, month, day, modifier);
}

}  // namespace

std::string_view fileName(PafFile file) {
    switch (file) {
        case PafFile::Individuals: return "INDIV2.DAT";
        case PafFile::Marriages: return "MARR2.DAT";
        case PafFile::Names: return "NAME2.DAT";
    }
    return {};
}

// Reads an optional BEF, ABT or AFT, then day, month and year, each of which may be missing: "ABT
// 12 JAN 1952" packs 1952, 1, 12 with About. Letter case does not matter. Blank text packs a plain
// date of zeros, and words that do not fit this order throw std::invalid_argument.
paf::PafDate parseDate(std::string_view text) {
    static constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // Must stay alive as long as the parts, which are views into it.
    const std::string typed = platform::upperCased(text);
    std::vector<std::string_view> parts = words(typed);
    const auto bad = [&] { return std::invalid_argument("not a date: \"" + std::string(text) + "\""); };

    paf::DateModifier modifier = paf::DateModifier::Plain;
    if (!parts.empty()) {
        if (parts.front() == "BEF") modifier = paf::DateModifier::Before;
        if (parts.front() == "ABT") modifier = paf::DateModifier::About;
        if (parts.front() == "AFT") modifier = paf::DateModifier::After;
        // A modifier needs something after it: "ABT" alone is refused.
        if (modifier != paf::DateModifier::Plain) {
            parts.erase(parts.begin());
            if (parts.empty()) throw bad();
        }
    }
    int day = 0, month = 0, year = 0;
    std::size_t at = 0;
    // Gives 0 both for a word that is no month and for an index past the end, so callers need no
    // bounds check of their own.
    const auto monthAt = [&](std::size_t i) -> int {
        if (i >= parts.size()) return 0;
        if (parts[i] == "SEENOTE") return paf::kSeeNoteMonth;
        if (parts[i] == "SEE" && i + 1 < parts.size() && parts[i + 1] == "NOTE") return paf::kSeeNoteMonth;
        for (std::size_t m = 0; m < kMonths.size(); ++m) {
            if (parts[i] == kMonths[m]) return static_cast<int>(m + 1);
        }
        return 0;
    };
    // A leading number is the day only when a month follows it; otherwise it is left to be read as
    // the year, as in "1952".
    if (at + 1 < parts.size() && number(parts[at]) && monthAt(at + 1) != 0) day = *number(parts[at++]);
    // "SEE NOTE" takes up two words, "SEENOTE" and a month's name one. A month other than 0 proves
    // that parts[at] exists.
    if ((month = monthAt(at)) != 0) at += (parts[at] == "SEE") ? 2 : 1;
    if (at < parts.size()) {
        if (!number(parts[at])) throw bad();
        year = *number(parts[at++]);
    }
    // Words left over, as in "JAN 1952 X", make the whole text invalid. The day is held to 31
    // whatever the month, so "31 FEB" gets as far as packing.
    if (at != parts.size() || day > 31) throw bad();
    return pack(year, month, day, modifier);
}

// Looks the record up by index at each call, so a ref still finds its person after more people are
// added. The fixture must outlive the ref.
pafwrite::Person& PersonRef::record() const { return fixture_->database_.people[index_]; }

// Spreads the names over three slots: "Mary Ann Lou Beth" becomes "Mary", "Ann" and "Lou Beth".
// Slots without a name are set empty, so earlier names do not linger.
PersonRef& PersonRef::given(std::string_view names) {
    const std::vector<std::string_view> parts = words(names);
    std::array<std::string, 3> given;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Names beyond the third stay with the third.
        const std::size_t slot = std::min<std::size_t>(i, 2);
        if (!given[slot].empty()) given[slot] += ' ';
        given[slot] += parts[i];
    }
    return this->given(given[0], given[1], given[2]);
}

PersonRef& PersonRef::given(std::string_view given1, std::string_view given2, std::string_view given3) {
    record().given1 = given1;
    record().given2 = given2;
    record().given3 = given3;
    return *this;
}

PersonRef& PersonRef::surname(std::string_view text) {
    record().surname = text;
    return *this;
}

PersonRef& PersonRef::title(std::string_view text) {
    record().title = text;
    return *this;
}

PersonRef& PersonRef::sex(char code) {
    record().sex = code;
    return *this;
}

PersonRef& PersonRef::id(std::string_view idNumber) {
    record().idNumber = idNumber;
    return *this;
}

// The member pointer picks the event, which lets birth, christening, death and burial share one
// setter. The event's place is left as it was.
PersonRef& PersonRef::setDate(pafwrite::Event pafwrite::Person::*event, paf::PafDate date) {
    (record().*event).date = date;
    return *this;
}

PersonRef& PersonRef::setPlace(pafwrite::Event pafwrite::Person::*event, std::string_view l1, std::string_view l2,
                               std::string_view l3, std::string_view l4) {
    (record().*event).place = place(l1, l2, l3, l4);
    return *this;
}

PersonRef& PersonRef::born(int year, int month, int day, paf::DateModifier modifier) {
    return setDate(&pafwrite::Person::birth, pack(year, month, day, modifier));
}
PersonRef& PersonRef::born(paf::PafDate date) { return setDate(&pafwrite::Person::birth, date); }
PersonRef& PersonRef::bornIn(std::string_view l1, std::string_view l2, std::string_view l3, std::string_view l4) {
    return setPlace(&pafwrite::Person::birth, l1, l2, l3, l4);
}

PersonRef& PersonRef::christened(int year, int month, int day, paf::DateModifier modifier) {
    return setDate(&pafwrite::Person::christening, pack(year, month, day, modifier));
}
PersonRef& PersonRef::christened(paf::PafDate date) { return setDate(&pafwrite::Person::christening, date); }
PersonRef& PersonRef::christenedIn(std::string_view l1, std::string_view l2, std::string_view l3, std::string_view l4) {
    return setPlace(&pafwrite::Person::christening, l1, l2, l3, l4);
}

PersonRef& PersonRef::died(int year, int month, int day, paf::DateModifier modifier) {
    return setDate(&pafwrite::Person::death, pack(year, month, day, modifier));
}
PersonRef& PersonRef::died(paf::PafDate date) { return setDate(&pafwrite::Person::death, date); }
PersonRef& PersonRef::diedIn(std::string_view l1, std::string_view l2, std::string_view l3, std::string_view l4) {
    return setPlace(&pafwrite::Person::death, l1, l2, l3, l4);
}

PersonRef& PersonRef::buried(int year, int month, int day, paf::DateModifier modifier) {
    return setDate(&pafwrite::Person::burial, pack(year, month, day, modifier));
}
PersonRef& PersonRef::buried(paf::PafDate date) { return setDate(&pafwrite::Person::burial, date); }
PersonRef& PersonRef::buriedIn(std::string_view l1, std::string_view l2, std::string_view l3, std::string_view l4) {
    return setPlace(&pafwrite::Person::burial, l1, l2, l3, l4);
}

// Found by index at each call, like a person's record.
pafwrite::Family& MarriageRef::record() const { return fixture_->database_.families[index_]; }

MarriageRef& MarriageRef::on(int year, int month, int day, paf::DateModifier modifier) {
    return on(pack(year, month, day, modifier));
}

MarriageRef& MarriageRef::on(paf::PafDate date) {
    record().marriage.date = date;
    return *this;
}

MarriageRef& MarriageRef::in(std::string_view l1, std::string_view l2, std::string_view l3, std::string_view l4) {
    record().marriage.place = place(l1, l2, l3, l4);
    return *this;
}

MarriageRef& MarriageRef::divorced(bool yes) {
    record().divorced = yes;
    return *this;
}

// Adds to the family's list only; the child's own record is not touched here. Just the index is
// stored, so the person must come from the same fixture.
MarriageRef& MarriageRef::child(PersonRef person) {
    record().children.push_back(person.index());
    return *this;
}

PersonRef PafFixture::person(std::string_view givenNames, std::string_view surname) {
    database_.people.emplace_back();
    PersonRef ref(*this, database_.people.size() - 1);
    ref.given(givenNames).surname(surname);
    return ref;
}

// Links both ways: the family stores the index of each spouse given, and each spouse's spouseIn
// gains the index of the family. Either spouse may be absent.
MarriageRef PafFixture::marriage(std::optional<PersonRef> husband, std::optional<PersonRef> wife) {
    database_.families.emplace_back();
    const std::size_t index = database_.families.size() - 1;
    pafwrite::Family& family = database_.families.back();
    if (husband) {
        family.husband = husband->index();
        husband->record().spouseIn.push_back(index);
    }
    if (wife) {
        family.wife = wife->index();
        // One person given as both husband and wife lists the family once, not twice.
        if (!husband || husband->index() != wife->index()) wife->record().spouseIn.push_back(index);
    }
    return MarriageRef(*this, index);
}

// The deleted person still takes an index, so people added later are numbered after it.
PersonRef PafFixture::deletedPerson() {
    PersonRef ref = person();
    ref.record().deleted = true;
    return ref;
}

// Added directly rather than through marriage(), so it has no spouses and no person refers to it.
MarriageRef PafFixture::deletedMarriage() {
    database_.families.emplace_back();
    database_.families.back().deleted = true;
    return MarriageRef(*this, database_.families.size() - 1);
}

// Notes bytes to overwrite once the files exist. The position counts from 1 within the record:
// record 2, position 5 is offset 2 * size + 4. Record 0 starts at the beginning of the file, where
// patchHeader() puts the header.
PafFixture& PafFixture::patch(PafFile file, paf::RecordNumber record, std::size_t position, std::string_view bytes) {
    if (position < 1) throw std::invalid_argument("byte positions start at 1");
    const std::uint64_t offset = static_cast<std::uint64_t>(record) * recordSize(file) + (position - 1);
    patches_.push_back(Patch{file, offset, std::string(bytes), std::nullopt});
    return *this;
}

// Stores the low 16 bits, low byte first: 300 becomes 2C 01 and -1 becomes FF FF. The view needs
// its explicit length because either byte may be zero.
PafFixture& PafFixture::patchNumber(PafFile file, paf::RecordNumber record, std::size_t position, std::int32_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    return patch(file, record, position, std::string_view(bytes, 2));
}

PafFixture& PafFixture::patchHeader(PafFile file, std::int32_t highestNumber, std::int32_t firstDeleted) {
    // One byte longer than the header for the zero that snprintf adds, which is not patched into
    // the file.
    char text[paf::kHeaderSize + 1];
    std::snprintf(text, sizeof text, " %10d%10d", static_cast<int>(highestNumber), static_cast<int>(firstDeleted));
    return patch(file, 0, 1, std::string_view(text, paf::kHeaderSize));
}

// Joins the same list as the byte patches, so order counts: a patch noted later can make the file
// longer again.
PafFixture& PafFixture::truncate(PafFile file, std::uint64_t size) {
    patches_.push_back(Patch{file, 0, {}, size});
    return *this;
}

// Throws if the database cannot be written or a patch fails. The summary describes the files as
// first written, before the patches. The fixture is not changed, so it can be written to several
// folders.
pafwrite::WriteSummary PafFixture::write(const std::filesystem::path& folder) const {
    const pafwrite::WriteResult result = pafwrite::writeDatabase(database_, folder);
    if (!result.ok) throw std::runtime_error(result.error);
    for (const Patch& patch : patches_) {
        const std::filesystem::path path = folder / fileName(patch.file);
        if (patch.newSize) {
            std::filesystem::resize_file(path, *patch.newSize);
            continue;
        }
        // A patch that starts past the end first grows the file to its offset, and the gap reads
        // as zeros.
        if (std::filesystem::file_size(path) < patch.offset) std::filesystem::resize_file(path, patch.offset);
        // Opening for reading as well keeps the existing contents; a stream opened only for output
        // would empty the file.
        std::fstream stream(path, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekp(static_cast<std::streamoff>(patch.offset));
        stream.write(patch.bytes.data(), static_cast<std::streamsize>(patch.bytes.size()));
        if (!stream) throw std::runtime_error("cannot patch " + path.string());
    }
    return result.summary;
}

// Tom links the two marriages: he is a child in the first and the husband in the second, which
// ended in divorce.
void writeSmallFamily(const std::filesystem::path& folder) {
    PafFixture db;
    auto john = db.person("John", "Smith").male().born(1950, 9, 29).id("A12");
    auto mary = db.person("Mary Ann", "Jones").female().born("ABT 12 JAN 1952");
    auto tom = db.person("Tom", "Smith").male().born(1980, 3, 5);
    // Takes index 3, between Tom at 2 and Ruth at 4, so the live people are not numbered without a
    // gap.
    db.deletedPerson();
    auto ruth = db.person("Ruth", "Brown").female().born(1951, 3, 5).died(2001);
    db.marriage(john, mary).on(1975, 6, 14).child(tom);
    db.marriage(tom, ruth).on(1999, 6, 14).divorced();
    db.write(folder);
}

}  // namespace talverine::testing
