/*
 * Maps form field numbers to the members of an individual record for matchIndividual: the names
 * one by one, the places by their distance from the event's date field. The numbers must agree
 * with the order of kSearchFields.
 */
#include "search/search_fields.hpp"

namespace talverine::search {

namespace {

// Each event has its date field followed by its four place fields.
constexpr int kBirthDate = 7;
constexpr int kChristeningDate = 12;
constexpr int kDeathDate = 17;
constexpr int kBurialDate = 22;

}  // namespace

paf::RecordNumber nameNumberFor(const paf::IndividualRecord& record, int number) {
    switch (number) {
        case 1: return record.surname;
        case 2: return record.given1;
        case 4: return record.given2;
        case 5: return record.given3;
        case 6: return record.title;
        default: break;
    }
    // Place index from 0: field 9 gives 9 - 7 - 1 = 1, the second birth place. The ranges below
    // leave out the date fields, so the difference is never negative before the cast.
    const auto level = [number](int dateField) { return static_cast<std::size_t>(number - dateField - 1); };
    if (number > kBirthDate && number < kChristeningDate) return record.birthPlace[level(kBirthDate)];
    if (number > kChristeningDate && number < kDeathDate) return record.christeningPlace[level(kChristeningDate)];
    if (number > kDeathDate && number < kBurialDate) return record.deathPlace[level(kDeathDate)];
    if (number > kBurialDate && number <= kFieldCount) return record.burialPlace[level(kBurialDate)];
    // The sex field and the date fields end here.
    return 0;
}

paf::PafDate dateFor(const paf::IndividualRecord& record, int number) {
    switch (number) {
        case kBirthDate: return record.birthDate;
        case kChristeningDate: return record.christeningDate;
        case kDeathDate: return record.deathDate;
        case kBurialDate: return record.burialDate;
        default: return {};
    }
}

}  // namespace talverine::search
