/*
 * Turns the text that names a person into a record number, walks the family links from that person
 * to collect the kin, and later cuts the sorted events down to theirs. findKinOf takes a whole
 * number as a RIN and sends other text through the same lookup that personNamed uses. The kin it
 * returns are then handed to keepKin, which tests each event record against them. Problems come
 * back as text in the result and not as exceptions thrown here.
 */
#include "batch/kin_scope.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "batch/upcoming.hpp"
#include "run/event_record.hpp"
#include "paf/person_table.hpp"
#include "paf/records.hpp"
#include "platform/ascii.hpp"

namespace talverine::batch {

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    // The length test has to come first, since std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return platform::upperCased(x) == platform::upperCased(y);
           });
}

// Trailing zero bytes go as well as blanks, because the ID number arrives as a whole fixed-size
// field with its padding.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return text;
}

std::optional<paf::RecordNumber> asNumber(std::string_view text) {
    paf::RecordNumber number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be used up: "12" is a number, while "12a", an empty text or a value too
    // large for a RecordNumber is not.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// Why a RIN names no one: beyond the file, or a deleted record.
std::string rinProblem(const kin::FamilyLinks& links, paf::RecordNumber rin) {
    // Call this only for a RIN the links gave no person for; one within range is then reported as
    // deleted.
    if (rin < 1 || rin > links.highestPerson())
        return "RIN " + std::to_string(rin) + " is not in the database (its highest RIN is " +
               std::to_string(links.highestPerson()) + ")";
    return "RIN " + std::to_string(rin) + " is a deleted record of the database";
}

// The RIN of the person a text that is no number names, or 0.
paf::RecordNumber rinNamed(const platform::Disk& disk, const std::string& dataDirectory,
                           const kin::FamilyLinks& links, std::string_view name) {
    std::string_view xref = name;
    // "@I12@" is looked up as "I12"; the ID number search below still compares the name as given.
    if (xref.size() > 2 && xref.front() == '@' && xref.back() == '@') xref = xref.substr(1, xref.size() - 2);
    if (const auto table = paf::readPersonTable(disk, dataDirectory)) {
        // Row i belongs to RIN i + 1, and a match here wins over any ID number.
        for (std::size_t i = 0; i < table->people.size(); ++i)
            if (sameLetters(table->people[i].xref, xref)) return static_cast<paf::RecordNumber>(i + 1);
    }
    // The file name is joined on directly, so a non-empty dataDirectory must end with its
    // separator.
    auto indiv = disk.openRead(dataDirectory + "INDIV2.DAT");
    if (!indiv) return 0;
    // The count is widened before the arithmetic, so a large database cannot overflow it.
    indiv->preload((static_cast<std::uint64_t>(links.highestPerson()) + 1) * paf::kIndividualSize);
    for (paf::RecordNumber rin = 1; rin <= links.highestPerson(); ++rin) {
        const paf::IndividualRecord record = paf::readIndividual(*indiv, rin);
        if (record.sex == 'D') continue;
        // When several people share an ID number, the lowest RIN is taken.
        if (sameLetters(trimmed({record.idNumber.data(), record.idNumber.size()}), name)) return rin;
    }
    return 0;
}

}  // namespace

paf::RecordNumber personNamed(const platform::Disk& disk, const std::string& dataDirectory, std::string_view name) {
    const auto links = kin::FamilyLinks::open(disk, dataDirectory);
    // Links that cannot be opened also give 0, the same as no match.
    return links ? rinNamed(disk, dataDirectory, *links, name) : 0;
}

KinOfPerson findKinOf(const platform::Disk& disk, const std::string& dataDirectory, std::string_view person,
                      const kin::KinOptions& options) {
    const auto links = kin::FamilyLinks::open(disk, dataDirectory);
    if (!links) return {std::nullopt, "the family links of the database cannot be read"};
    paf::RecordNumber rin = 0;
    if (const auto number = asNumber(person)) {
        // A number is not tried as an ID number afterwards, so an ID made up of digits has to be
        // given as its RIN.
        if (!links->person(*number)) return {std::nullopt, rinProblem(*links, *number)};
        rin = *number;
    } else {
        rin = rinNamed(disk, dataDirectory, *links, person);
        if (rin == 0)
            return {std::nullopt, "no one in the database has the ID number or cross-reference \"" +
                                      std::string(person) + "\""};
    }
    KinOfPerson found{kin::findKin(*links, rin, options), {}};
    // A read error can show up only during the walk, so this is asked after findKin; kin gathered
    // up to a failure are dropped. Damaged links, by contrast, keep the kin found and add a
    // notice.
    if (links->failed()) return {std::nullopt, "the family links of the database cannot be read"};
    if (!found.kin->damage().empty())
        found.notice = "the family links are damaged: " + found.kin->damage() + "; the walk was cut there";
    return found;
}

run::SortedEvents keepKin(run::Run& run, const run::SortedEvents& events, const kin::Kin& kin) {
    const bool birthdays = run.context.EventKind == run::kBirthdays;
    return keepChosenEvents(run, events, [&](std::span<const std::byte> records) {
        std::vector<std::size_t> kept;
        const std::size_t count = records.size() / run::kEventRecordSize;
        for (std::size_t at = 0; at < count; ++at) {
            const run::EventRecord event =
                run::decodeEvent(records.subspan(at * run::kEventRecordSize).first<run::kEventRecordSize>());
            const bool related = birthdays ? kin.of(event.number) != nullptr
                                           : kin.ofCouple(event.husband(), event.wife()) != nullptr;
            // Positions are pushed in ascending order, which keeps the events sorted.
            if (related) kept.push_back(at);
        }
        return kept;
    });
}

}  // namespace talverine::batch
