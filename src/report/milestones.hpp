#pragma once
// Round numbers only: the ages and years married that a family marks, for
// the reminders and calendars of a large tree.

#include <array>
#include <vector>

namespace talverine::report {

// The numbers kept when none are named: every ten years, the ages people
// mark and every year from 100; the wedding anniversaries with names.
inline constexpr std::array<int, 7> kMilestoneAges = {1, 18, 21, 25, 75, 85, 95};
inline constexpr std::array<int, 12> kMilestoneWeddings = {1, 5, 10, 20, 25, 30, 40, 50, 60, 65, 70, 75};

struct Milestones {
    std::vector<int> numbers;  // empty: the usual ones of each kind
    bool keeps(int years, bool wedding) const;
};

// Whether an event of `years` is shown: always without milestones.
inline bool shown(const Milestones* milestones, int years, bool wedding) {
    return milestones == nullptr || milestones->keeps(years, wedding);
}

}  // namespace talverine::report
