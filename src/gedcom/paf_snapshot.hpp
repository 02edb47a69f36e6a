#pragma once
// A PAF 2 database read whole from a host folder, for writing it out as
// GEDCOM: its records by number, which of them are live, and the texts of
// its name numbers in UTF-8. The files are only read. File names are
// matched without regard to case, as the program finds them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paf/records.hpp"

namespace talverine::gedcom {

struct PafSnapshot {
    // The highest numbers of the headers, held to what a record number can
    // name and to the records the files hold.
    paf::RecordNumber highestRin = 0;
    paf::RecordNumber highestMrin = 0;
    std::vector<paf::IndividualRecord> people;   // by RIN; [0] is the header
    std::vector<paf::MarriageRecord> marriages;  // by MRIN
    std::vector<bool> liveRin, liveMrin;

    // What the headers count beyond the ends of their files.
    std::size_t individualsMissing = 0;
    std::size_t marriagesMissing = 0;
    // Chains of deleted records that lead back into themselves.
    std::size_t deletedChainsLooping = 0;

    bool isPerson(paf::RecordNumber rin) const {
        return rin >= 1 && rin <= highestRin && liveRin[static_cast<std::size_t>(rin)];
    }
    bool isMarriage(paf::RecordNumber mrin) const {
        return mrin >= 1 && mrin <= highestMrin && liveMrin[static_cast<std::size_t>(mrin)];
    }
    // Whether NAME2.DAT holds a record for the name number (0 is none).
    bool holdsName(paf::RecordNumber nameNumber) const {
        return nameNumber >= 0 && static_cast<std::size_t>(nameNumber) < names.size();
    }
    // The UTF-8 text of a name number; empty for 0, and for a number NAME2.DAT
    // holds no record of.
    const std::string& text(paf::RecordNumber nameNumber) const;

    std::vector<std::string> names;  // by name number, in UTF-8; [0] is empty
};

struct SnapshotResult {
    std::optional<PafSnapshot> snapshot;
    std::string error;  // a plain sentence when there is no snapshot
};

// Refuses a folder that is missing, files that are missing or cannot be
// read, and headers that are damaged, as a report does.
SnapshotResult readSnapshot(const std::filesystem::path& folder);

}  // namespace talverine::gedcom
