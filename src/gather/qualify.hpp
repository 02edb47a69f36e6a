#pragma once
// Event qualification: each candidate record of a run is tested for an event
// that the run's options admit, and a passing one is appended to the event
// work file TEMP.FIL as one EventRecord.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "paf/records.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/work_file.hpp"
#include "run/run.hpp"

namespace talverine::gather {

// Values of the mark array; a walk over the family links marks the records
// it takes with 1.
inline constexpr std::int16_t kNotSeen = 0;
inline constexpr std::int16_t kDeletedMark = -1;  // in the header's chain of deleted records
inline constexpr std::int16_t kTakenMark = 1;     // taken by a walk over the family links

// A link read from a record is followed only when it names a record of its
// file: 1 to the highest number of the file's header.
constexpr bool isLink(paf::RecordNumber number, const paf::FileHeader& header) {
    return number >= 1 && number <= header.highestNumber;
}

// What the gathering of one run keeps between candidates. The events are
// counted in eventCount; each new value is the number of its record in
// TEMP.FIL, which the writer fills front to back.
struct Gathering {
    // `highest` is the highest record number of the run's event kind; the
    // mark array has one element for each number 0..highest.
    Gathering(run::Run& run, platform::File& eventFile, std::int32_t highest)
        : run(run), marks(static_cast<std::size_t>(std::max(highest, 0)) + 1, kNotSeen), events(eventFile) {}

    run::Run& run;
    std::vector<std::int16_t> marks;
    std::int16_t visitCount = 0;
    std::int32_t eventCount = 0;
    platform::BufferedWriter events;
};

// Tests the individual `rin` for a birthday (the marriage `mrin` for a
// wedding anniversary) and appends its event when it passes. The numbers
// lie in 1..highest of their file; IndivFile and MarrFile are open. A
// write that fails shows in gathering.events.failed().
// A death run takes everyone's day of death instead of the birthday.
void qualifyIndividual(Gathering& gathering, paf::RecordNumber rin);
void qualifyMarriage(Gathering& gathering, paf::RecordNumber mrin);

// The living test of the runs of the living: born within a lifetime and
// not known to have died; a couple married within one, neither spouse
// known to have died. IndivFile is open.
bool countsAsLiving(const run::RunContext& context, const paf::IndividualEvent& person);
bool countsAsLiving(const run::RunContext& context, std::int16_t birthYear, const paf::DeathDates& dates);
bool coupleCountsAsLiving(const run::RunContext& context, const paf::MarriageRecord& marriage);

}  // namespace talverine::gather
