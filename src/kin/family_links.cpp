/*
 * Opens the person and marriage files together and looks up one record per call by its number. The
 * highest number from each header, taken at opening, bounds the later lookups, so a walk may pass
 * on a link of 0 or a stray number and get nothing back.
 */
#include "kin/family_links.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace talverine::kin {

namespace {

// The highest number a RIN or MRIN can have.
constexpr paf::RecordNumber kHighestNumber = 32767;

std::optional<std::pair<platform::ReadOnlyFile, paf::FileHeader>> openFile(const platform::Disk& disk,
                                                                           const std::string& path) {
    const paf::HeaderResult header = paf::readFileHeader(disk, path);
    if (header.status != paf::HeaderStatus::Ok) return std::nullopt;
    auto file = disk.openRead(path);
    if (!file) return std::nullopt;
    paf::FileHeader held = header.header;
    // Callers size their tables by this number, so it is held in range: 40000 becomes 32767, and
    // -5 becomes 0, which leaves no valid number.
    held.highestNumber = std::clamp(held.highestNumber, 0, kHighestNumber);
    return std::pair(std::move(*file), held);
}

}  // namespace

FamilyLinks::FamilyLinks(platform::ReadOnlyFile indiv, paf::FileHeader indivHeader, platform::ReadOnlyFile marr,
                         paf::FileHeader marrHeader)
    : indiv_(std::move(indiv)), indivHeader_(indivHeader), marr_(std::move(marr)), marrHeader_(marrHeader) {}

std::optional<FamilyLinks> FamilyLinks::open(const platform::Disk& disk, std::string_view dataDirectory) {
    // The file names are appended directly, so a non-empty folder must end with its separator.
    const std::string folder(dataDirectory);
    auto indiv = openFile(disk, folder + "INDIV2.DAT");
    auto marr = openFile(disk, folder + "MARR2.DAT");
    if (!indiv || !marr) return std::nullopt;
    return FamilyLinks(std::move(indiv->first), indiv->second, std::move(marr->first), marr->second);
}

std::optional<PersonLinks> FamilyLinks::person(paf::RecordNumber rin) const {
    // A link of 0 means none and stops here, before a read.
    if (rin < 1 || rin > indivHeader_.highestNumber) return std::nullopt;
    const paf::IndividualRecord record = paf::readIndividual(indiv_, rin);
    // Sex 'D' marks a deleted person.
    if (record.sex == 'D') return std::nullopt;
    return PersonLinks{record.sex, record.parentsMarriage, record.firstMarriage, record.nextSibling};
}

std::optional<MarriageLinks> FamilyLinks::marriage(paf::RecordNumber mrin) const {
    if (mrin < 1 || mrin > marrHeader_.highestNumber) return std::nullopt;
    const paf::MarriageRecord record = paf::readMarriage(marr_, mrin);
    // For a marriage the status carries the deletion mark.
    if (record.status == 'D') return std::nullopt;
    return MarriageLinks{record.husband, record.wife, record.firstChild, record.husbandNextMarriage,
                         record.wifeNextMarriage};
}

}  // namespace talverine::kin
