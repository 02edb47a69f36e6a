// Any bytes as a GEDCOM file: the conversion ends with a database or a plain
// error, and a converted database is written so that every link read back
// leads to a record that links back, and no chain loops.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gedcom/converter.hpp"
#include "paf/records.hpp"
#include "pafwrite/writer.hpp"
#include "platform/disk.hpp"
#include "scratch_drive.hpp"

namespace {

namespace paf = talverine::paf;
namespace platform = talverine::platform;

void require(bool condition) {
    if (!condition) std::abort();
}

// Every name a record gives is in NAME2.DAT, and the walk of the name tree
// finds it by its text.
void checkName(const platform::Disk& disk, paf::RecordNumber names, paf::RecordNumber number) {
    if (number == 0) return;
    require(number > 0 && number <= names);
    require(paf::findName(disk, "C:\\OUT\\", paf::nameText(disk, "C:\\OUT\\", number)) == number);
}

void checkLinks(const platform::Disk& disk) {
    const auto indiv = disk.openRead("C:\\OUT\\INDIV2.DAT");
    const auto marr = disk.openRead("C:\\OUT\\MARR2.DAT");
    require(indiv && marr);
    const paf::RecordNumber people = paf::readFileHeader(disk, "C:\\OUT\\INDIV2.DAT").header.highestNumber;
    const paf::RecordNumber families = paf::readFileHeader(disk, "C:\\OUT\\MARR2.DAT").header.highestNumber;
    const paf::RecordNumber names = paf::readFileHeader(disk, "C:\\OUT\\NAME2.DAT").header.highestNumber;
    for (paf::RecordNumber rin = 1; rin <= people; ++rin) {
        const paf::IndividualRecord person = paf::readIndividual(*indiv, rin);
        // Each name costs two opens of NAME2.DAT: the first few people show
        // how the tree was laid out.
        if (rin <= 20) {
            for (const paf::RecordNumber n : {person.surname, person.given1, person.given2, person.given3, person.title})
                checkName(disk, names, n);
            for (const paf::RecordNumber n : person.birthPlace) checkName(disk, names, n);
        }
        paf::RecordNumber mrin = person.firstMarriage;
        for (paf::RecordNumber steps = 0; mrin != 0; ++steps) {
            require(steps < families && mrin > 0 && mrin <= families);
            const paf::MarriageRecord m = paf::readMarriage(*marr, mrin);
            require(m.husband == rin || m.wife == rin);
            mrin = m.husband == rin ? m.husbandNextMarriage : m.wifeNextMarriage;
        }
    }
    for (paf::RecordNumber mrin = 1; mrin <= families; ++mrin) {
        paf::RecordNumber child = paf::readMarriage(*marr, mrin).firstChild;
        for (paf::RecordNumber steps = 0; child != 0; ++steps) {
            require(steps < people && child > 0 && child <= people);
            const paf::IndividualRecord r = paf::readIndividual(*indiv, child);
            require(r.parentsMarriage == mrin);
            child = r.nextSibling;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const talverine::fuzz::ScratchDrive drive;
    const std::filesystem::path& folder = drive.folder.path();
    const platform::Disk& disk = drive.disk;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A small record limit reaches the refusal of a database too large
    // without inputs of thousands of lines.
    talverine::gedcom::ConversionOptions options;
    if (size > 1 && (data[1] & 0x80)) options.maxRecords = 3;
    options.julianToGregorian = size > 1 && (data[1] & 0x01);
    options.dayFirst = size > 1 && (data[1] & 0x02);
    const auto result = talverine::gedcom::convertGedcom(bytes, options);
    if (!result.ok) {
        require(!result.error.empty());
        return 0;
    }
    require(!result.charset.empty());
    talverine::gedcom::FileConversionResult converted;
    converted.ok = true;
    converted.stats = result.stats;
    converted.charsetNote = result.charsetNote;
    require(!talverine::gedcom::summaryText(converted).empty());
    require(result.database.people.size() <= options.maxRecords);
    require(result.database.families.size() <= options.maxRecords);
    // Writing costs file operations, so only every other input writes.
    if (size > 0 && (data[0] & 1)) {
        // A converted database is one the writer accepts: its links lie
        // inside it and a small input cannot hold 32768 texts.
        require(talverine::pafwrite::writeDatabase(result.database, folder / "OUT").ok);
        checkLinks(disk);
    }
    return 0;
}
