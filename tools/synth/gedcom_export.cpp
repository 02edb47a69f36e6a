/*
 * Writes a database as GEDCOM lines: a header, the individuals, the families and a trailer. The
 * parents of each person are first gathered from the child lists of the families, so that the link
 * can be written from both sides. writeName and writeEvent write the lines under an individual,
 * and writeEvent serves marriages too, with gedcomDate turning packed dates into text. Record
 * numbers are vector positions plus one, so deleted records leave gaps and the pointers stay
 * right.
 */
#include "synth/gedcom_export.hpp"

#include <array>
#include <vector>

#include "platform/cp437.hpp"

namespace talverine::synth {
namespace {

using pafwrite::Database;
using pafwrite::Event;
using pafwrite::kNoPerson;
using pafwrite::Person;

constexpr std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Empty levels at the end are dropped, but those before a filled one keep their commas, so that
// each part stays at its level: {"", "Kent", "", ""} gives ", Kent".
std::string joinPlace(const pafwrite::Place& place) {
    std::size_t levels = place.size();
    while (levels > 0 && place[levels - 1].empty()) --levels;
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) {
        if (i > 0) text += ", ";
        text += place[i];
    }
    return platform::toUtf8(text);
}

void writeEvent(std::ostream& out, const char* tag, const Event& event) {
    const std::string date = gedcomDate(event.date);
    const std::string place = joinPlace(event.place);
    // An event with neither would leave a tag line with nothing under it.
    if (date.empty() && place.empty()) return;
    out << "1 " << tag << '\n';
    if (!date.empty()) out << "2 DATE " << date << '\n';
    if (!place.empty()) out << "2 PLAC " << place << '\n';
}

bool isPrefixTitle(std::string_view title) {
    return title == "Rev." || title == "Dr." || title == "Capt." || title == "Col.";
}

// A title after the name stands both in the NAME value and on its own line: John, Smith and Jr.
// give "John /Smith/ Jr." and "2 NSFX Jr.". The slashes are written even around an empty surname.
void writeName(std::ostream& out, const Person& p) {
    std::string given;
    for (const std::string* part : {&p.given1, &p.given2, &p.given3}) {
        if (part->empty()) continue;
        if (!given.empty()) given += ' ';
        given += *part;
    }
    // A title that goes before the name has only its own line: in the NAME
    // value it would read as a given name.
    const bool prefix = isPrefixTitle(p.title);
    std::string name = given;
    if (!given.empty()) name += ' ';
    name += '/' + p.surname + '/';
    if (!p.title.empty() && !prefix) name += ' ' + p.title;
    out << "1 NAME " << platform::toUtf8(name) << '\n';
    if (!given.empty()) out << "2 GIVN " << platform::toUtf8(given) << '\n';
    if (!p.surname.empty()) out << "2 SURN " << platform::toUtf8(p.surname) << '\n';
    if (!p.title.empty()) out << (prefix ? "2 NPFX " : "2 NSFX ") << platform::toUtf8(p.title) << '\n';
}

}  // namespace

// The phrase cases come first and leave out the modifier. Day 12 of an unknown month in 1850 gives
// "INT 1850 (day 12, month unknown)", and 12 May without a year gives "(12 MAY)". What remains has
// a year, and a month whenever it has a day: about May 1850 is "ABT MAY 1850".
std::string gedcomDate(const paf::PafDate& date) {
    const paf::DateParts parts = paf::decodeDate(date);
    const bool seeNote = paf::monthCodeOf(date) == paf::kSeeNoteMonth;
    if (parts.year == 0 && parts.month == 0 && parts.day == 0 && !seeNote) return {};
    const std::string month = parts.month != 0 ? kMonths[static_cast<std::size_t>(parts.month - 1)] : "";

    std::string phrase;
    if (seeNote) {
        phrase = "SEE NOTE";
    } else if (parts.day != 0 && parts.month == 0) {
        phrase = "day " + std::to_string(parts.day) + ", month unknown";
    } else if (parts.year == 0) {
        phrase = parts.day != 0 ? std::to_string(parts.day) + ' ' + month : month;
    }
    if (!phrase.empty()) {
        if (parts.year == 0) return '(' + phrase + ')';
        return "INT " + std::to_string(parts.year) + " (" + phrase + ')';
    }

    std::string text;
    switch (paf::modifierOf(date)) {
        case paf::DateModifier::Before: text = "BEF "; break;
        case paf::DateModifier::About: text = "ABT "; break;
        case paf::DateModifier::After: text = "AFT "; break;
        case paf::DateModifier::Plain: break;
    }
    if (parts.day != 0) text += std::to_string(parts.day) + ' ';
    if (!month.empty()) text += month + ' ';
    return text + std::to_string(parts.year);
}

void writeGedcom(const Database& database, std::ostream& out) {
    // The family index for each child, kNoPerson where there is none. A child listed in two
    // families keeps the later one, and an index beyond the people is passed over.
    std::vector<std::size_t> parentsOf(database.people.size(), kNoPerson);
    for (std::size_t j = 0; j < database.families.size(); ++j) {
        if (database.families[j].deleted) continue;
        for (const std::size_t child : database.families[j].children) {
            if (child < parentsOf.size()) parentsOf[child] = j;
        }
    }

    out << "0 HEAD\n1 SOUR TALVERINE-SYNTH\n2 NAME talverine-synth\n1 GEDC\n2 VERS 5.5.1\n"
           "2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
    for (std::size_t i = 0; i < database.people.size(); ++i) {
        const Person& p = database.people[i];
        if (p.deleted) continue;
        out << "0 @I" << i + 1 << "@ INDI\n";
        writeName(out, p);
        // A sex other than M or F, such as the blank the generator gives some infants, becomes U.
        out << "1 SEX " << (p.sex == 'M' ? 'M' : p.sex == 'F' ? 'F' : 'U') << '\n';
        writeEvent(out, "BIRT", p.birth);
        writeEvent(out, "CHR", p.christening);
        writeEvent(out, "DEAT", p.death);
        writeEvent(out, "BURI", p.burial);
        if (!p.idNumber.empty()) out << "1 REFN " << platform::toUtf8(p.idNumber) << '\n';
        for (const std::size_t family : p.spouseIn) out << "1 FAMS @F" << family + 1 << "@\n";
        if (parentsOf[i] != kNoPerson) out << "1 FAMC @F" << parentsOf[i] + 1 << "@\n";
    }
    for (std::size_t j = 0; j < database.families.size(); ++j) {
        const pafwrite::Family& f = database.families[j];
        if (f.deleted) continue;
        out << "0 @F" << j + 1 << "@ FAM\n";
        if (f.husband != kNoPerson) out << "1 HUSB @I" << f.husband + 1 << "@\n";
        if (f.wife != kNoPerson) out << "1 WIFE @I" << f.wife + 1 << "@\n";
        for (const std::size_t child : f.children) out << "1 CHIL @I" << child + 1 << "@\n";
        writeEvent(out, "MARR", f.marriage);
        if (f.divorced) out << "1 DIV Y\n";
    }
    out << "0 TRLR\n";
}

}  // namespace talverine::synth
