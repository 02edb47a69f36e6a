#pragma once
// --kin-of: the run limited to the kin of one person, named by RIN, by ID
// number, or for a converted GEDCOM tree by the cross-reference its own
// program shows; and the sorted events cut down to theirs.

#include <optional>
#include <string>
#include <string_view>

#include "kin/kin.hpp"
#include "platform/disk.hpp"
#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::batch {

struct KinOfPerson {
    std::optional<kin::Kin> kin;  // nothing when the person was not found
    std::string problem;          // then: why, in one line
    std::string notice = {};      // damage to the family links on the way, in one line
};

// The kin of the person `person` names: a number is a RIN; anything else
// the cross-reference of a converted tree's person table (with or without
// its @ signs), else an ID number, both without regard to letter case.
KinOfPerson findKinOf(const platform::Disk& disk, const std::string& dataDirectory, std::string_view person,
                      const kin::KinOptions& options);

// Keeps in TEMP.DAT only the events of the kin, in their order, and gives
// them: a birthday of one of them, a wedding where either spouse is one.
// Throws run::RunStop when TEMP.DAT could not be read or written.
// The RIN of the person an ID number or cross-reference names, as
// findKinOf finds it; 0 for no one.
paf::RecordNumber personNamed(const platform::Disk& disk, const std::string& dataDirectory, std::string_view name);

run::SortedEvents keepKin(run::Run& run, const run::SortedEvents& events, const kin::Kin& kin);

}  // namespace talverine::batch
