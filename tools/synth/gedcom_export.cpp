#include "synth/gedcom_export.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace talverine::synth {
namespace {

using pafwrite::Database;
using pafwrite::Event;
using pafwrite::kNoPerson;
using pafwrite::Person;

// Unicode code points of the PC character set's bytes 128 to 255.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string joinPlace(const pafwrite::Place& place) {
    std::size_t levels = place.size();
    while (levels > 0 && place[levels - 1].empty()) --levels;
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) {
        if (i > 0) text += ", ";
        text += place[i];
    }
    return utf8FromPc(text);
}

void writeEvent(std::ostream& out, const char* tag, const Event& event) {
    const std::string date = gedcomDate(event.date);
    const std::string place = joinPlace(event.place);
    if (date.empty() && place.empty()) return;
    out << "1 " << tag << '\n';
    if (!date.empty()) out << "2 DATE " << date << '\n';
    if (!place.empty()) out << "2 PLAC " << place << '\n';
}

bool isPrefixTitle(std::string_view title) {
    return title == "Rev." || title == "Dr." || title == "Capt." || title == "Col.";
}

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
    out << "1 NAME " << utf8FromPc(name) << '\n';
    if (!given.empty()) out << "2 GIVN " << utf8FromPc(given) << '\n';
    if (!p.surname.empty()) out << "2 SURN " << utf8FromPc(p.surname) << '\n';
    if (!p.title.empty()) out << (prefix ? "2 NPFX " : "2 NSFX ") << utf8FromPc(p.title) << '\n';
}

}  // namespace

std::string utf8FromPc(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        appendUtf8(out, byte < 0x80 ? char32_t{byte} : char32_t{kUpperHalf[byte - 0x80]});
    }
    return out;
}

std::string gedcomDate(const paf::PafDate& date) {
    const paf::DateParts parts = paf::decodeDate(date);
    const int code = paf::monthCodeOf(date);
    if (parts.year == 0 && code == 0 && parts.day == 0) return {};

    std::string phrase;
    if (code == paf::kSeeNoteMonth) {
        phrase = "SEE NOTE";
    } else if (parts.day != 0 && code == 0) {
        phrase = "day " + std::to_string(parts.day) + ", month unknown";
    } else if (parts.year == 0) {
        phrase = parts.day != 0 ? std::to_string(parts.day) + ' ' + kMonths[code - 1] : kMonths[code - 1];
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
    if (code != 0) text += std::string(kMonths[code - 1]) + ' ';
    return text + std::to_string(parts.year);
}

void writeGedcom(const Database& database, std::ostream& out) {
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
        out << "1 SEX " << (p.sex == 'M' ? 'M' : p.sex == 'F' ? 'F' : 'U') << '\n';
        writeEvent(out, "BIRT", p.birth);
        writeEvent(out, "CHR", p.christening);
        writeEvent(out, "DEAT", p.death);
        writeEvent(out, "BURI", p.burial);
        if (!p.idNumber.empty()) out << "1 REFN " << utf8FromPc(p.idNumber) << '\n';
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
