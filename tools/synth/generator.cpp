/*
 * Makes a synthetic database by simulating families forward in time from a few founders. Builder
 * takes people from a queue in order of birth; those who marry bring in spouses and children, and
 * the children join the queue until the record count is filled. Life and Union keep the true days
 * beside the stored records, at the same index, and the vaguer stored dates are drawn from them at
 * the end. The draws come from one random generator, so adding, removing or reordering a draw
 * changes the database that a seed gives.
 */
#include "synth/generator.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "synth/name_tables.hpp"
#include "synth/random.hpp"

namespace talverine::synth {
namespace {

using pafwrite::Database;
using pafwrite::Family;
using pafwrite::kNoPerson;
using pafwrite::Person;
using paf::DateModifier;
using paf::packDate;

constexpr std::size_t kNone = kNoPerson;
// Spans leave out leap days: 40 of these years fall about 10 days short of 40 calendar years.
constexpr int kYear = 365;

// Civil calendar arithmetic on day numbers (days since 1 Jan 1970), so that
// spans such as "nine months after the wedding" need no month juggling.
struct Ymd {
    int year, month, day;
};

// Counts years from March, so that the leap day is the last day of its year and the month lengths
// follow one formula. An era of 400 years has 146097 days. For 1 January 1970, y becomes 1969, doy
// 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
int daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The reverse of daysFromCivil. The year found starts in March, so January and February belong to
// the next one: day 0 gives yoe 369 and mp 10, hence month 1 and 1600 + 369 + 1 = 1970.
Ymd civilFromDays(int z) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp + (mp < 10 ? 3 : -9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

int yearOf(int day) { return civilFromDays(day).year; }

// The forms in which a date is stored, and how often each turns up in the
// records of an era: old records are vague, recent ones exact.
enum class Form {
    Exact, MonthYear, YearOnly, AboutYear, AboutExact, Before, After,
    SeeNote, SeeNoteYear, Empty, DayWithoutMonth, DayMonthWithoutYear,
};

struct FormWeight {
    Form form;
    int early, middle, recent;  // per mille, before 1750, before 1880, after
};

// Each column adds up to 1000, and pickForm, which draws from 0 to 999, relies on it. A column
// that fell short would give the rest to Form::Exact.
constexpr FormWeight kFormWeights[] = {
    {Form::Exact, 350, 700, 925},
    {Form::MonthYear, 100, 70, 20},
    {Form::YearOnly, 150, 60, 10},
    {Form::AboutYear, 120, 50, 8},
    {Form::AboutExact, 40, 30, 10},
    {Form::Before, 50, 20, 5},
    {Form::After, 40, 20, 5},
    {Form::SeeNote, 20, 8, 3},
    {Form::SeeNoteYear, 10, 4, 2},
    {Form::Empty, 70, 20, 8},
    {Form::DayWithoutMonth, 20, 8, 2},
    {Form::DayMonthWithoutYear, 30, 10, 2},
};

// The home is an index into the places of this same tradition, so the two must be changed
// together.
struct Life {
    int birth = 0;          // day number
    int death = 0;          // true day of death; after `now` for the living
    int tradition = 0;
    int home = 0;           // place of birth, in the tradition's places
    std::size_t parents = kNone;
    bool done = false;      // marriages and children decided
    // Twins get an exact birth date, so that both records show the same day.
    bool twin = false;
};

struct Union {
    int day = 0;            // wedding day, 0 when not recorded
};

class Builder {
public:
    // now_ is computed from referenceYear_, which must stay declared before it, and planGrowth
    // needs the count and both years. The span covered grows with the size: 1000 people give 10
    // generations and 90 + 220 = 310 years; above 8192 people the limit of 380 holds. Deleted
    // records are part of the count: one in 150 people, or a single one for counts from 10 to 149.
    explicit Builder(const SynthOptions& options)
        : rng_(options.seed),
          count_(static_cast<std::size_t>(std::clamp(options.count, kMinCount, kMaxCount))),
          referenceYear_(std::clamp(options.referenceYear, kMinReferenceYear, kMaxReferenceYear)),
          now_(daysFromCivil(referenceYear_, 12, 31)) {
        deletedPeopleLeft_ = count_ >= 150 ? count_ / 150 : (count_ >= 10 ? 1 : 0);
        deletedFamiliesLeft_ = count_ >= 300 ? count_ / 300 : (count_ >= 10 ? 1 : 0);
        const int generations = std::bit_width(std::max<std::size_t>(count_, 2) - 1);
        startYear_ = referenceYear_ - std::min(380, 90 + 22 * generations);
        planGrowth();
        db_.people.reserve(count_);
        life_.reserve(count_);
    }

    // Can run once, since the database is moved out at the end. Each turn of the main loop either
    // adds a founder or takes a person off the queue, so the filling goes on when the families die
    // out. Deleted records that found no place in between are added after the live ones.
    Database build() {
        for (std::size_t i = 0; i < founderCount() && room() > 0; ++i) addFounder(i == 0 ? 0 : pickTradition());
        while (room() > 0) {
            if (queue_.empty()) {
                addFounder(pickTradition());
                continue;
            }
            const std::size_t next = queue_.top().second;
            queue_.pop();
            process(next);
        }
        while (deletedPeopleLeft_ > 0) addDeletedPerson();
        while (deletedFamiliesLeft_ > 0 && db_.families.size() < static_cast<std::size_t>(kMaxCount)) {
            addDeletedFamily();
        }
        writeDates();
        return std::move(db_);
    }

private:
    using QueueEntry = std::pair<int, std::size_t>;  // birth day, person

    std::size_t founderCount() const { return 1 + count_ / 2500; }

    // Live people who can still be added. The places of deleted records are held back, so adding
    // one of those leaves the result unchanged. The value is unsigned and would wrap below zero,
    // so callers test it before they add a person.
    std::size_t room() const { return count_ - db_.people.size() - deletedPeopleLeft_; }

    std::size_t familyRoom() const {
        return static_cast<std::size_t>(kMaxCount) - db_.families.size() - deletedFamiliesLeft_;
    }

    int pickTradition() {
        const int roll = rng_.between(1, 100);
        return roll <= 55 ? 0 : roll <= 70 ? 1 : roll <= 88 ? 2 : 3;
    }

    const Tradition& tradition(int index) const { return traditions()[static_cast<std::size_t>(index)]; }

    template <typename T>
    const T& pick(std::span<const T> items) {
        return items[rng_.below(items.size())];
    }

    // Runs from lo full years to one day short of hi + 1, so years(17, 28) reaches the end of age
    // 28.
    int years(int lo, int hi) { return rng_.between(lo, hi) * kYear + rng_.between(0, kYear - 1); }

    // The age at death, shorter in earlier centuries and for infants.
    int lifespan(int birthDay) {
        const int year = yearOf(birthDay);
        const int infantChance = year < 1800 ? 18 : year < 1900 ? 12 : year < 1950 ? 4 : 1;
        if (rng_.percent(infantChance)) return rng_.between(1, 5 * kYear);
        // Three rolls added up gather around the middle: 38 to 98 with a mean of 68, and 44 to 104
        // for births from 1900 on.
        int age = 38 + rng_.between(0, 20) + rng_.between(0, 20) + rng_.between(0, 20);
        if (year >= 1900) age += 6;
        return std::min(age, 104) * kYear + rng_.between(0, kYear - 1);
    }

    void addDeletedPerson() {
        db_.people.emplace_back().deleted = true;
        life_.emplace_back();
        life_.back().done = true;
        --deletedPeopleLeft_;
    }

    void addDeletedFamily() {
        db_.families.emplace_back().deleted = true;
        unions_.emplace_back();
        --deletedFamiliesLeft_;
    }

    // Deleted records turn up between the live ones, as they do in a
    // database that has been edited for years.
    void maybeDeletedPerson() {
        // The chance is the deleted records left over the places left, which spreads them evenly:
        // with 297 live and 3 deleted to come it is 3 in 300.
        if (deletedPeopleLeft_ > 0 && rng_.below(room() + deletedPeopleLeft_) < deletedPeopleLeft_) {
            addDeletedPerson();
        }
    }

    std::string givenName(int traditionIndex, char sex) {
        const Tradition& t = tradition(traditionIndex);
        return std::string(pick(sex == 'F' ? t.femaleNames : t.maleNames));
    }

    // The deleted record goes in first because it is appended to the same vectors; added later, it
    // would take the last index, which is returned as this person's. The surname comes by value,
    // so that one taken from a parent's record is copied before the vector grows.
    std::size_t addPerson(char sex, int traditionIndex, int birth, std::string surname) {
        maybeDeletedPerson();
        Person& person = db_.people.emplace_back();
        person.sex = sex;
        person.surname = std::move(surname);
        const char nameSex = sex == 'F' ? 'F' : 'M';
        person.given1 = givenName(traditionIndex, nameSex);
        // One roll decides both extra names: over 40 adds a second, over 90 a third as well. A
        // name drawn twice is cleared, not drawn again.
        const int roll = rng_.between(1, 100);
        if (roll > 40) {
            person.given2 = givenName(traditionIndex, nameSex);
            if (person.given2 == person.given1) person.given2.clear();
        }
        if (roll > 90 && !person.given2.empty()) {
            person.given3 = givenName(traditionIndex, nameSex);
            if (person.given3 == person.given1 || person.given3 == person.given2) person.given3.clear();
        }
        if (sex == 'M' && rng_.percent(3)) person.title = std::string(pick(titles()));
        person.idNumber = idNumber();

        Life life;
        life.birth = birth;
        life.death = birth + lifespan(birth);
        life.tradition = traditionIndex;
        life.home = static_cast<int>(rng_.below(tradition(traditionIndex).places.size()));
        life_.push_back(life);
        return db_.people.size() - 1;
    }

    std::string idNumber() {
        static constexpr std::string_view kSymbols = "0123456789BCDFGHJKLMNPQRSTVWXYZ";
        const int roll = rng_.between(1, 100);
        std::string id;
        if (roll <= 40) {
            for (int i = 0; i < 8; ++i) id += i == 4 ? '-' : kSymbols[rng_.below(kSymbols.size())];
        } else if (roll <= 50) {
            id = "TV" + std::to_string(rng_.between(1, 99999));
        }
        return id;
    }

    // A member of the family by birth: waits in the queue for its own
    // marriages and children, and may be chosen as someone's spouse.
    void enqueue(std::size_t person) {
        // The same pair is used later to erase the person from singles_, so a birth day must not
        // change after this.
        queue_.push({life_[person].birth, person});
        const char sex = db_.people[person].sex;
        if (sex == 'M' || sex == 'F') singles_.insert({life_[person].birth, person});
    }

    void addFounder(int traditionIndex) {
        const int birth = daysFromCivil(startYear_, 1, 1) + years(0, 40);
        const char sex = rng_.percent(80) ? 'M' : 'F';
        const std::size_t person =
            addPerson(sex, traditionIndex, birth, std::string(pick(tradition(traditionIndex).surnames)));
        // A founder lives to found a family.
        Life& l = life_[person];
        if (l.death - l.birth < 45 * kYear) l.death = l.birth + years(45, 80);
        enqueue(person);
    }

    // Brothers and sisters, half ones included.
    bool shareParent(std::size_t a, std::size_t b) const {
        const std::size_t pa = life_[a].parents, pb = life_[b].parents;
        // Without this test two people without recorded parents would count as brother and sister.
        if (pa == kNone || pb == kNone) return false;
        if (pa == pb) return true;
        const Family& fa = db_.families[pa];
        const Family& fb = db_.families[pb];
        return (fa.husband != kNone && (fa.husband == fb.husband || fa.husband == fb.wife)) ||
               (fa.wife != kNone && (fa.wife == fb.wife || fa.wife == fb.husband));
    }

    bool eligibleSpouse(std::size_t candidate, std::size_t person, int day) const {
        if (candidate == person) return false;
        const Person& c = db_.people[candidate];
        const Person& p = db_.people[person];
        if (c.deleted || life_[candidate].done || !c.spouseIn.empty()) return false;
        if (!((c.sex == 'M' && p.sex == 'F') || (c.sex == 'F' && p.sex == 'M'))) return false;
        if (shareParent(candidate, person)) return false;
        const Life& l = life_[candidate];
        if (std::abs(l.birth - life_[person].birth) > 10 * kYear) return false;
        return l.birth + 16 * kYear < day && l.death > day + kYear;
    }

    // First cousins of the person who are still free to marry: the pedigree
    // collapse that every old family tree shows somewhere.
    std::size_t findCousin(std::size_t person, int day) {
        // Goes up to each parent, across to that parent's brothers and sisters, and down to their
        // children. A cousin reached through both parents is listed twice and so is twice as
        // likely to be drawn.
        const std::size_t parents = life_[person].parents;
        if (parents == kNone) return kNone;
        std::vector<std::size_t> cousins;
        for (const std::size_t parent : {db_.families[parents].husband, db_.families[parents].wife}) {
            if (parent == kNone || life_[parent].parents == kNone) continue;
            for (const std::size_t sibling : db_.families[life_[parent].parents].children) {
                if (sibling == parent) continue;
                for (const std::size_t marriage : db_.people[sibling].spouseIn) {
                    for (const std::size_t cousin : db_.families[marriage].children) {
                        if (eligibleSpouse(cousin, person, day)) cousins.push_back(cousin);
                    }
                }
            }
        }
        return cousins.empty() ? kNone : cousins[rng_.below(cousins.size())];
    }

    // Someone of about the same age from elsewhere in the database.
    std::size_t findPeer(std::size_t person, int day) {
        // The set is sorted by birth day, so this finds the first person born on or after a day
        // drawn from one year before to six years after the person's own birth, and then goes up
        // to six steps further. One candidate is tried; when it does not fit, marry goes on
        // without a peer.
        auto it = singles_.lower_bound({life_[person].birth + rng_.between(-kYear, 6 * kYear), 0});
        for (int step = rng_.between(0, 6); step > 0 && it != singles_.end(); --step) ++it;
        if (it == singles_.end()) return kNone;
        return eligibleSpouse(it->second, person, day) ? it->second : kNone;
    }

    // A day of 0 stands for an unrecorded wedding. A deleted family goes in before the new one, so
    // that the index taken afterwards is right. Both spouses get that index in spouseIn, which
    // must agree with the family.
    std::size_t addFamily(std::size_t husband, std::size_t wife, int day) {
        if (deletedFamiliesLeft_ > 0 && rng_.oneIn(40)) addDeletedFamily();
        Family& family = db_.families.emplace_back();
        family.husband = husband;
        family.wife = wife;
        unions_.push_back({day});
        const std::size_t index = db_.families.size() - 1;
        if (husband != kNone) db_.people[husband].spouseIn.push_back(index);
        if (wife != kNone) db_.people[wife].spouseIn.push_back(index);
        return index;
    }

    int marriageCount() {
        const int roll = rng_.between(1, 100);
        return roll <= 12 ? 0 : roll <= 86 ? 1 : roll <= 97 ? 2 : 3;
    }

    // Children per couple: the custom of the era, steered so that the
    // database fills up about when the reference year is reached.
    double childrenWanted(int day) const {
        const int year = yearOf(day);
        const double custom = year < 1850 ? 5.0 : year < 1920 ? 4.0 : year < 1960 ? 3.0 : 2.2;
        // Compares the population wanted 30 years after the wedding with the records made so far.
        // With 600 wanted and 400 made the ratio is 1.5, its square 2.25, and a custom of 4.0
        // becomes 9.0 children; too many records lower it in the same way. The clamp on the year
        // keeps the index within wanted_.
        const int ahead = std::clamp(year + 30, startYear_, referenceYear_) - startYear_;
        const double ratio = wanted_[static_cast<std::size_t>(ahead)] /
                             static_cast<double>(std::max<std::size_t>(db_.people.size(), 1));
        return custom * std::clamp(ratio * ratio, 0.05, 3.0);
    }

    // The population wanted by each year, growing by one steady factor from
    // the founders to the full count at the reference year. Only basic
    // arithmetic, which IEEE rounds alike everywhere, so that a seed makes
    // the same database on every platform.
    void planGrowth() {
        const int span = referenceYear_ - startYear_;
        const double founders = static_cast<double>(founderCount());
        const double target = std::max(static_cast<double>(count_), 2.0 * founders);
        // Halves the interval from 1 to 2 sixty times to close in on the yearly factor: one
        // founder and 1000 people over 310 years need about 1.0225. The target is at least twice
        // the founders, so there is growth to find even for a count of 1.
        double lo = 1.0, hi = 2.0;
        for (int step = 0; step < 60; ++step) {
            const double mid = (lo + hi) / 2;
            double grown = founders;
            for (int y = 0; y < span; ++y) grown *= mid;
            (grown < target ? lo : hi) = mid;
        }
        wanted_.assign(static_cast<std::size_t>(span) + 1, founders);
        for (std::size_t y = 1; y < wanted_.size(); ++y) wanted_[y] = wanted_[y - 1] * lo;
    }

    void process(std::size_t person) {
        // A spouse is settled by marry ahead of its own turn but stays in the queue; that entry is
        // dropped here.
        if (life_[person].done) return;
        life_[person].done = true;
        singles_.erase({life_[person].birth, person});
        const char sex = db_.people[person].sex;
        if (!db_.people[person].spouseIn.empty() || (sex != 'M' && sex != 'F')) return;

        const int marriages = marriageCount();
        int start = life_[person].birth + (sex == 'F' ? years(17, 28) : years(19, 32));
        for (int i = 0; i < marriages; ++i) {
            // Tested again for each marriage, since the children of the one before may have used
            // up the records.
            if (room() == 0 || familyRoom() == 0) return;
            if (start > now_ || start >= life_[person].death) return;
            const bool last = i + 1 == marriages;
            const auto next = marry(person, start, last);
            if (!next) return;
            start = *next;
        }
    }

    // One marriage of the person from `day` on, with its children; gives
    // the earliest day of a further marriage, or nothing when none can follow.
    std::optional<int> marry(std::size_t person, int day, bool last) {
        const bool husbandSide = db_.people[person].sex == 'M';
        std::size_t spouse = kNone;
        // A cousin is tried first, then a peer; when neither is found, the spouse is a new person
        // or, for some women, an unknown father. The percentages are the chance of looking, not of
        // finding.
        if (rng_.percent(8)) spouse = findCousin(person, day);
        if (spouse == kNone && rng_.percent(25)) spouse = findPeer(person, day);

        int wedding = day;
        bool recorded = true;
        if (spouse != kNone) {
            // The wedding may move on until the spouse is 17, so the deaths and now_ are tested
            // afresh. The spouse is taken only after that; returning earlier leaves it free for
            // others.
            wedding = std::max(day, life_[spouse].birth + 17 * kYear);
            if (wedding > now_ || wedding >= life_[person].death || wedding >= life_[spouse].death) return {};
            life_[spouse].done = true;
            singles_.erase({life_[spouse].birth, spouse});
        } else if (!husbandSide && rng_.percent(2)) {
            recorded = false;  // the father is not known
        } else {
            if (room() == 0) return {};
            const int traditionIndex = rng_.percent(70) ? life_[person].tradition : pickTradition();
            const int birth = wedding - (husbandSide ? years(17, 30) : years(19, 36));
            spouse = addPerson(husbandSide ? 'F' : 'M', traditionIndex, birth,
                               std::string(pick(tradition(traditionIndex).surnames)));
            // A new spouse is not queued and so has no other marriage. The reference is taken
            // after addPerson, which grows life_.
            Life& s = life_[spouse];
            s.done = true;
            if (s.death <= wedding + kYear) s.death = std::min(wedding + years(1, 45), s.birth + 104 * kYear);
        }

        const std::size_t husband = husbandSide ? person : spouse;
        const std::size_t wife = husbandSide ? spouse : person;
        const std::size_t family = addFamily(husband, wife, recorded ? wedding : 0);

        int end = life_[person].death;
        if (spouse != kNone) end = std::min(end, life_[spouse].death);
        std::optional<int> next;
        // A further marriage needs this one to end: by divorce, for about half of the weddings
        // from 1870 on if the day fits, or else by the death of the spouse.
        if (!last && spouse != kNone) {
            const bool modern = yearOf(wedding) >= 1870;
            const int split = wedding + years(2, 15);
            if (modern && rng_.percent(50) && split < end && split < now_) {
                db_.families[family].divorced = true;
                end = split;
                next = split + rng_.between(kYear / 2, 4 * kYear);
            } else {
                const int widowed = std::min(end, wedding + years(2, 20));
                if (widowed < life_[person].death && widowed < now_) {
                    // Moves the death to fit: with a wedding in 1800, the person dying in 1850,
                    // the spouse in 1840 and a draw of 12 years, the spouse now dies in 1812. This
                    // must come before addChildren, which reads the deaths. The spouse has no
                    // earlier marriage whose children it could disturb.
                    life_[spouse].death = widowed;
                    end = widowed;
                    next = widowed + rng_.between(kYear, 3 * kYear);
                }
            }
        } else if (spouse != kNone && rng_.percent(yearOf(wedding) >= 1950 ? 12 : 2)) {
            const int split = wedding + years(1, 20);
            if (split < end && split < now_) {
                db_.families[family].divorced = true;
                end = split;
            }
        }
        addChildren(family, wedding, end);
        return next;
    }

    void addChildren(std::size_t family, int wedding, int end) {
        const std::size_t husband = db_.families[family].husband;
        const std::size_t wife = db_.families[family].wife;
        const std::size_t mother = wife;
        if (husband != kNone) end = std::min(end, life_[husband].death + 270);
        if (mother != kNone) end = std::min({end, life_[mother].death, life_[mother].birth + 45 * kYear});
        end = std::min(end, now_);

        const double wanted = childrenWanted(wedding);
        const int trials = 14;
        int children = 0;
        // Fourteen trials of equal chance, so the number varies around the one wanted: 4.0 gives
        // 285 in 1000 for each. A chance of 1000 or more makes 14 births, the most there can be;
        // twins count as one.
        for (int i = 0; i < trials; ++i) children += rng_.below(1000) < static_cast<std::uint64_t>(wanted / trials * 1000);

        const std::size_t lineage = husband != kNone ? husband : wife;
        const int traditionIndex = life_[lineage].tradition;
        int home = life_[lineage].home;
        if (rng_.percent(10)) home = static_cast<int>(rng_.below(tradition(traditionIndex).places.size()));

        int birth = wedding + rng_.between(280, 2 * kYear);
        for (int i = 0; i < children; ++i) {
            // Running out of time or room ends the family early, so it may stay below the number
            // drawn.
            if (birth >= end || room() == 0) return;
            const bool twins = rng_.percent(3) && room() >= 2;
            for (int k = 0; k < (twins ? 2 : 1); ++k) {
                const std::size_t child = addChild(family, lineage, traditionIndex, home, birth);
                life_[child].twin = twins;
            }
            birth += rng_.between(kYear, 3 * kYear);
        }
    }

    std::size_t addChild(std::size_t family, std::size_t lineage, int traditionIndex, int home, int birth) {
        const char sex = rng_.percent(50) ? 'M' : 'F';
        const std::size_t child = addPerson(sex, traditionIndex, birth, db_.people[lineage].surname);
        Life& l = life_[child];
        l.parents = family;
        l.home = home;
        // Decided before enqueue, which keeps a blank sex out of singles_.
        if (l.death - l.birth < kYear && rng_.percent(20)) db_.people[child].sex = ' ';
        Person& c = db_.people[child];
        const std::size_t namesake = c.sex == 'F' ? db_.families[family].wife : lineage;
        if (namesake != kNone && (c.sex == 'M' || c.sex == 'F') && rng_.percent(15)) {
            const Person& parent = db_.people[namesake];
            c.given1 = parent.given1;
            if (c.sex == 'M' && life_[lineage].tradition == 0 && parent.title.empty() && rng_.percent(40)) {
                c.title = "Jr.";
            }
        }
        db_.families[family].children.push_back(child);
        enqueue(child);
        return child;
    }

    Form pickForm(int day) {
        const int year = yearOf(day);
        // Walks down the column of the era: in 1700 a roll of 460 passes Exact (350, leaving 110)
        // and MonthYear (100, leaving 10) and falls in YearOnly.
        int roll = rng_.between(0, 999);
        for (const FormWeight& w : kFormWeights) {
            const int weight = year < 1750 ? w.early : year < 1880 ? w.middle : w.recent;
            if (roll < weight) return w.form;
            roll -= weight;
        }
        return Form::Exact;
    }

    paf::PafDate makeDate(int day, Form form) {
        const Ymd d = civilFromDays(day);
        switch (form) {
            case Form::Exact: return packDate(d.year, d.month, d.day, DateModifier::Plain);
            case Form::MonthYear: return packDate(d.year, d.month, 0, DateModifier::Plain);
            case Form::YearOnly: return packDate(d.year, 0, 0, DateModifier::Plain);
            case Form::AboutYear: return packDate(d.year, 0, 0, DateModifier::About);
            case Form::AboutExact: return packDate(d.year, d.month, d.day, DateModifier::About);
            // The year is moved by up to three: an event of 1850 with a draw of 2 is before 1852,
            // or after 1848 in the next case.
            case Form::Before: return packDate(d.year + rng_.between(0, 3), 0, 0, DateModifier::Before);
            case Form::After: return packDate(d.year - rng_.between(0, 3), 0, 0, DateModifier::After);
            case Form::SeeNote: return packDate(0, paf::kSeeNoteMonth, 0, DateModifier::Plain);
            case Form::SeeNoteYear: return packDate(d.year, paf::kSeeNoteMonth, 0, DateModifier::Plain);
            case Form::Empty: return {};
            case Form::DayWithoutMonth: return packDate(d.year, 0, d.day, DateModifier::Plain);
            case Form::DayMonthWithoutYear: return packDate(0, d.month, d.day, DateModifier::Plain);
        }
        return {};
    }

    pafwrite::Place place(int traditionIndex, int home) const {
        const PlaceRow& row = tradition(traditionIndex).places[static_cast<std::size_t>(home)];
        return {std::string(row[0]), std::string(row[1]), std::string(row[2]), std::string(row[3])};
    }

    // Dates and places go in last, when every death and wedding is settled.
    void writeDates() {
        for (std::size_t i = 0; i < db_.people.size(); ++i) {
            Person& p = db_.people[i];
            if (p.deleted) continue;
            const Life& l = life_[i];
            const pafwrite::Place where = place(l.tradition, l.home);
            p.birth = {makeDate(l.birth, l.twin ? Form::Exact : pickForm(l.birth)), where};
            if (rng_.percent(yearOf(l.birth) < 1900 ? 40 : 10)) {
                const int christened = std::min(l.birth + rng_.between(3, 40), now_);
                p.christening = {makeDate(christened, pickForm(christened)), where};
            }
            if (l.death > now_) continue;
            const bool recent = yearOf(l.birth) > referenceYear_ - 106;
            const bool death = rng_.percent(85);
            const bool burial = death ? rng_.percent(45) : rng_.percent(70);
            if (death) p.death = {makeDate(l.death, pickForm(l.death)), where};
            if (burial) {
                const int buried = std::min(l.death + rng_.between(2, 6), now_);
                p.burial = {makeDate(buried, pickForm(buried)), where};
            }
            // Someone who died in living memory is never left looking alive.
            if (recent && p.death.date == paf::PafDate{} && p.burial.date == paf::PafDate{}) {
                // An event may be missing or drawn as Form::Empty, and both leave an empty date.
                // Only the date is set here, so a place already written stays.
                p.death.date = packDate(yearOf(l.death), 0, 0, DateModifier::Plain);
            }
        }
        for (std::size_t j = 0; j < db_.families.size(); ++j) {
            Family& f = db_.families[j];
            if (f.deleted || unions_[j].day == 0 || rng_.percent(4)) continue;
            const std::size_t where = f.husband != kNone ? f.husband : f.wife;
            f.marriage = {makeDate(unions_[j].day, pickForm(unions_[j].day)),
                          place(life_[where].tradition, life_[where].home)};
        }
    }

    Random rng_;
    std::size_t count_;
    int referenceYear_;
    int now_;
    int startYear_ = 0;
    std::size_t deletedPeopleLeft_ = 0;
    std::size_t deletedFamiliesLeft_ = 0;
    Database db_;
    std::vector<Life> life_;
    // Grows together with db_.families, as life_ does with db_.people; an entry missing in either
    // would shift the days of the records after it.
    std::vector<Union> unions_;
    std::vector<double> wanted_;  // by years since startYear_
    // With std::greater the earliest birth is on top; equal days go by index, so the order is
    // fixed.
    std::priority_queue<QueueEntry, std::vector<QueueEntry>, std::greater<>> queue_;
    std::set<std::pair<int, std::size_t>> singles_;
};

}  // namespace

Database generateDatabase(const SynthOptions& options) { return Builder(options).build(); }

}  // namespace talverine::synth
