#pragma once
// What a database converted from a GEDCOM file keeps beside its PAF files
// (PEOPLE.TBL in the same folder) of what PAF 2 cannot hold, by RIN and
// MRIN: the file's identities, the names as written in UTF-8, whether a
// person is known to have died, and how sure each kept date is. A PAF
// database has no table; its record texts serve.
//
// The file is text: a heading line with the format's version, the counts,
// then one line per RIN and one per MRIN, fields split by tabs, in which a
// tab, a line end and a backslash are written as \t, \n and \\.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paf/date_qualifier.hpp"
#include "platform/disk.hpp"

namespace talverine::paf {

inline constexpr std::string_view kPersonTableFile = "PEOPLE.TBL";

struct DateNote {
    DateQualifier qualifier = DateQualifier::Exact;
    DateCalendar calendar = DateCalendar::Gregorian;
    bool operator==(const DateNote&) const = default;
};

struct TreePerson {
    std::string uid;   // _UID or UID; empty when the file gives none
    std::string xref;  // the cross-reference without its @ signs
    std::string given, surname, title, suffix, nickname;  // UTF-8, as written
    std::string surnameCapitals;  // the surname upper-cased by Unicode's rules
    bool died = false;
    DateNote birth, christening, death, burial;
    bool operator==(const TreePerson&) const = default;
};

struct TreeFamily {
    std::string uid;
    std::string xref;
    DateNote marriage;
    bool operator==(const TreeFamily&) const = default;
};

struct PersonTable {
    std::vector<TreePerson> people;    // RIN 1 first
    std::vector<TreeFamily> families;  // MRIN 1 first
    bool operator==(const PersonTable&) const = default;

    const TreePerson* person(std::int32_t rin) const;
    const TreeFamily* family(std::int32_t mrin) const;
};

std::string tableText(const PersonTable& table);
// Nothing when the text is not a table of this version.
std::optional<PersonTable> parseTable(std::string_view text);

// The table in the data directory; nothing when there is none or it
// cannot be read.
std::optional<PersonTable> readPersonTable(const platform::Disk& disk, std::string_view dataDirectory);

}  // namespace talverine::paf
