#pragma once
// The family links of a PAF database, read record by record as a walk
// over them needs them: who a person's parents are, whom he or she
// married, and the children of each marriage. Deleted records and numbers
// outside their file are no links.

#include <optional>
#include <string_view>

#include "paf/records.hpp"
#include "platform/disk.hpp"

namespace talverine::kin {

struct PersonLinks {
    char sex = ' ';
    paf::RecordNumber parentsMarriage = 0;
    paf::RecordNumber firstMarriage = 0;
    paf::RecordNumber nextSibling = 0;
};

struct MarriageLinks {
    paf::RecordNumber husband = 0;
    paf::RecordNumber wife = 0;
    paf::RecordNumber firstChild = 0;
    paf::RecordNumber husbandNextMarriage = 0;
    paf::RecordNumber wifeNextMarriage = 0;
};

class FamilyLinks {
public:
    // INDIV2.DAT and MARR2.DAT of the data directory, opened read-only;
    // nothing when either cannot be opened or its header is not sound.
    static std::optional<FamilyLinks> open(const platform::Disk& disk, std::string_view dataDirectory);

    paf::RecordNumber highestPerson() const { return indivHeader_.highestNumber; }
    paf::RecordNumber highestMarriage() const { return marrHeader_.highestNumber; }

    // Nothing for a number outside the file or a deleted record.
    std::optional<PersonLinks> person(paf::RecordNumber rin) const;
    std::optional<MarriageLinks> marriage(paf::RecordNumber mrin) const;

    // True once a read failed: a link read as none.
    bool failed() const { return indiv_.failed() || marr_.failed(); }

private:
    FamilyLinks(platform::ReadOnlyFile indiv, paf::FileHeader indivHeader, platform::ReadOnlyFile marr,
                paf::FileHeader marrHeader);

    platform::ReadOnlyFile indiv_;
    paf::FileHeader indivHeader_;
    platform::ReadOnlyFile marr_;
    paf::FileHeader marrHeader_;
};

}  // namespace talverine::kin
