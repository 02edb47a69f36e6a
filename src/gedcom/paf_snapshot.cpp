/*
 * Loads the individuals, marriages and names of a data directory into memory and works out which
 * records are live. readSnapshot opens both record files through Reader, reads the records, checks
 * for read failures, follows the chains of deleted records and loads the names last. The records
 * must be in memory before the chains are followed, since the links lie in the records themselves.
 * When a Reader step fails it leaves a sentence in Reader::problem, which readSnapshot returns in
 * place of a snapshot.
 */
#include "gedcom/paf_snapshot.hpp"

#include <algorithm>
#include <system_error>

#include "platform/cp437.hpp"
#include "host/host_disk.hpp"

namespace talverine::gedcom {

namespace {

namespace fs = std::filesystem;

// The most records a 16-bit record number can name.
constexpr paf::RecordNumber kHighestAddressable = 32767;

// The data directory is drive C: of a disk of its own, so that its files
// are found as the program finds them, whatever the case of their names.
std::string dosPath(std::string_view fileName) { return "C:\\" + std::string(fileName); }

class Reader {
public:
    explicit Reader(const fs::path& folder) : folder_(folder), disk_(drives(folder), folder) {}

    // Set by the step that fails, so it has meaning only after open, names or readWell has
    // reported failure.
    std::string problem;

    // The file, open and preloaded, with the highest number of its header
    // held to the records it holds; nothing when it cannot be used.
    std::optional<platform::ReadOnlyFile> open(std::string_view name, std::size_t recordSize,
                                               paf::FileHeader& header, std::size_t& missing) {
        const paf::HeaderResult result = paf::readFileHeader(disk_, dosPath(name));
        switch (result.status) {
            case paf::HeaderStatus::Ok: break;
            case paf::HeaderStatus::Missing:
                problem = "the data directory " + folder_.string() + " does not contain " + std::string(name);
                return std::nullopt;
            case paf::HeaderStatus::Unreadable: problem = shown(name) + " cannot be read"; return std::nullopt;
            case paf::HeaderStatus::TooShort:
            case paf::HeaderStatus::Damaged:
                problem = shown(name) + " is damaged: " + std::string(paf::headerDamage(result.status));
                return std::nullopt;
        }
        auto file = disk_.openRead(dosPath(name));
        if (!file) {
            problem = shown(name) + " cannot be read";
            return std::nullopt;
        }
        header = result.header;
        header.highestNumber = std::min(header.highestNumber, kHighestAddressable);
        // The header takes the place of record 0, hence one record more than the highest number.
        file->preload((static_cast<std::uint64_t>(header.highestNumber) + 1) * recordSize);
        // A last record cut short is read with zeros for what is gone.
        const auto held = static_cast<paf::RecordNumber>(
            std::min<std::uint64_t>((file->size() + recordSize - 1) / recordSize - 1, kHighestAddressable));
        // Worked out before the next line lowers the number: a header counting 10 over a file that
        // holds 7 gives 3 missing, and highestNumber becomes 7.
        missing = header.highestNumber > held ? static_cast<std::size_t>(header.highestNumber - held) : 0;
        header.highestNumber = std::min(header.highestNumber, held);
        return file;
    }

    bool names(PafSnapshot& snapshot) {
        constexpr std::string_view kName = "NAME2.DAT";
        // Looked for first, so that a missing file and one that will not open get different
        // messages.
        if (!disk_.resolveExisting(dosPath(kName))) {
            problem = "the data directory " + folder_.string() + " does not contain " + std::string(kName);
            return false;
        }
        const auto file = paf::NameFile::open(disk_, dosPath(""));
        if (!file) {
            problem = shown(kName) + " cannot be read";
            return false;
        }
        // At least one entry, so that names[0] exists as the empty text even when the file holds
        // no names.
        snapshot.names.resize(static_cast<std::size_t>(std::max(file->numbersHeld(), 1)));
        for (paf::RecordNumber n = 1; n < file->numbersHeld(); ++n)
            snapshot.names[static_cast<std::size_t>(n)] = platform::toUtf8(file->text(n));
        return readWell(*file, kName);
    }

    // The reads are not checked one by one; callers ask here after a run of them and give up the
    // whole snapshot on failure.
    bool readWell(const auto& file, std::string_view name) {
        if (!file.failed()) return true;
        problem = shown(name) + " cannot be read";
        return false;
    }

private:
    static platform::DriveMap drives(const fs::path& folder) {
        platform::DriveMap map;
        map.map('C', folder);
        return map;
    }

    std::string shown(std::string_view name) const {
        const auto host = disk_.resolveExisting(dosPath(name));
        return host ? host->string() : (folder_ / name).string();
    }

    fs::path folder_;
    platform::HostDisk disk_;
};

// Live records: neither on the header's chain of deleted records nor
// marked deleted. A chain that leads back into itself ends there.
template <class Next>
std::vector<bool> liveRecords(paf::RecordNumber highest, paf::RecordNumber firstDeleted, Next next,
                              std::size_t& loops) {
    std::vector<bool> live(static_cast<std::size_t>(highest) + 1, true);
    live[0] = false;
    // With highest 5 and links 3 to 5 to 0, records 1, 2 and 4 stay live. A number outside 1 to
    // highest ends the chain. Meeting a record already marked means the chain has come back on
    // itself, so the walk takes at most one step per record before it stops.
    for (paf::RecordNumber n = firstDeleted; n >= 1 && n <= highest; n = next(n)) {
        if (!live[static_cast<std::size_t>(n)]) {
            ++loops;
            break;
        }
        live[static_cast<std::size_t>(n)] = false;
    }
    return live;
}

}  // namespace

const std::string& PafSnapshot::text(paf::RecordNumber nameNumber) const {
    static const std::string kNone;
    // The empty text is static so that a reference to it can be returned. Any other reference
    // points into names and holds only while the snapshot keeps them.
    return nameNumber != 0 && holdsName(nameNumber) ? names[static_cast<std::size_t>(nameNumber)] : kNone;
}

SnapshotResult readSnapshot(const fs::path& folder) {
    std::error_code error;
    // The overload with an error code does not throw; the status it gives is judged below instead.
    const auto status = fs::status(folder, error);
    if (!fs::exists(status)) return {std::nullopt, "cannot find the data directory " + folder.string()};
    if (!fs::is_directory(status)) return {std::nullopt, folder.string() + " is not a folder"};

    Reader reader(folder);
    PafSnapshot s;
    paf::FileHeader indivHeader, marrHeader;
    const auto indiv = reader.open("INDIV2.DAT", paf::kIndividualSize, indivHeader, s.individualsMissing);
    if (!indiv) return {std::nullopt, reader.problem};
    const auto marr = reader.open("MARR2.DAT", paf::kMarriageSize, marrHeader, s.marriagesMissing);
    if (!marr) return {std::nullopt, reader.problem};

    s.highestRin = indivHeader.highestNumber;
    s.highestMrin = marrHeader.highestNumber;
    // One place more than the highest number, so that a RIN is its own index. The loop starts at 1
    // and leaves place 0 as constructed.
    s.people.resize(static_cast<std::size_t>(s.highestRin) + 1);
    for (paf::RecordNumber rin = 1; rin <= s.highestRin; ++rin)
        s.people[static_cast<std::size_t>(rin)] = paf::readIndividual(*indiv, rin);
    s.marriages.resize(static_cast<std::size_t>(s.highestMrin) + 1);
    for (paf::RecordNumber mrin = 1; mrin <= s.highestMrin; ++mrin)
        s.marriages[static_cast<std::size_t>(mrin)] = paf::readMarriage(*marr, mrin);
    // Checked before the chains are followed, so that no link is taken from a record that could
    // not be read.
    if (!reader.readWell(*indiv, "INDIV2.DAT") || !reader.readWell(*marr, "MARR2.DAT"))
        return {std::nullopt, reader.problem};

    // In a deleted individual the surname field is followed as the number of the next deleted
    // record; in a marriage, below, the husband field serves the same way.
    s.liveRin = liveRecords(
        s.highestRin, indivHeader.firstDeleted,
        [&](paf::RecordNumber rin) { return s.people[static_cast<std::size_t>(rin)].surname; }, s.deletedChainsLooping);
    // The 'D' marks are applied after the chain walk. Were they set before it, a marked record on
    // the chain would be taken for a loop and the walk would stop early.
    for (paf::RecordNumber rin = 1; rin <= s.highestRin; ++rin)
        if (s.people[static_cast<std::size_t>(rin)].sex == 'D') s.liveRin[static_cast<std::size_t>(rin)] = false;
    s.liveMrin = liveRecords(
        s.highestMrin, marrHeader.firstDeleted,
        [&](paf::RecordNumber mrin) { return s.marriages[static_cast<std::size_t>(mrin)].husband; },
        s.deletedChainsLooping);
    for (paf::RecordNumber mrin = 1; mrin <= s.highestMrin; ++mrin)
        if (s.marriages[static_cast<std::size_t>(mrin)].status == 'D') s.liveMrin[static_cast<std::size_t>(mrin)] = false;

    if (!reader.names(s)) return {std::nullopt, reader.problem};
    return {std::move(s), {}};
}

}  // namespace talverine::gedcom
