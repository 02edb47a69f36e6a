/*
 * Turns a PersonTable into tab-separated text and back. tableText writes a heading, two counts,
 * then a line for each person and each family; parseTable takes lines in that order from Lines,
 * splits them with fieldsOf and decodes the fields with getText and getNote. The parse is all or
 * nothing: a missing line, an unknown escape or a line left over gives no table. The field order
 * stands in both tableText and parseTable, so a change to one needs the same change in the other.
 */
#include "paf/person_table.hpp"

#include <charconv>

namespace talverine::paf {

namespace {

// parseTable compares the whole line, so if the meaning of a field changes, this text must change
// too, or older files would be read by the new rules.
constexpr std::string_view kHeading = "talverine person table 1";
// Far above what 32 767 people and as many families need.
constexpr std::uint64_t kMostTableBytes = 64ull * 1024 * 1024;
// A person is eight texts, the died flag and four date notes; a family is two texts and one note.
constexpr std::size_t kPersonFields = 13, kFamilyFields = 3;

// Escaping leaves raw tabs and line ends as separators only, so a reader can split first and
// unescape afterwards. The backslash is doubled because a text holding a backslash and a "t" would
// otherwise come back as a tab.
void putText(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
}

// Two digits taken from the enumerator values: Before (4) with Hebrew (2) gives "42". Reordering
// either enum would change the meaning of files already written.
void putNote(std::string& out, const DateNote& note) {
    out += static_cast<char>('0' + static_cast<int>(note.qualifier));
    out += static_cast<char>('0' + static_cast<int>(note.calendar));
}

// Into `text`; false when an escape is not one the table writes.
bool getText(std::string_view field, std::string& text) {
    // Most texts hold nothing escaped.
    if (field.find('\\') == std::string_view::npos) {
        text.assign(field);
        return true;
    }
    text.clear();
    // Unescaping only shortens a text, so this one reservation is enough.
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        // Steps on to the escaped character; a field that ends in a lone backslash is refused.
        if (++i == field.size()) return false;
        const char c = field[i];
        if (c == 't') text += '\t';
        else if (c == 'n') text += '\n';
        else if (c == '\\') text += '\\';
        else return false;
    }
    return true;
}

std::optional<DateNote> getNote(std::string_view field) {
    if (field.size() != 2) return std::nullopt;
    const int qualifier = field[0] - '0', calendar = field[1] - '0';
    // The upper limits hold only while Period and Other stay the last enumerators.
    if (qualifier < 0 || qualifier > static_cast<int>(DateQualifier::Period) || calendar < 0 ||
        calendar > static_cast<int>(DateCalendar::Other))
        return std::nullopt;
    return DateNote{static_cast<DateQualifier>(qualifier), static_cast<DateCalendar>(calendar)};
}

// The fields of one line, split at tabs, into `fields`.
void fieldsOf(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    for (;;) {
        const std::size_t tab = line.find('\t');
        // Without a tab this takes the whole rest, so an empty line gives one empty field and a
        // trailing tab gives an empty last one.
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return;
        line.remove_prefix(tab + 1);
    }
}

// The number must follow one space and run to the end of the line: "people 12" gives 12, while
// "people 12 " and "people -1" give nothing.
std::optional<std::size_t> countAfter(std::string_view line, std::string_view word) {
    if (!line.starts_with(word) || line.size() <= word.size() || line[word.size()] != ' ') return std::nullopt;
    std::size_t count = 0;
    const char* begin = line.data() + word.size() + 1;
    const auto [end, error] = std::from_chars(begin, line.data() + line.size(), count);
    if (error != std::errc() || end != line.data() + line.size() || count > 32767) return std::nullopt;
    return count;
}

// The lines are views into the given text, which must outlive them. A final line end adds no empty
// line, but an empty line before it is returned as one.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}
    std::optional<std::string_view> next() {
        if (rest_.empty()) return std::nullopt;
        const std::size_t end = rest_.find('\n');
        const std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return line;
    }

private:
    std::string_view rest_;
};

}  // namespace

// RIN 1 is at index 0; a number outside the table gives null. The pointer lasts only until the
// vector is resized or destroyed.
const TreePerson* PersonTable::person(std::int32_t rin) const {
    return rin >= 1 && static_cast<std::size_t>(rin) <= people.size() ? &people[static_cast<std::size_t>(rin) - 1]
                                                                      : nullptr;
}

const TreeFamily* PersonTable::family(std::int32_t mrin) const {
    return mrin >= 1 && static_cast<std::size_t>(mrin) <= families.size()
               ? &families[static_cast<std::size_t>(mrin) - 1]
               : nullptr;
}

std::string tableText(const PersonTable& table) {
    std::string out;
    out += kHeading;
    out += "\npeople " + std::to_string(table.people.size()) + "\nfamilies " + std::to_string(table.families.size()) +
           "\n";
    for (const TreePerson& p : table.people) {
        for (const std::string* text :
             {&p.uid, &p.xref, &p.given, &p.surname, &p.surnameCapitals, &p.title, &p.suffix, &p.nickname}) {
            putText(out, *text);
            out += '\t';
        }
        // No tab is needed before the flag, since each text left one behind it; the notes put
        // theirs in front. That makes 12 tabs for 13 fields.
        out += p.died ? '1' : '0';
        for (const DateNote* note : {&p.birth, &p.christening, &p.death, &p.burial}) {
            out += '\t';
            putNote(out, *note);
        }
        out += '\n';
    }
    for (const TreeFamily& f : table.families) {
        putText(out, f.uid);
        out += '\t';
        putText(out, f.xref);
        out += '\t';
        putNote(out, f.marriage);
        out += '\n';
    }
    return out;
}

std::optional<PersonTable> parseTable(std::string_view text) {
    Lines lines(text);
    const auto heading = lines.next();
    const auto peopleLine = lines.next();
    const auto familiesLine = lines.next();
    if (!heading || *heading != kHeading || !peopleLine || !familiesLine) return std::nullopt;
    const auto people = countAfter(*peopleLine, "people");
    const auto families = countAfter(*familiesLine, "families");
    if (!people || !families) return std::nullopt;
    PersonTable table;
    // Sized before reading, so position gives the number: the first line after the counts becomes
    // RIN 1.
    table.people.resize(*people);
    table.families.resize(*families);
    std::vector<std::string_view> fields;
    for (TreePerson& p : table.people) {
        const auto line = lines.next();
        if (!line) return std::nullopt;
        fieldsOf(*line, fields);
        // The field count is tested first because the indexes used from here on rely on it.
        if (fields.size() != kPersonFields || (fields[8] != "0" && fields[8] != "1")) return std::nullopt;
        std::string* texts[] = {&p.uid,   &p.xref,   &p.given,   &p.surname, &p.surnameCapitals,
                                &p.title, &p.suffix, &p.nickname};
        for (std::size_t i = 0; i < std::size(texts); ++i)
            if (!getText(fields[i], *texts[i])) return std::nullopt;
        p.died = fields[8] == "1";
        DateNote* notes[] = {&p.birth, &p.christening, &p.death, &p.burial};
        for (std::size_t i = 0; i < std::size(notes); ++i) {
            const auto note = getNote(fields[9 + i]);
            if (!note) return std::nullopt;
            *notes[i] = *note;
        }
    }
    for (TreeFamily& f : table.families) {
        const auto line = lines.next();
        if (!line) return std::nullopt;
        fieldsOf(*line, fields);
        if (fields.size() != kFamilyFields) return std::nullopt;
        const auto note = getNote(fields[2]);
        if (!getText(fields[0], f.uid) || !getText(fields[1], f.xref) || !note) return std::nullopt;
        f.marriage = *note;
    }
    // Even one extra empty line at the end is refused.
    if (lines.next()) return std::nullopt;
    return table;
}

std::optional<PersonTable> readPersonTable(const platform::Disk& disk, std::string_view dataDirectory) {
    // The two parts are joined as they are, so the directory must end in its own separator.
    const auto file = disk.openRead(std::string(dataDirectory) + std::string(kPersonTableFile));
    if (!file) return std::nullopt;
    const std::uint64_t size = file->size();
    // Checked before the buffer is allocated to the file's size.
    if (size > kMostTableBytes) return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    if (file->readAt(0, std::as_writable_bytes(std::span(text))) != text.size() || file->failed()) return std::nullopt;
    return parseTable(text);
}

}  // namespace talverine::paf
