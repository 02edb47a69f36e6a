#include "search/matching.hpp"

#include <cstdint>

#include "platform/ascii.hpp"
#include "ui/furniture.hpp"

namespace talverine::search {

namespace {

constexpr std::string_view kDigits = "0123456789";

// The number of the digits that begin `text`; a long run of digits stops
// growing once it is past every limit a date has.
int leadingNumber(std::string_view text) {
    constexpr int kCeiling = 100000;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > kCeiling) return kCeiling;
    }
    return value;
}

struct MonthWord {
    std::string_view word;
    int code;
};

// Tested in this order; the first found anywhere in the text decides.
constexpr MonthWord kMonthWords[] = {
    {"JAN", 1},  {"FEB", 2},  {"MAR", 3},  {"APR", 4},     {"MAY", 5},      {"JUN", 6},  {"JUL", 7},
    {"AUG", 8},  {"SEP", 9},  {"OCT", 10}, {"NOV", 11},    {"DEC", 12},     {"SEENOTE", paf::kSeeNoteMonth},
    {"SEE NOTE", paf::kSeeNoteMonth},
};

int monthOf(std::string_view text) {
    for (const MonthWord& month : kMonthWords) {
        if (text.find(month.word) != std::string_view::npos) return month.code;
    }
    return 0;
}

paf::DateModifier modifierIn(std::string_view text) {
    if (text.find("BEF") != std::string_view::npos) return paf::DateModifier::Before;
    if (text.find("ABT") != std::string_view::npos) return paf::DateModifier::About;
    if (text.find("AFT") != std::string_view::npos) return paf::DateModifier::After;
    return paf::DateModifier::Plain;
}

}  // namespace

paf::PafDate parseDate(std::string_view typed) {
    const std::string upper = platform::upperCased(typed);
    const std::string_view text = upper;

    // A number counts as the day only when a blank ends it; the year is
    // looked for after that blank, or from the start when there was none.
    int day = 0;
    std::size_t yearFrom = 0;
    if (const auto first = text.find_first_of(kDigits); first != std::string_view::npos) {
        if (const auto blank = text.find(' ', first); blank != std::string_view::npos) {
            day = leadingNumber(text.substr(first));
            yearFrom = blank + 1;
        }
    }

    // Digits up to a blank or a "/": a double-dated 1750/51 gives 1750.
    int year = 0;
    if (const auto first = text.find_first_of(kDigits, yearFrom); first != std::string_view::npos) {
        year = leadingNumber(text.substr(first));
    }

    return paf::packDate(year, monthOf(text), day, modifierIn(text));
}

bool matchIndividual(const paf::IndividualRecord& record, const SearchCriteria& criteria) {
    if (!criteria.sex.empty() && criteria.sex.front() != record.sex) return false;
    for (int number = 1; number <= kFieldCount; ++number) {
        const auto at = static_cast<std::size_t>(number - 1);
        switch (searchField(number).kind) {
            case FieldKind::Name: {
                const paf::RecordNumber wanted = criteria.nameNumbers[at];
                if (wanted != 0 && wanted != nameNumberFor(record, number)) return false;
                break;
            }
            case FieldKind::Date: {
                const paf::PafDate& wanted = criteria.dates[at];
                if (wanted != paf::PafDate{} && wanted != dateFor(record, number)) return false;
                break;
            }
            case FieldKind::Sex: break;
        }
    }
    return true;
}

void reportNameNotFound(platform::Platform& platform) {
    platform.screen.writeAt(23, 1, "Name not found in NAME2.DAT.  Hit <Enter>");
    ui::getKey(platform);
    platform.screen.writeAt(23, 1, std::string(60, ' '));
}

}  // namespace talverine::search
