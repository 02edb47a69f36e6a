/*
 * Tests a year count against the named numbers, else the usual ones.
 */
#include "report/milestones.hpp"

#include <algorithm>

namespace talverine::report {

bool Milestones::keeps(int years, bool wedding) const {
    const auto among = [years](const auto& list) { return std::find(list.begin(), list.end(), years) != list.end(); };
    if (!numbers.empty()) return among(numbers);
    if (wedding) return among(kMilestoneWeddings);
    // The years > 0 test keeps out 0, which % 10 would accept.
    return years >= 100 || (years > 0 && years % 10 == 0) || among(kMilestoneAges);
}

}  // namespace talverine::report
