#include "gather/qualify.hpp"

#include "paf/date.hpp"
#include "run/event_record.hpp"

namespace talverine::gather {

namespace {

// Someone born this many years before the current year, or a couple married
// this many years before it, no longer counts as living.
constexpr std::int16_t kIndividualHorizon = 106;
constexpr std::int16_t kCoupleHorizon = 85;

// A date places an event in the calendar when it has a month and a day; its
// year must lie within the run's limits, both of them inclusive.
bool admitted(const paf::DateParts& date, const run::RunContext& context) {
    return date.month != 0 && date.day != 0 && date.year <= context.OnlyBefore && date.year >= context.OnlyAfter;
}

bool withinHorizon(const run::RunContext& context, std::int16_t year, std::int16_t horizon) {
    return static_cast<std::int16_t>(context.CurrentYear - year) < horizon;
}

// Any part of a death or burial date, even a year alone or "SEE NOTE" with a
// year, shows that the person has died.
bool hasDied(const paf::DeathDates& dates) {
    return paf::decodeDate(dates.death) != paf::DateParts{} || paf::decodeDate(dates.burial) != paf::DateParts{};
}

bool hasDied(const paf::IndividualEvent& person) { return hasDied(paf::DeathDates{person.deathDate, person.burialDate}); }

// A spouse who is not recorded (no RIN, or one outside the file) leaves the
// question to the other spouse.
bool spouseMayLive(const run::RunContext& context, paf::RecordNumber rin) {
    return !isLink(rin, context.IndivHeader) || !hasDied(paf::readIndividualEvent(*context.IndivFile, rin));
}

// The later stages read the spouses of an event by their RINs; one that
// names no individual of the file is carried as not recorded.
paf::RecordNumber recordedSpouse(const run::RunContext& context, paf::RecordNumber rin) {
    return isLink(rin, context.IndivHeader) ? rin : 0;
}

void append(Gathering& gathering, const run::EventRecord& record) {
    gathering.events.write(run::encodeEvent(record));
}

run::EventRecord personEvent(paf::RecordNumber rin, const paf::IndividualEvent& person,
                             const paf::DateParts& date) {
    run::EventRecord record;
    record.eventKey = paf::eventKey(date);
    record.number = rin;
    record.given1 = person.given1;
    record.given2 = person.given2;
    record.given3 = person.given3;
    record.surname = person.surname;
    record.title = person.title;
    record.sexOrMarriedSurname = person.sex == 'M' ? 0 : 1;
    record.idNumber = person.idNumber;
    return record;
}

}  // namespace

bool countsAsLiving(const run::RunContext& context, const paf::IndividualEvent& person) {
    return countsAsLiving(context, paf::decodeDate(person.birthDate).year, {person.deathDate, person.burialDate});
}

bool countsAsLiving(const run::RunContext& context, std::int16_t birthYear, const paf::DeathDates& dates) {
    return withinHorizon(context, birthYear, kIndividualHorizon) && !hasDied(dates);
}

void qualifyIndividual(Gathering& gathering, paf::RecordNumber rin) {
    const run::RunContext& context = gathering.run.context;
    const paf::IndividualEvent person = paf::readIndividualEvent(*context.IndivFile, rin);
    // The day of death is everyone's who has one: the living test is not
    // for it.
    if (gathering.run.deathDates) {
        const paf::DateParts death = paf::decodeDate(person.deathDate);
        if (!admitted(death, context)) return;
        ++gathering.eventCount;
        append(gathering, personEvent(rin, person, death));
        return;
    }
    const paf::DateParts birth = paf::decodeDate(person.birthDate);
    if (!admitted(birth, context)) return;
    if (context.LivingOnly && !countsAsLiving(context, person)) return;
    ++gathering.eventCount;
    append(gathering, personEvent(rin, person, birth));
}

bool coupleCountsAsLiving(const run::RunContext& context, const paf::MarriageRecord& marriage) {
    return withinHorizon(context, paf::decodeDate(marriage.marriageDate).year, kCoupleHorizon) &&
           spouseMayLive(context, marriage.husband) && spouseMayLive(context, marriage.wife);
}

void qualifyMarriage(Gathering& gathering, paf::RecordNumber mrin) {
    const run::RunContext& context = gathering.run.context;
    const paf::MarriageRecord marriage = paf::readMarriage(*context.MarrFile, mrin);
    const paf::DateParts married = paf::decodeDate(marriage.marriageDate);
    if (!admitted(married, context)) return;
    if (context.LivingOnly && !coupleCountsAsLiving(context, marriage)) return;

    const std::int32_t k = ++gathering.eventCount;
    run::EventRecord record;
    record.eventKey = paf::eventKey(married);
    record.number = mrin;
    record.given1 = recordedSpouse(context, marriage.husband);
    record.given2 = recordedSpouse(context, marriage.wife);
    record.given3 = marriage.status == 'Y' ? 1 : 0;
    record.title = k;
    record.idNumber.fill(' ');
    append(gathering, record);
}

}  // namespace talverine::gather
