#pragma once
// Writes a Database as the three PAF 2 files, all or nothing: the files are
// written under temporary names in the target folder and renamed at the end.

#include <cstddef>
#include <filesystem>
#include <string>

#include "pafwrite/database.hpp"

namespace talverine::pafwrite {

struct WriteSummary {
    std::size_t individuals = 0;  // live records written
    std::size_t marriages = 0;
    std::size_t names = 0;        // distinct texts in NAME2.DAT
    std::size_t textsCut = 0;     // fields whose text was longer than 16 bytes, cut
};

struct WriteResult {
    bool ok = false;
    std::string error;  // a plain sentence when !ok; nothing was written then
    WriteSummary summary;
};

// Writes INDIV2.DAT, MARR2.DAT and NAME2.DAT into the folder, creating it
// when missing. Refuses more than 32767 people, families or distinct texts,
// and indexes that lie outside the database.
//
// The links are worked out so that the reader can follow every one:
// - a child belongs to the first live family that lists it, since its
//   record holds one parents' marriage and one sibling link;
// - a person's marriage chain is the live families of spouseIn that name
//   the person as a spouse, then any other family naming the person, in
//   MRIN order;
// - no link leads to a deleted record.
// Texts end at a zero byte and lose trailing blanks; texts equal when
// upper-cased are one name, spelt as first met (people in order, then
// families).
struct WriteOptions {
    // PEOPLE.TBL beside the PAF files, with what the database's records
    // cannot hold (see paf/person_table.hpp).
    bool personTable = false;
};

WriteResult writeDatabase(const Database& database, const std::filesystem::path& folder,
                          const WriteOptions& options = {});

// The person table of the database's tree fields, by RIN and MRIN.
paf::PersonTable personTableOf(const Database& database);

}  // namespace talverine::pafwrite
