#pragma once
// GEDCOM 5.5, 5.5.1 and 7.0 files converted into a PAF 2 database. The file
// is read as a stream, one record at a time, so that the notes, sources and
// media that make up most of many files are never held.
//
// Names "Given names /Surname/ suffix": GIVN, SURN with its particle SPFX,
// NPFX and NSFX, where present, decide the parts (see gedcom/names.hpp).
// The first two given names are given names 1 and 2, and any further ones
// are kept together in given name 3. The suffix is the title, else NPFX or
// the individual's TITL; a prefix is never a given name.
//
// Places are split at commas into PAF's four levels. A place of more levels
// loses its empty ones; when more than four remain it keeps the first (the
// most local) and the last three (the broadest).
//
// Of several events of one kind (BIRT, CHR or BAPM, DEAT, BURI, MARR) the
// first whose date can be read is kept, else the first, its date and place
// together; of several DIV the first. A death without a readable date
// keeps the year its text or the burial names, as a "SEE NOTE" date, so
// that the person does not count as living. REFN is the ID number.
//
// Records numbered @I1@, @I2@ ... and @F1@ ... keep their numbers as RINs
// and MRINs (see gedcom/record_numbers.hpp).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/lines.hpp"
#include "pafwrite/database.hpp"
#include "pafwrite/writer.hpp"

namespace talverine::gedcom {

// What the conversion had to change or leave out.
struct ConversionStats {
    std::size_t individuals = 0;
    std::size_t families = 0;
    std::size_t linesSkipped = 0;            // lines that are not GEDCOM lines
    std::size_t recordsUnreadable = 0;       // level-0 lines that are not GEDCOM lines
    std::size_t linesOfUnreadableRecords = 0;  // the lines below them, skipped with them
    std::size_t linesCut = 0;                // lines far longer than GEDCOM allows
    std::size_t pointersDropped = 0;         // links to records that are not there, or that disagree
    std::size_t datesNotUnderstood = 0;
    std::size_t datesBeforeChrist = 0;
    std::size_t textsCut = 0;                // names and places over 16 characters
    std::size_t idNumbersCut = 0;            // over 10 characters
    std::size_t placeLevelsDropped = 0;      // beyond the four PAF keeps
    std::size_t placesShortened = 0;         // places that lost levels
    std::size_t charactersTransliterated = 0;
    std::size_t charactersDropped = 0;
    std::size_t textsTransliterated = 0;     // from another script into Latin letters
    std::size_t calendarsConverted = 0;      // dates of other calendars made Gregorian
    std::size_t eventsLeftOut = 0;           // a second BIRT, MARR ... of one record
    std::size_t duplicateIds = 0;            // records whose ID an earlier record has
    std::size_t deathsGivenYear = 0;         // stored as "SEE NOTE" with a year
    std::size_t deathsBeforeFileYear = 0;    // known to have died, no year anywhere: "before" the file's year
    int fileYear = 0;                        // of the file's HEAD DATE, else of the conversion

    // The first few of each, for the summary.
    struct Examples {
        std::vector<std::string> transliterated, replaced, placesShortened, datesNotUnderstood, eventsLeftOut, duplicateIds,
            deathsBeforeFileYear;
    } examples;
};

struct ConversionOptions {
    // A PAF 2 file numbers its records with 2-byte numbers.
    std::size_t maxRecords = 32767;
    bool julianToGregorian = true;   // else Julian dates are kept as written
    // The year a death known without a date is before, when the file's
    // header gives no date; 0: this year.
    int conversionYear = 0;
    // PEOPLE.TBL beside the PAF files: the file's identities, names and
    // date qualifiers that the records cannot hold.
    bool personTable = false;
    // An individual without REFN takes its cross-reference (without the @
    // signs) as its ID number, so that the ID the user's own program shows
    // is the one listed.
    bool idNumbersFromXrefs = false;
    bool dayFirst = false;           // 01/02/1900 is 1 February
    // Called now and then while the file is read, with the bytes read and
    // the file's size, for a progress display.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

struct ConversionResult {
    bool ok = false;
    std::string error;  // a plain sentence when !ok
    pafwrite::Database database;
    ConversionStats stats;
    std::string charset;      // the character set the file was read in
    std::string charsetNote;  // a sentence when the file named a character set this reader does not know
};

// Converts the bytes of a whole GEDCOM file.
ConversionResult convertGedcom(std::string_view gedcomBytes, const ConversionOptions& options = {});

struct FileConversionResult {
    bool ok = false;
    std::string error;  // a plain sentence when !ok; nothing was written then
    ConversionStats stats;
    pafwrite::WriteSummary written;
    std::string charset;
    std::string charsetNote;
};

// Reads a GEDCOM file and writes INDIV2.DAT, MARR2.DAT and NAME2.DAT into
// the output folder, which is created when missing. Files there are
// replaced only when the whole database has been written.
FileConversionResult convertFile(const std::filesystem::path& input, const std::filesystem::path& outputFolder,
                                 const ConversionOptions& options = {});

// The same for bytes read from `input`, `size` of them as far as is known
// (for the progress); `shown` names them in an error.
FileConversionResult convertStream(ByteSource& input, std::size_t size, std::string_view shown,
                                   const std::filesystem::path& outputFolder, const ConversionOptions& options = {});

// The report of a successful conversion, one fact a line.
std::string summaryText(const FileConversionResult& result);

}  // namespace talverine::gedcom
