// The kin of people of a real tree (the 3010 royals of the shared GEDCOM
// corpus, with its marriages of cousins) against a second reckoning that
// shares nothing with the walk: each person's whole ancestry, generation by
// generation, and the nearest ancestor that two people have in common.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "gedcom/converter.hpp"
#include "kin/kin.hpp"
#include "support/fake_platform.hpp"

namespace talverine::kin {
namespace {

namespace fs = std::filesystem;
using paf::RecordNumber;

// Every ancestor of each person with the fewest generations up to it.
class Ancestries {
public:
    Ancestries(const platform::Disk& disk, const std::string& folder) {
        const paf::FileHeader people = paf::readFileHeader(disk, folder + "INDIV2.DAT").header;
        const paf::FileHeader marriages = paf::readFileHeader(disk, folder + "MARR2.DAT").header;
        const auto indiv = disk.openRead(folder + "INDIV2.DAT");
        const auto marr = disk.openRead(folder + "MARR2.DAT");
        parents_.resize(static_cast<std::size_t>(people.highestNumber) + 1);
        for (RecordNumber rin = 1; rin <= people.highestNumber; ++rin) {
            const paf::IndividualRecord person = paf::readIndividual(*indiv, rin);
            if (person.parentsMarriage < 1 || person.parentsMarriage > marriages.highestNumber) continue;
            const paf::MarriageRecord marriage = paf::readMarriage(*marr, person.parentsMarriage);
            parents_[static_cast<std::size_t>(rin)] = {marriage.husband, marriage.wife};
        }
    }

    RecordNumber highest() const { return static_cast<RecordNumber>(parents_.size()) - 1; }

    std::map<RecordNumber, int> of(RecordNumber rin) const {
        std::map<RecordNumber, int> generations{{rin, 0}};
        std::vector<RecordNumber> level{rin};
        for (int up = 1; !level.empty(); ++up) {
            std::vector<RecordNumber> next;
            for (const RecordNumber person : level)
                for (const RecordNumber parent : parents_[static_cast<std::size_t>(person)])
                    if (parent >= 1 && parent <= highest() && generations.emplace(parent, up).second)
                        next.push_back(parent);
            level = std::move(next);
        }
        return generations;
    }

private:
    std::vector<std::array<RecordNumber, 2>> parents_;
};

struct Nearest {
    int degree = 0;
    int up = 0;
    bool half = false;
};

// The nearest common ancestors of two people: the fewest generations in
// all, then the fewest up; half when a single one, not a couple, is shared.
std::optional<Nearest> nearest(const std::map<RecordNumber, int>& mine, const std::map<RecordNumber, int>& theirs) {
    std::optional<Nearest> best;
    int shared = 0;
    for (const auto& [ancestor, up] : mine) {
        const auto down = theirs.find(ancestor);
        if (down == theirs.end()) continue;
        const Nearest here{up + down->second, up};
        if (best && (here.degree > best->degree || (here.degree == best->degree && here.up > best->up))) continue;
        if (best && here.degree == best->degree && here.up == best->up) {
            ++shared;
            continue;
        }
        best = here;
        shared = 1;
    }
    if (best) best->half = best->up >= 1 && best->degree > best->up && shared == 1;
    return best;
}

TEST(KinOfARealTree, AgreesWithTheNearestCommonAncestorOfEveryPair) {
    const fs::path royal = fs::path(TALVERINE_SHARED_DIR) / "gedcom" / "corpus" / "royal92.ged";
    if (!fs::exists(royal)) GTEST_SKIP() << "no " << royal;
    testing::FakePlatform fake;
    ASSERT_TRUE(gedcom::convertFile(royal, fake.driveC() / "ROYAL").ok);
    const auto links = FamilyLinks::open(fake.disk, "C:\\ROYAL\\");
    ASSERT_TRUE(links);
    const Ancestries ancestries(fake.disk, "C:\\ROYAL\\");
    constexpr int kDegree = 8;
    // Queen Victoria, and people of later lines where cousins married.
    for (const RecordNumber start : {1, 52, 300, 1200}) {
        const Kin kin = findKin(*links, start, {kDegree, false});
        const auto startAncestry = ancestries.of(start);
        int relatives = 0;
        for (RecordNumber other = 1; other <= ancestries.highest(); ++other) {
            if (other == start) continue;
            const auto expected = nearest(startAncestry, ancestries.of(other));
            const Relationship* found = kin.of(other);
            if (!expected || expected->degree > kDegree) {
                EXPECT_EQ(found, nullptr) << start << " " << other;
                continue;
            }
            ++relatives;
            ASSERT_NE(found, nullptr) << start << " " << other;
            EXPECT_EQ(found->degree(), expected->degree) << start << " " << other;
            EXPECT_EQ(found->up, expected->up) << start << " " << other;
            EXPECT_EQ(found->half, expected->half) << start << " " << other;
        }
        EXPECT_GT(relatives, 50) << start;
    }
}

}  // namespace
}  // namespace talverine::kin
