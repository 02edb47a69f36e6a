#pragma once
// A PAF 2 database written out as GEDCOM 5.5.1 or 7.0 in UTF-8, for the
// genealogy programs of today, which all start from GEDCOM. The PAF files
// are only read.
//
// One INDI a live individual (@I<RIN>@) and one FAM a live marriage
// (@F<MRIN>@); deleted records are left out. A person's NAME has GIVN (the
// given names), SURN and the title as NPFX, or as NSFX when it is one that
// follows a name (Jr., III, Esq.); then SEX, BIRT, CHR, DEAT and BURI
// with their dates (gedcom/stored_dates.hpp) and places, FAMC, FAMS in the
// order of the marriage chain, and REFN, the ID number. A family has
// HUSB, WIFE, CHIL in the order of the siblings, MARR and DIV. A place is
// its levels up to the last one named, the smallest first, each kept in its
// place: empty levels before it stay as empty jurisdictions. Links follow
// gedcom/family_links.hpp.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "gedcom/family_links.hpp"
#include "gedcom/stored_dates.hpp"

namespace talverine::gedcom {

struct ExportOptions {
    GedcomVersion version = GedcomVersion::V551;
};

struct ExportStats {
    std::size_t individuals = 0;  // written
    std::size_t families = 0;
    std::size_t deletedIndividuals = 0;  // left out as deleted
    std::size_t deletedFamilies = 0;
    std::size_t individualsMissing = 0;  // counted by a header beyond the end of its file
    std::size_t marriagesMissing = 0;
    std::size_t deletedChainsLooping = 0;
    std::size_t nameNumbersMissing = 0;  // names and places left empty
    LinkProblems links;
};

struct ExportResult {
    bool ok = false;
    std::string error;  // a plain sentence when !ok; nothing was written then
    ExportStats stats;
};

// The GEDCOM text of the database in the folder, appended to `gedcom`.
ExportResult exportGedcom(const std::filesystem::path& dataFolder, const ExportOptions& options, std::string& gedcom);

// The same written to a file, whole or not at all: under a temporary name
// beside it, then renamed over it. Refuses to write over a file of the
// database.
ExportResult exportFile(const std::filesystem::path& dataFolder, const std::filesystem::path& output,
                        const ExportOptions& options = {});

// The report of a successful export, one fact a line.
std::string exportSummaryText(const ExportResult& result);

// "GEDCOM 5.5.1" or "GEDCOM 7.0".
std::string_view versionName(GedcomVersion version);

}  // namespace talverine::gedcom
