/*
 * Moves people and families to the slots their cross-references name, so that the record numbered
 * n ends up at index n - 1. The numbers of both tables are read and checked first; only when both
 * sets hold are the links between records rewritten to the new indexes and the tables rebuilt to
 * match. If either check fails, the database is left untouched.
 */
#include "gedcom/record_numbers.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace talverine::gedcom {

namespace {

constexpr std::size_t kHighestNumber = 32767;

// The number of a cross-reference such as I12, or nothing.
std::optional<std::size_t> numberIn(std::string_view xref, char letter) {
    // One letter and at most five digits keep the value within 99999, so it cannot overflow before
    // the limit is tested. Refusing a leading 0 also gives each number a single spelling, so two
    // different keys cannot yield the same one.
    if (xref.size() < 2 || xref.size() > 6 || xref[0] != letter || xref[1] == '0') return std::nullopt;
    std::size_t number = 0;
    for (const char c : xref.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    if (number > kHighestNumber) return std::nullopt;
    return number;
}

// The number of each record by its index; nothing unless every record has
// one of its own.
std::optional<std::vector<std::size_t>> numbersOf(const std::unordered_map<std::string, std::size_t>& index,
                                                  std::size_t records, char letter) {
    if (index.size() != records) return std::nullopt;
    std::vector<std::size_t> numbers(records);
    for (const auto& [xref, at] : index) {
        const auto number = numberIn(xref, letter);
        if (!number) return std::nullopt;
        numbers[at] = *number;
    }
    return numbers;
}

template <class Record>
std::vector<Record> placed(std::vector<Record>& records, const std::vector<std::size_t>& numbers) {
    const std::size_t highest = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
    std::vector<Record> out(highest);
    for (Record& gap : out) gap.deleted = true;
    // I3 and I1 make three slots: the records land at 2 and 0, and slot 1 stays deleted.
    for (std::size_t i = 0; i < records.size(); ++i) out[numbers[i] - 1] = std::move(records[i]);
    return out;
}

}  // namespace

void keepRecordNumbers(pafwrite::Database& database, const std::unordered_map<std::string, std::size_t>& people,
                       const std::unordered_map<std::string, std::size_t>& families) {
    const auto rins = numbersOf(people, database.people.size(), 'I');
    const auto mrins = numbersOf(families, database.families.size(), 'F');
    if (!rins || !mrins) return;
    // Number 7 becomes index 6; kNoPerson marks an absent person and must not be used to index the
    // numbers.
    const auto personAt = [&](std::size_t index) { return index == pafwrite::kNoPerson ? index : (*rins)[index] - 1; };
    for (pafwrite::Family& family : database.families) {
        family.husband = personAt(family.husband);
        family.wife = personAt(family.wife);
        for (std::size_t& child : family.children) child = personAt(child);
    }
    for (pafwrite::Person& person : database.people) {
        for (std::size_t& family : person.spouseIn) family = (*mrins)[family] - 1;
    }
    database.people = placed(database.people, *rins);
    database.families = placed(database.families, *mrins);
}

}  // namespace talverine::gedcom
