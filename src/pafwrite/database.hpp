#pragma once
// A PAF 2 database described in memory, as the database tools build it
// (GEDCOM conversion, synthetic databases, test fixtures), and its writer.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "paf/date.hpp"
#include "paf/person_table.hpp"

namespace talverine::pafwrite {

// Texts are in the PC character set, at most 16 bytes (longer ones are cut
// by the writer, which reports it).
using Place = std::array<std::string, 4>;  // four levels, as PAF splits a place

struct Event {
    paf::PafDate date;
    Place place;
};

struct Person {
    std::string given1, given2, given3, surname, title;
    char sex = ' ';  // 'M', 'F', or anything else for not recorded
    Event birth, christening, death, burial;
    std::string idNumber;  // up to 10 characters
    // Indexes into Database::families (0-based) of the marriages in which
    // this person is a spouse, in the order of the marriage chain.
    std::vector<std::size_t> spouseIn;
    bool deleted = false;
    // What the GEDCOM file says that the PAF record cannot hold.
    paf::TreePerson tree;
};

inline constexpr std::size_t kNoPerson = static_cast<std::size_t>(-1);

struct Family {
    std::size_t husband = kNoPerson;  // index into Database::people
    std::size_t wife = kNoPerson;
    std::vector<std::size_t> children;  // in sibling-chain order
    Event marriage;
    bool divorced = false;
    bool deleted = false;
    paf::TreeFamily tree;
};

// Person i has RIN i + 1; family j has MRIN j + 1. Deleted entries keep
// their numbers and are chained from the file header.
struct Database {
    std::vector<Person> people;
    std::vector<Family> families;
};

}  // namespace talverine::pafwrite
