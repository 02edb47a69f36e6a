// A damaged PAF 2 database: every reader ends with a value, whatever
// INDIV2.DAT, MARR2.DAT and NAME2.DAT hold, and the name walk ends even
// when the tree loops.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "paf/records.hpp"
#include "platform/ascii.hpp"
#include "platform/disk.hpp"
#include "scratch_drive.hpp"

namespace {

namespace paf = talverine::paf;
namespace platform = talverine::platform;

// A damaged header can claim far more records than its file holds. The claim is cut to this
// number, so the walks over people and marriages stay short however large it is.
constexpr paf::RecordNumber kMostRecords = 2000;
// Each name number costs an open of NAME2.DAT; a few hundred reach every
// kind of damage a small file can hold.
constexpr std::size_t kMostNames = 300;

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

// Two little-endian lengths, then the three files one after the other;
// the last takes what is left.
std::vector<std::string_view> splitFiles(std::string_view input) {
    std::vector<std::string_view> files;
    std::size_t lengths[2] = {};
    // An input with fewer than two bytes left ends this loop early, and the lengths not read stay
    // 0. From 03 00 01 00 followed by ABCDE, the lengths are 3 and 1 and the files are ABC, D and
    // E.
    for (std::size_t& length : lengths) {
        if (input.size() < 2) break;
        length = static_cast<std::uint8_t>(input[0]) | static_cast<std::size_t>(static_cast<std::uint8_t>(input[1])) << 8;
        input.remove_prefix(2);
    }
    for (const std::size_t length : lengths) {
        // A length may promise more than is left: 500 asked with 10 left takes the 10, and the
        // files after it come out empty.
        const std::size_t taken = std::min(length, input.size());
        files.push_back(input.substr(0, taken));
        input.remove_prefix(taken);
    }
    files.push_back(input);
    // The pieces are views, not copies, and last only as long as the input's bytes.
    return files;
}

template <std::size_t N>
void addNames(std::set<paf::RecordNumber>& names, const std::array<paf::RecordNumber, N>& numbers) {
    names.insert(numbers.begin(), numbers.end());
}

// A file shorter than a header must be told as TooShort, a longer one as Ok or Damaged. Another
// answer, or an Ok with a negative highest number, stops the run.
void checkHeader(const platform::Disk& disk, std::string_view path, std::size_t fileSize) {
    const paf::HeaderResult header = paf::readFileHeader(disk, path);
    const bool whole = fileSize >= paf::kHeaderSize;
    const bool told = whole ? header.status == paf::HeaderStatus::Ok || header.status == paf::HeaderStatus::Damaged
                            : header.status == paf::HeaderStatus::TooShort;
    if (!told || (header.status == paf::HeaderStatus::Ok && header.header.highestNumber < 0)) std::abort();
}

paf::RecordNumber highest(const platform::Disk& disk, std::string_view path) {
    const paf::HeaderResult header = paf::readFileHeader(disk, path);
    // The status is not asked here, as checkHeader has judged it before. A negative number becomes
    // 0, and the loops that start at 1 then read nothing.
    return std::clamp(header.header.highestNumber, 0, kMostRecords);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made on the first input and kept. Later inputs write over the same three files, which is why
    // writeFile truncates: a shorter file must not keep the tail of the one before it.
    static const talverine::fuzz::ScratchDrive drive;
    const std::filesystem::path& folder = drive.folder.path();
    const platform::Disk& disk = drive.disk;

    const auto files = splitFiles(std::string_view(reinterpret_cast<const char*>(data), size));
    writeFile(folder / "INDIV2.DAT", files[0]);
    writeFile(folder / "MARR2.DAT", files[1]);
    writeFile(folder / "NAME2.DAT", files[2]);

    checkHeader(disk, "C:\\INDIV2.DAT", files[0].size());
    checkHeader(disk, "C:\\MARR2.DAT", files[1].size());
    checkHeader(disk, "C:\\NAME2.DAT", files[2].size());

    std::set<paf::RecordNumber> names;
    const auto indiv = disk.openRead("C:\\INDIV2.DAT");
    const auto marr = disk.openRead("C:\\MARR2.DAT");
    if (!indiv || !marr) std::abort();
    const paf::RecordNumber people = highest(disk, "C:\\INDIV2.DAT");
    for (paf::RecordNumber rin = 1; rin <= people; ++rin) {
        const paf::IndividualRecord r = paf::readIndividual(*indiv, rin);
        names.insert({r.surname, r.given1, r.given2, r.given3, r.title});
        addNames(names, r.birthPlace);
        addNames(names, r.christeningPlace);
        addNames(names, r.deathPlace);
        addNames(names, r.burialPlace);
        // Links from a damaged record can be zero, negative or past the end. The results are
        // dropped; these reads only have to come back.
        paf::readIndividual(*indiv, r.nextSibling);
        paf::readMarriage(*marr, r.parentsMarriage);
        paf::readMarriage(*marr, r.firstMarriage);
    }
    const paf::RecordNumber marriages = highest(disk, "C:\\MARR2.DAT");
    for (paf::RecordNumber mrin = 1; mrin <= marriages; ++mrin) {
        const paf::MarriageRecord r = paf::readMarriage(*marr, mrin);
        addNames(names, r.marriagePlace);
        paf::readIndividual(*indiv, r.husband);
        paf::readIndividual(*indiv, r.wife);
        paf::readIndividual(*indiv, r.firstChild);
    }

    std::vector<std::string> texts = {"", "SMITH", std::string(files[2].substr(0, 20))};
    std::size_t asked = 0;
    // The set drops repeated numbers and runs upward, so negative numbers and zero are asked first
    // and the limit cuts off the highest.
    for (const paf::RecordNumber number : names) {
        if (++asked > kMostNames) break;
        std::string text = paf::nameText(disk, "C:\\", number);
        if (text.size() > paf::kNameSize) std::abort();
        // The 1st, 17th, 33rd name and so on is kept as a text to search for, at most 19 of them.
        if (number > 0 && !text.empty() && asked % 16 == 1) texts.push_back(std::move(text));
    }
    for (const std::string& text : texts) {
        const paf::RecordNumber found = paf::findName(disk, "C:\\", text);
        // A result of 0 passes even for a text just read from the file, since a damaged tree can
        // hide a name that is there.
        if (found < 0) std::abort();
        // A name found is that text, save for case and trailing blanks.
        std::string wanted = platform::upperCased(text);
        while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
        if (found > 0 && platform::upperCased(paf::nameText(disk, "C:\\", found)) != wanted) std::abort();
    }
    return 0;
}
