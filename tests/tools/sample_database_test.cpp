/*
 * Guards the committed example database from two sides. One test converts examples/sample.ged into
 * a temporary folder and demands the same bytes as in examples/sample, file by file. The other, on
 * a fixture, decodes the committed files into records whose vector index is their RIN or MRIN,
 * then counts what they contain. SetUp checks the file sizes before it decodes, and since a fatal
 * failure there keeps the test body from running, the body can index the vectors by record number.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gedcom/converter.hpp"
#include "paf/records.hpp"
#include "support/fake_platform.hpp"

namespace talverine {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;

const fs::path kExamples = fs::path(TALVERINE_SOURCE_DIR) / "examples";
constexpr const char* kFiles[] = {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"};

TEST(SampleDatabase, IsTheConversionOfItsGedcomSource) {
    TempFolder folder;
    const gedcom::FileConversionResult result = gedcom::convertFile(kExamples / "sample.ged", folder.path());
    ASSERT_TRUE(result.ok) << result.error;
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const std::string committed = readFile(kExamples / "sample" / name);
        // Two empty strings would compare equal, so an empty committed file has to fail before the
        // comparison below.
        ASSERT_FALSE(committed.empty());
        EXPECT_TRUE(readFile(folder.path() / name) == committed)
            << "examples/sample no longer matches examples/sample.ged; regenerate it as examples/README.md says";
    }
}

// The committed files read as the program reads them.
class SampleContents : public ::testing::Test {
protected:
    void SetUp() override {
        indiv_ = readFile(kExamples / "sample" / "INDIV2.DAT");
        marr_ = readFile(kExamples / "sample" / "MARR2.DAT");
        names_ = readFile(kExamples / "sample" / "NAME2.DAT");
        ASSERT_GE(indiv_.size(), paf::kHeaderSize);
        ASSERT_GE(marr_.size(), paf::kHeaderSize);
        const paf::FileHeader ih = paf::decodeFileHeader(std::string_view(indiv_).substr(0, paf::kHeaderSize));
        const paf::FileHeader mh = paf::decodeFileHeader(std::string_view(marr_).substr(0, paf::kHeaderSize));
        // Record n starts at n times the record size and the header opens slot 0, so a highest
        // number of 300 means 301 slots. Once this holds, the pointer arithmetic in the loops
        // below stays inside the strings.
        ASSERT_EQ(indiv_.size(), (ih.highestNumber + 1u) * paf::kIndividualSize);
        ASSERT_EQ(marr_.size(), (mh.highestNumber + 1u) * paf::kMarriageSize);
        // Slot 0 is decoded too, though it holds the header, so that index and RIN agree. Entry 0
        // is therefore no person, and later loops start at 1.
        for (std::int32_t rin = 0; rin <= ih.highestNumber; ++rin) {
            people_.push_back(paf::decodeIndividual(std::span<const std::byte, paf::kIndividualSize>(
                reinterpret_cast<const std::byte*>(indiv_.data()) + rin * paf::kIndividualSize, paf::kIndividualSize)));
        }
        for (std::int32_t mrin = 0; mrin <= mh.highestNumber; ++mrin) {
            marriages_.push_back(paf::decodeMarriage(std::span<const std::byte, paf::kMarriageSize>(
                reinterpret_cast<const std::byte*>(marr_.data()) + mrin * paf::kMarriageSize, paf::kMarriageSize)));
        }
    }

    std::int32_t highestRin() const { return static_cast<std::int32_t>(people_.size()) - 1; }

    // Generations counted along the parents' marriages from the oldest ancestor.
    int generation(std::int32_t rin, std::map<std::int32_t, int>& memo, int depth = 0) const {
        if (const auto it = memo.find(rin); it != memo.end()) return it->second;
        // Someone without known parents is generation 1, a child one more than the higher of its
        // parents: with a father in generation 2 and a mother in 1, the child is in 3.
        int g = 1;
        const std::int32_t parents = people_[static_cast<std::size_t>(rin)].parentsMarriage;
        // 0 stands for no parents. The depth limit ends the recursion if the links run in a
        // circle; a line of descent without one cannot have more people than highestRin, so it is
        // not cut short.
        if (parents > 0 && parents < static_cast<std::int32_t>(marriages_.size()) && depth < highestRin()) {
            const paf::MarriageRecord& m = marriages_[static_cast<std::size_t>(parents)];
            for (const std::int32_t parent : {m.husband, m.wife}) {
                if (parent > 0 && parent <= highestRin()) g = std::max(g, 1 + generation(parent, memo, depth + 1));
            }
        }
        memo[rin] = g;
        return g;
    }

    std::string indiv_, marr_, names_;
    std::vector<paf::IndividualRecord> people_;     // index RIN
    std::vector<paf::MarriageRecord> marriages_;    // index MRIN
};

TEST_F(SampleContents, ShowsWhatTheProgramCanDo) {
    const std::int32_t count = highestRin();
    EXPECT_GE(count, 300);
    EXPECT_LE(count, 500);

    std::map<std::int32_t, int> memo;
    int generations = 0;
    std::size_t living = 0, withId = 0;
    std::map<std::int32_t, int> birthdays;  // month x 100 + day
    // These share one set with the DateModifier values, so they have to differ from them, or two
    // forms would count as one.
    constexpr int kYearOnly = 10, kMonthYear = 11, kExact = 12;
    std::set<int> forms;  // a modifier, or the plain date's parts
    for (std::int32_t rin = 1; rin <= count; ++rin) {
        const paf::IndividualRecord& p = people_[static_cast<std::size_t>(rin)];
        generations = std::max(generations, generation(rin, memo));
        const paf::DateParts birth = paf::decodeDate(p.birthDate);
        const bool noDeath = paf::decodeDate(p.deathDate) == paf::DateParts{} &&
                             paf::decodeDate(p.burialDate) == paf::DateParts{};
        if (noDeath && birth.year >= 1930 && birth.year <= 2020) ++living;
        if (p.idNumber != std::array<char, 10>{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}) ++withId;
        if (birth.month != 0 && birth.day != 0) ++birthdays[birth.month * 100 + birth.day];
        for (const paf::PafDate& date : {p.birthDate, p.christeningDate, p.deathDate, p.burialDate}) {
            const paf::DateParts parts = paf::decodeDate(date);
            if (parts.year == 0) continue;
            // A modifier wins over the parts: about 1850 counts as About, while plain 1850 gives
            // 10, September 1950 gives 11 and 29 September 1950 gives 12.
            forms.insert(paf::modifierOf(date) != paf::DateModifier::Plain ? static_cast<int>(paf::modifierOf(date))
                         : parts.month == 0                               ? kYearOnly
                         : parts.day == 0                                 ? kMonthYear
                                                                          : kExact);
        }
    }
    EXPECT_EQ(forms, (std::set<int>{static_cast<int>(paf::DateModifier::Before), static_cast<int>(paf::DateModifier::About),
                                    static_cast<int>(paf::DateModifier::After), kYearOnly, kMonthYear, kExact}));
    EXPECT_GE(generations, 6);
    EXPECT_GE(living, 50u);
    EXPECT_GE(withId, static_cast<std::size_t>(count) / 2);
    EXPECT_GE(birthdays[704], 2);  // two cousins born on the Fourth of July

    std::size_t divorced = 0, wivesOwnSurname = 0, remarried = 0;
    std::map<std::int32_t, int> anniversaries;
    for (std::size_t mrin = 1; mrin < marriages_.size(); ++mrin) {
        const paf::MarriageRecord& m = marriages_[mrin];
        divorced += m.status == 'Y';
        if (m.husband > 0 && m.wife > 0 && people_[static_cast<std::size_t>(m.husband)].surname !=
                                               people_[static_cast<std::size_t>(m.wife)].surname) {
            ++wivesOwnSurname;
        }
        for (const std::int32_t spouse : {m.husband, m.wife}) {
            // A spouse whose first marriage is another one is here for a later marriage, so
            // someone married in MRIN 5 and then in 9 adds one, at 9.
            if (spouse > 0 && people_[static_cast<std::size_t>(spouse)].firstMarriage != static_cast<std::int32_t>(mrin)) {
                ++remarried;
            }
        }
        const paf::DateParts date = paf::decodeDate(m.marriageDate);
        if (date.month != 0 && date.day != 0) ++anniversaries[date.month * 100 + date.day];
    }
    EXPECT_GE(divorced, 1u);
    EXPECT_GE(remarried, 1u);
    EXPECT_GE(wivesOwnSurname, (marriages_.size() - 1) / 2);
    EXPECT_GE(anniversaries[214], 2);  // St Valentine's Day weddings

    bool accented = false;
    // Where char is signed, bytes from 128 up are negative, and without the cast none would pass.
    for (const char c : names_) accented |= static_cast<unsigned char>(c) >= 128;
    EXPECT_TRUE(accented);
}

}  // namespace
}  // namespace talverine
