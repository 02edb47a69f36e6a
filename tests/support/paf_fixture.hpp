#pragma once
// PAF 2 databases for tests, described in a few lines of code:
//
//     PafFixture db;
//     auto john = db.person("John", "Smith").male().born(1950, 9, 29).bornIn("Boston").id("A12");
//     auto mary = db.person("Mary Ann", "Jones").female().born("ABT 12 JAN 1952");
//     auto m = db.marriage(john, mary).on(1975, 6, 14).divorced();
//     db.child(m, db.person("Tom", "Smith").male());
//     db.deletedPerson();
//     db.write(folder);
//
// People get RINs and marriages MRINs in the order they are added, from 1.
// A person's marriages are chained in the order they are added. Damaged
// databases are made by patching the written bytes (patch, patchNumber,
// patchHeader, truncate), which write() applies after the files are written.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paf/date.hpp"
#include "paf/records.hpp"
#include "pafwrite/database.hpp"
#include "pafwrite/writer.hpp"

namespace talverine::testing {

class PafFixture;

enum class PafFile { Individuals, Marriages, Names };

// "INDIV2.DAT", "MARR2.DAT" or "NAME2.DAT".
std::string_view fileName(PafFile file);

// A date as typed: an optional "BEF", "ABT" or "AFT", then day, month word
// and year in the usual order, any of them left out ("12 JAN 1952",
// "JAN 1952", "AFT 1900", "SEE NOTE"). Throws std::invalid_argument for
// anything else.
paf::PafDate parseDate(std::string_view text);

// One individual of the fixture; cheap to copy, valid as long as the
// fixture is. Setters return the same person for chaining.
class PersonRef {
public:
    PersonRef& given(std::string_view names);  // split at blanks into up to three
    PersonRef& given(std::string_view given1, std::string_view given2, std::string_view given3 = {});
    PersonRef& surname(std::string_view text);
    PersonRef& title(std::string_view text);
    PersonRef& male() { return sex('M'); }
    PersonRef& female() { return sex('F'); }
    PersonRef& sex(char code);
    PersonRef& id(std::string_view idNumber);

    PersonRef& born(int year, int month = 0, int day = 0, paf::DateModifier modifier = paf::DateModifier::Plain);
    PersonRef& born(std::string_view text) { return born(parseDate(text)); }
    PersonRef& born(paf::PafDate date);
    PersonRef& bornIn(std::string_view level1, std::string_view level2 = {}, std::string_view level3 = {},
                     std::string_view level4 = {});
    PersonRef& christened(int year, int month = 0, int day = 0, paf::DateModifier modifier = paf::DateModifier::Plain);
    PersonRef& christened(std::string_view text) { return christened(parseDate(text)); }
    PersonRef& christened(paf::PafDate date);
    PersonRef& christenedIn(std::string_view level1, std::string_view level2 = {}, std::string_view level3 = {},
                           std::string_view level4 = {});
    PersonRef& died(int year, int month = 0, int day = 0, paf::DateModifier modifier = paf::DateModifier::Plain);
    PersonRef& died(std::string_view text) { return died(parseDate(text)); }
    PersonRef& died(paf::PafDate date);
    PersonRef& diedIn(std::string_view level1, std::string_view level2 = {}, std::string_view level3 = {},
                     std::string_view level4 = {});
    PersonRef& buried(int year, int month = 0, int day = 0, paf::DateModifier modifier = paf::DateModifier::Plain);
    PersonRef& buried(std::string_view text) { return buried(parseDate(text)); }
    PersonRef& buried(paf::PafDate date);
    PersonRef& buriedIn(std::string_view level1, std::string_view level2 = {}, std::string_view level3 = {},
                       std::string_view level4 = {});

    paf::RecordNumber rin() const { return static_cast<paf::RecordNumber>(index_ + 1); }
    std::size_t index() const { return index_; }
    pafwrite::Person& record() const;

private:
    friend class PafFixture;
    PersonRef(PafFixture& fixture, std::size_t index) : fixture_(&fixture), index_(index) {}
    PersonRef& setDate(pafwrite::Event pafwrite::Person::*event, paf::PafDate date);
    PersonRef& setPlace(pafwrite::Event pafwrite::Person::*event, std::string_view l1, std::string_view l2,
                        std::string_view l3, std::string_view l4);
    PafFixture* fixture_;
    std::size_t index_;
};

// One marriage of the fixture.
class MarriageRef {
public:
    MarriageRef& on(int year, int month = 0, int day = 0, paf::DateModifier modifier = paf::DateModifier::Plain);
    MarriageRef& on(std::string_view text) { return on(parseDate(text)); }
    MarriageRef& on(paf::PafDate date);
    // Place levels, the smallest first; levels not given stay empty.
    MarriageRef& in(std::string_view level1, std::string_view level2 = {}, std::string_view level3 = {},
                    std::string_view level4 = {});
    MarriageRef& divorced(bool yes = true);
    // Appends a child; children are chained in the order they are added.
    MarriageRef& child(PersonRef person);

    paf::RecordNumber mrin() const { return static_cast<paf::RecordNumber>(index_ + 1); }
    std::size_t index() const { return index_; }
    pafwrite::Family& record() const;

private:
    friend class PafFixture;
    MarriageRef(PafFixture& fixture, std::size_t index) : fixture_(&fixture), index_(index) {}
    PafFixture* fixture_;
    std::size_t index_;
};

class PafFixture {
public:
    // A person with given names (split at blanks) and surname.
    PersonRef person(std::string_view givenNames = {}, std::string_view surname = {});
    // A marriage; either spouse may be left out ({} or std::nullopt).
    MarriageRef marriage(std::optional<PersonRef> husband, std::optional<PersonRef> wife);
    MarriageRef child(MarriageRef marriage, PersonRef person) { return marriage.child(person); }
    // Records that keep their numbers but are chained as deleted.
    PersonRef deletedPerson();
    MarriageRef deletedMarriage();

    // Replaces bytes of a written record from a 1-based byte position;
    // record 0 is the header record. Bytes past the end extend the file.
    PafFixture& patch(PafFile file, paf::RecordNumber record, std::size_t position, std::string_view bytes);
    // A 2-byte little-endian number at a 1-based byte position.
    PafFixture& patchNumber(PafFile file, paf::RecordNumber record, std::size_t position, std::int32_t value);
    // The 21 header bytes: a blank and the two numbers in 10 characters each.
    PafFixture& patchHeader(PafFile file, std::int32_t highestNumber, std::int32_t firstDeleted);
    // Cuts (or extends with zeros) a written file to a number of bytes.
    PafFixture& truncate(PafFile file, std::uint64_t size);

    // Writes the three files into the host folder (created when missing)
    // and applies the patches; throws std::runtime_error on failure.
    pafwrite::WriteSummary write(const std::filesystem::path& folder) const;

    pafwrite::Database& database() { return database_; }
    const pafwrite::Database& database() const { return database_; }

private:
    friend class PersonRef;
    friend class MarriageRef;
    struct Patch {
        PafFile file;
        std::uint64_t offset;
        std::string bytes;
        std::optional<std::uint64_t> newSize;  // a truncation instead
    };
    pafwrite::Database database_;
    std::vector<Patch> patches_;
};

// The small family of many whole-run tests, written into folder: John
// SMITH (RIN 1, ID A12, born 29 Sep 1950) and Mary Ann JONES (about 12 Jan
// 1952), their son Tom (5 Mar 1980), a deleted record (4), and Ruth BROWN
// (5 Mar 1951, died 2001), Tom's wife until their divorce; the marriages
// were on 14 Jun 1975 and 14 Jun 1999.
void writeSmallFamily(const std::filesystem::path& folder);

}  // namespace talverine::testing
