#pragma once
// GEDCOM 5.5 and 5.5.1 files converted into a PAF 2 database.
//
// Names "Given names /Surname/ suffix": the given names are split at blanks;
// the first two are given names 1 and 2, and any further ones are kept
// together in given name 3. The text after the surname is the title, else
// NSFX, NPFX or the individual's TITL. Places are split at commas into PAF's
// four levels; a place of more levels keeps its last four (the broadest),
// and the levels left out are counted. REFN is the ID number.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "pafwrite/database.hpp"
#include "pafwrite/writer.hpp"

namespace talverine::gedcom {

// What the conversion had to change or leave out.
struct ConversionStats {
    std::size_t individuals = 0;
    std::size_t families = 0;
    std::size_t linesSkipped = 0;            // lines that are not GEDCOM lines
    std::size_t pointersDropped = 0;         // links to records that are not there, or that disagree
    std::size_t datesNotUnderstood = 0;
    std::size_t datesBeforeChrist = 0;
    std::size_t textsCut = 0;                // names and places over 16 characters
    std::size_t idNumbersCut = 0;            // over 10 characters
    std::size_t placeLevelsDropped = 0;      // beyond the four PAF keeps
    std::size_t charactersTransliterated = 0;
    std::size_t charactersDropped = 0;
};

struct ConversionOptions {
    // A PAF 2 file numbers its records with 2-byte numbers.
    std::size_t maxRecords = 32767;
};

struct ConversionResult {
    bool ok = false;
    std::string error;  // a plain sentence when !ok
    pafwrite::Database database;
    ConversionStats stats;
    std::string charset;  // the character set the file was read in
};

// Converts the bytes of a whole GEDCOM file.
ConversionResult convertGedcom(std::string_view gedcomBytes, const ConversionOptions& options = {});

struct FileConversionResult {
    bool ok = false;
    std::string error;  // a plain sentence when !ok; nothing was written then
    ConversionStats stats;
    pafwrite::WriteSummary written;
    std::string charset;
};

// Reads a GEDCOM file and writes INDIV2.DAT, MARR2.DAT and NAME2.DAT into
// the output folder, which is created when missing. Files there are
// replaced only when the whole database has been written.
FileConversionResult convertFile(const std::filesystem::path& input, const std::filesystem::path& outputFolder,
                                 const ConversionOptions& options = {});

// The report of a successful conversion, one fact a line.
std::string summaryText(const FileConversionResult& result);

}  // namespace talverine::gedcom
