/*
 * Turns a Database into the images of the PAF files and hands them to replaceFiles. writeDatabase
 * checks the indexes first, because the later steps use them without looking again. It then works
 * out the links, registers the texts of live entries and lays out the name table; only after that
 * can the record images be built, since they store the final name numbers. In both record images
 * the header takes the place of record 0, so record n starts at n times the record size, and a
 * link of 0 means there is none.
 */
#include "pafwrite/writer.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "paf/records.hpp"
#include "pafwrite/file_set.hpp"
#include "pafwrite/name_table.hpp"
#include "pafwrite/record_bytes.hpp"

namespace talverine::pafwrite {

// Numbers 12 and 3 become a blank, eight blanks and 12, then nine blanks and 3. Exactly as many
// bytes are replaced as are put in, without the closing zero, so the records behind do not move;
// the image must already be at least kHeaderSize long.
void putHeader(std::string& bytes, std::int32_t highestNumber, std::int32_t firstDeleted) {
    char text[paf::kHeaderSize + 1];
    std::snprintf(text, sizeof text, " %10d%10d", static_cast<int>(highestNumber), static_cast<int>(firstDeleted));
    bytes.replace(0, paf::kHeaderSize, text, paf::kHeaderSize);
}

namespace {

// Record numbers are 2-byte signed numbers in every file.
constexpr std::size_t kMaxRecords = 32767;

constexpr std::size_t kIdNumberSize = 10;

using paf::RecordNumber;

// Index 0 becomes number 1, which leaves 0 free for "no record". The limit in checkIndexes keeps
// the result within range: the last index, 32766, gives 32767.
RecordNumber numberOf(std::size_t index) { return static_cast<RecordNumber>(index + 1); }

// The links between records, worked out from the database. Links to
// deleted entries are left out: the reader must never be led to one.
struct Links {
    std::vector<RecordNumber> nextSibling, firstMarriage, parentsMarriage;  // per person
    std::vector<RecordNumber> firstChild, husbandNext, wifeNext;            // per family
    // Indexes rather than record numbers, and empty when the spouse is absent or deleted.
    std::vector<std::optional<std::size_t>> husband, wife;                  // live spouses
};

// Returns a sentence on the first problem found, or nothing when all is well. Deleted entries are
// checked too. kNoPerson is accepted for a husband or wife, but as a child it counts as an index
// outside the database.
std::optional<std::string> checkIndexes(const Database& db) {
    if (db.people.size() > kMaxRecords)
        return "too many individuals (" + std::to_string(db.people.size()) + "): a PAF 2 database holds at most 32767";
    if (db.families.size() > kMaxRecords)
        return "too many marriages (" + std::to_string(db.families.size()) + "): a PAF 2 database holds at most 32767";
    const auto person = [&](std::size_t index) { return index < db.people.size(); };
    for (std::size_t f = 0; f < db.families.size(); ++f) {
        const Family& family = db.families[f];
        const std::string which = "marriage " + std::to_string(f + 1);
        if (family.husband != kNoPerson && !person(family.husband))
            return which + " names a husband who is not in the database";
        if (family.wife != kNoPerson && !person(family.wife)) return which + " names a wife who is not in the database";
        for (std::size_t child : family.children) {
            if (!person(child)) return which + " names a child who is not in the database";
        }
    }
    for (std::size_t p = 0; p < db.people.size(); ++p) {
        for (std::size_t f : db.people[p].spouseIn) {
            if (f >= db.families.size())
                return "individual " + std::to_string(p + 1) + " names a marriage that is not in the database";
        }
    }
    return std::nullopt;
}

Links workOutLinks(const Database& db) {
    const std::size_t people = db.people.size();
    const std::size_t families = db.families.size();
    const auto livePerson = [&](std::size_t p) -> std::optional<std::size_t> {
        // kNoPerson has to be tested first, since it is no valid index into people.
        if (p == kNoPerson || db.people[p].deleted) return std::nullopt;
        return p;
    };
    Links links;
    links.nextSibling.assign(people, 0);
    links.firstMarriage.assign(people, 0);
    links.parentsMarriage.assign(people, 0);
    links.firstChild.assign(families, 0);
    links.husbandNext.assign(families, 0);
    links.wifeNext.assign(families, 0);
    links.husband.resize(families);
    links.wife.resize(families);

    // A record holds one parents' marriage and one sibling link, so a child
    // belongs to the first live family that lists it; its place in later
    // families cannot be stored.
    std::vector<std::optional<std::size_t>> lastChild(families);
    for (std::size_t f = 0; f < families; ++f) {
        const Family& family = db.families[f];
        if (family.deleted) continue;
        links.husband[f] = livePerson(family.husband);
        links.wife[f] = livePerson(family.wife);
        for (std::size_t child : family.children) {
            // A parents' marriage other than 0 marks a child as already placed. This also catches
            // a child listed twice in one family: for children 4, 7, 4 the chain is 5, 8 and ends
            // there, while linking the second 4 would make it run in a circle.
            if (db.people[child].deleted || links.parentsMarriage[child] != 0) continue;
            links.parentsMarriage[child] = numberOf(f);
            // Linking from the last child kept, not the last one listed, lets the chain step over
            // those left out: with 2, a deleted 5 and 6, the record of child 2 points to number 7.
            if (lastChild[f]) {
                links.nextSibling[*lastChild[f]] = numberOf(child);
            } else {
                links.firstChild[f] = numberOf(child);
            }
            lastChild[f] = child;
        }
    }

    // Each person's marriage chain: the live families of spouseIn that name
    // the person as a spouse, then any other such family in MRIN order.
    std::vector<std::vector<std::size_t>> chains(people);
    // An empty optional equals no index, so a missing or deleted spouse never matches.
    const auto isSpouse = [&](std::size_t f, std::size_t p) { return links.husband[f] == p || links.wife[f] == p; };
    const auto addToChain = [&](std::size_t p, std::size_t f) {
        // A family may turn up again through a repeated entry in spouseIn, through the second pass
        // below, or when one person is both spouses. Entered twice, it could become its own
        // successor and the chain would never end.
        if (std::find(chains[p].begin(), chains[p].end(), f) == chains[p].end()) chains[p].push_back(f);
    };
    for (std::size_t p = 0; p < people; ++p) {
        if (db.people[p].deleted) continue;
        for (std::size_t f : db.people[p].spouseIn) {
            if (!db.families[f].deleted && isSpouse(f, p)) addToChain(p, f);
        }
    }
    // Adds what spouseIn left out, and so ensures that each live spouse's chain holds the family,
    // which nextInChain relies on.
    for (std::size_t f = 0; f < families; ++f) {
        if (links.husband[f]) addToChain(*links.husband[f], f);
        if (links.wife[f]) addToChain(*links.wife[f], f);
    }
    // Needs f to be in the chain of p. Say a person is named by families 0 and 2 and spouseIn
    // lists only 2: the chain is 2, 0, so the first marriage is number 3, family 2 is followed by
    // number 1, and family 0 by 0.
    const auto nextInChain = [&](std::size_t p, std::size_t f) -> RecordNumber {
        const auto& chain = chains[p];
        const auto at = std::find(chain.begin(), chain.end(), f);
        return at + 1 < chain.end() ? numberOf(*(at + 1)) : 0;
    };
    for (std::size_t p = 0; p < people; ++p) {
        if (!chains[p].empty()) links.firstMarriage[p] = numberOf(chains[p].front());
    }
    // One marriage lies in two chains, the husband's and the wife's, which may go on to different
    // marriages; hence two links per family.
    for (std::size_t f = 0; f < families; ++f) {
        if (links.husband[f]) links.husbandNext[f] = nextInChain(*links.husband[f], f);
        if (links.wife[f]) links.wifeNext[f] = nextInChain(*links.wife[f], f);
    }
    return links;
}

// The names of one record, registered in the name table.
struct PersonNames {
    std::array<NameTable::Id, 5> names{};  // surname, given1..3, title
    std::array<std::array<NameTable::Id, 4>, 4> places{};  // birth, christening, death, burial
};

std::array<NameTable::Id, 4> addPlace(NameTable& table, const Place& place) {
    std::array<NameTable::Id, 4> ids{};
    for (std::size_t level = 0; level < place.size(); ++level) ids[level] = table.add(place[level]);
    return ids;
}

PersonNames addNames(NameTable& table, const Person& person) {
    PersonNames ids;
    // The order is that of the number fields in the individual record, which individualsFile fills
    // by position. It also decides which spelling the table meets first, and that is the one it
    // keeps.
    ids.names = {table.add(person.surname), table.add(person.given1), table.add(person.given2),
                 table.add(person.given3), table.add(person.title)};
    ids.places = {addPlace(table, person.birth.place), addPlace(table, person.christening.place),
                  addPlace(table, person.death.place), addPlace(table, person.burial.place)};
    return ids;
}

// Deleted records carry the next number of the chain in bytes 1-2;
// returns the first.
RecordNumber chainDeleted(std::string& file, std::size_t recordSize, const std::vector<bool>& deleted) {
    RecordNumber next = 0;
    for (std::size_t i = deleted.size(); i-- > 0;) {
        if (!deleted[i]) continue;
        putNumber(file, numberOf(i) * recordSize, next);
        next = numberOf(i);
    }
    return next;
}

// Builds the image from zero bytes, so whatever is not set stays zero. The names must hold ids
// from this same table, and the table must be laid out already.
std::string individualsFile(const Database& db, const Links& links, const NameTable& table,
                            const std::vector<PersonNames>& names) {
    constexpr std::size_t size = paf::kIndividualSize;
    std::string file((db.people.size() + 1) * size, '\0');
    std::vector<bool> deleted(db.people.size());
    for (std::size_t p = 0; p < db.people.size(); ++p) {
        const Person& person = db.people[p];
        const std::size_t at = numberOf(p) * size;
        deleted[p] = person.deleted;
        if (person.deleted) {
            // Only the mark and, later, the chain number are set in a deleted record; its names
            // and links stay zero.
            file[at + 10] = 'D';
            continue;
        }
        for (std::size_t n = 0; n < names[p].names.size(); ++n)
            putNumber(file, at + 2 * n, table.numberOf(names[p].names[n]));
        // A live record must not read as deleted.
        file[at + 10] = person.sex == 'D' ? ' ' : person.sex;
        const std::array<const Event*, 4> events = {&person.birth, &person.christening, &person.death, &person.burial};
        for (std::size_t e = 0; e < events.size(); ++e) {
            // An event takes 12 bytes: the date first, then four place numbers from byte 4 on.
            // Death, the third, starts at 11 + 2 * 12 = 35, with its places at 39, 41, 43 and 45.
            const std::size_t eventAt = at + 11 + e * 12;
            putDate(file, eventAt, events[e]->date);
            for (std::size_t level = 0; level < 4; ++level)
                putNumber(file, eventAt + 4 + 2 * level, table.numberOf(names[p].places[e][level]));
        }
        putNumber(file, at + 74, links.nextSibling[p]);
        putNumber(file, at + 76, links.firstMarriage[p]);
        putNumber(file, at + 78, links.parentsMarriage[p]);
        // Cut or padded to exactly ten characters: A12 is followed by seven blanks. Any other
        // length would make the replace below shift all later records.
        std::string id = person.idNumber.substr(0, kIdNumberSize);
        id.resize(kIdNumberSize, ' ');
        file.replace(at + 80, kIdNumberSize, id);
    }
    // The count includes deleted people, as they keep their numbers. chainDeleted runs while the
    // arguments are worked out, so its numbers are in the image before the header is written; the
    // two touch different records.
    putHeader(file, static_cast<std::int32_t>(db.people.size()), chainDeleted(file, size, deleted));
    return file;
}

// Works like individualsFile, with one place per marriage, indexed as the families are.
std::string marriagesFile(const Database& db, const Links& links, const NameTable& table,
                          const std::vector<std::array<NameTable::Id, 4>>& places) {
    constexpr std::size_t size = paf::kMarriageSize;
    std::string file((db.families.size() + 1) * size, '\0');
    std::vector<bool> deleted(db.families.size());
    for (std::size_t f = 0; f < db.families.size(); ++f) {
        const Family& family = db.families[f];
        const std::size_t at = numberOf(f) * size;
        deleted[f] = family.deleted;
        if (family.deleted) {
            // This one byte tells three states apart: D for deleted, Y for divorced, and a blank
            // for any other marriage.
            file[at + 27] = 'D';
            continue;
        }
        putNumber(file, at, links.husband[f] ? numberOf(*links.husband[f]) : 0);
        putNumber(file, at + 2, links.wife[f] ? numberOf(*links.wife[f]) : 0);
        putNumber(file, at + 4, links.firstChild[f]);
        putDate(file, at + 6, family.marriage.date);
        for (std::size_t level = 0; level < 4; ++level)
            putNumber(file, at + 10 + 2 * level, table.numberOf(places[f][level]));
        // These two numbers start at odd offsets, which is no trouble because putNumber stores
        // single bytes.
        putNumber(file, at + 23, links.husbandNext[f]);
        putNumber(file, at + 25, links.wifeNext[f]);
        file[at + 27] = family.divorced ? 'Y' : ' ';
    }
    putHeader(file, static_cast<std::int32_t>(db.families.size()), chainDeleted(file, size, deleted));
    return file;
}

}  // namespace

// Deleted entries get an empty row instead of being skipped, as a row's position stands for its
// number: leaving out person 2 would give person 3 the wrong RIN.
paf::PersonTable personTableOf(const Database& database) {
    paf::PersonTable table;
    table.people.reserve(database.people.size());
    for (const Person& person : database.people) table.people.push_back(person.deleted ? paf::TreePerson{} : person.tree);
    table.families.reserve(database.families.size());
    for (const Family& family : database.families)
        table.families.push_back(family.deleted ? paf::TreeFamily{} : family.tree);
    return table;
}

WriteResult writeDatabase(const Database& database, const std::filesystem::path& folder, const WriteOptions& options) {
    WriteResult result;
    if (auto problem = checkIndexes(database)) {
        result.error = *problem;
        return result;
    }
    const Links links = workOutLinks(database);

    NameTable table;
    // Both lists have an entry for each person or family, deleted or not, so they can be read with
    // the same index as the database.
    std::vector<PersonNames> personNames(database.people.size());
    std::vector<std::array<NameTable::Id, 4>> marriagePlaces(database.families.size());
    for (std::size_t p = 0; p < database.people.size(); ++p) {
        // Texts that occur only in deleted entries stay out of NAME2.DAT and do not count towards
        // the limit below.
        if (!database.people[p].deleted) personNames[p] = addNames(table, database.people[p]);
    }
    for (std::size_t f = 0; f < database.families.size(); ++f) {
        if (!database.families[f].deleted) marriagePlaces[f] = addPlace(table, database.families[f].marriage.place);
    }
    // Can only be judged once all texts are in, because equal ones share a record. It comes before
    // layOut, which gives out the record numbers.
    if (table.size() > kMaxRecords) {
        result.error = "too many different names and places (" + std::to_string(table.size()) +
                       "): a PAF 2 database holds at most 32767";
        return result;
    }
    // No text may be added after this, and the images below depend on the numbers given here.
    table.layOut();

    // NAME2.DAT goes first and INDIV2.DAT, usually the largest, last.
    std::vector<PendingFile> files = {
        PendingFile{"NAME2.DAT", table.fileBytes()},
        PendingFile{"MARR2.DAT", marriagesFile(database, links, table, marriagePlaces)},
        PendingFile{"INDIV2.DAT", individualsFile(database, links, table, personNames)},
    };
    // replaceFiles renames in list order, so the person table, put at the front, is in place
    // before the PAF files.
    if (options.personTable)
        files.insert(files.begin(), PendingFile{std::string(paf::kPersonTableFile), tableText(personTableOf(database))});
    if (std::string problem = replaceFiles(folder, files); !problem.empty()) {
        result.error = problem;
        return result;
    }
    // Reached only when all files have their final names; after an error ok stays false and the
    // summary keeps its zeros.
    result.ok = true;
    // Counts live records only, so these figures can be lower than the highest numbers in the file
    // headers.
    for (const Person& person : database.people) result.summary.individuals += person.deleted ? 0 : 1;
    for (const Family& family : database.families) result.summary.marriages += family.deleted ? 0 : 1;
    result.summary.names = table.size();
    result.summary.textsCut = table.textsCut();
    return result;
}

}  // namespace talverine::pafwrite
