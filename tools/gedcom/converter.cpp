/*
 * Turns the bytes of a GEDCOM file into a PAF database in memory and then has it written to disk.
 * convertGedcom settles the character set, parses the lines, checks the header and the record
 * limits, and hands the records to Converter. Converter goes over them twice, first giving records
 * their indexes and then filling them in, so a pointer may name a record that comes later. What is
 * cut, replaced or left out is counted on the way, and summaryText prints those counts.
 * convertFile wraps this with reading the input and calling the writer.
 */
#include "gedcom/converter.hpp"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "gedcom/charset.hpp"
#include "gedcom/dates.hpp"
#include "gedcom/lines.hpp"
#include "gedcom/pc_text.hpp"
#include "pafwrite/name_table.hpp"

namespace talverine::gedcom {

namespace {

using pafwrite::Database;
using pafwrite::Event;
using pafwrite::Family;
using pafwrite::Person;
using pafwrite::Place;

constexpr std::size_t kIdNumberSize = 10;

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The words are views into the caller's text, so that text must outlive them. This is why callers
// keep the decoded string in a local variable instead of passing a temporary.
std::vector<std::u32string_view> wordsOf(std::u32string_view text) {
    std::vector<std::u32string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Builds one database from one list of records. Call indexRecords, then convertRecords with the
// same list, then takeDatabase. A person's or family's index is its position among the INDI or FAM
// records, and links between records are stored as these indexes.
class Converter {
public:
    Converter(Charset charset, ConversionStats& stats) : charset_(charset), stats_(stats) {}

    void indexRecords(const std::vector<Node>& records) {
        for (const Node& record : records) {
            if (record.tag == "INDI") {
                // emplace keeps the first entry when an xref occurs twice, so pointers lead to the
                // first record. The later record, like one without an xref, still gets its own
                // slot, which keeps positions in step with the counters in convertRecords.
                if (!record.xref.empty()) people_.emplace(record.xref, database_.people.size());
                database_.people.emplace_back();
            } else if (record.tag == "FAM") {
                if (!record.xref.empty()) families_.emplace(record.xref, database_.families.size());
                database_.families.emplace_back();
            }
        }
    }

    void convertRecords(const std::vector<Node>& records) {
        // These counters must advance exactly as indexRecords added slots, once per INDI or FAM,
        // or data would land in another record.
        std::size_t person = 0, family = 0;
        // convertIndividual pushes into fams_[index], so every person needs a list before the loop
        // starts.
        fams_.resize(database_.people.size());
        for (const Node& record : records) {
            if (record.tag == "INDI") convertIndividual(record, person++);
            if (record.tag == "FAM") convertFamily(record, family++);
        }
        // Runs last because it compares each person's FAMS list with the husbands and wives of all
        // families, which are final only after the loop.
        linkSpouses();
    }

    // Meant to be called once, at the end: it moves the database out, and a second call would add
    // the text counts to the statistics again.
    Database takeDatabase() {
        stats_.individuals = database_.people.size();
        stats_.families = database_.families.size();
        stats_.textsCut += text_.textsCut;
        stats_.charactersTransliterated += text_.charactersTransliterated;
        stats_.charactersDropped += text_.charactersDropped;
        return std::move(database_);
    }

private:
    std::string pcText(std::u32string_view text) { return toPcText(text, pafwrite::kMaxNameText, text_); }
    std::string pcText(std::string_view bytes) { return pcText(decodeText(bytes, charset_)); }

    void convertIndividual(const Node& record, std::size_t index) {
        Person& person = database_.people[index];
        const Node* christening = record.child("CHR");
        // BAPM is used only when the record has no CHR at all; a CHR without date or place still
        // wins.
        if (!christening) christening = record.child("BAPM");
        convertEvent(record.child("BIRT"), person.birth);
        convertEvent(christening, person.christening);
        convertEvent(record.child("DEAT"), person.death);
        convertEvent(record.child("BURI"), person.burial);
        if (const Node* name = record.child("NAME")) convertName(*name, record.child("TITL"), person);
        if (const Node* sex = record.child("SEX")) {
            const std::u32string code = decodeText(sex->value, charset_);
            const auto words = wordsOf(code);
            // Only a single letter counts, so "M" or "f" sets the sex, while "Male" leaves the
            // default.
            if (!words.empty() && words[0].size() == 1) {
                const char32_t c = words[0][0];
                if (c == 'M' || c == 'm') person.sex = 'M';
                if (c == 'F' || c == 'f') person.sex = 'F';
            }
        }
        if (const Node* refn = record.child("REFN")) {
            // A separate counter, because a cut here belongs to idNumbersCut and not to the cut
            // names and places that text_ collects.
            TextStats idStats;
            person.idNumber = toPcText(decodeText(refn->value, charset_), kIdNumberSize, idStats);
            stats_.idNumbersCut += idStats.textsCut;
            stats_.charactersTransliterated += idStats.charactersTransliterated;
            stats_.charactersDropped += idStats.charactersDropped;
        }
        for (const Node& node : record.children) {
            if (node.tag != "FAMS") continue;
            // Only the existence of the family is checked here. Whether it names this person as a
            // spouse, and whether it is repeated, is decided in linkSpouses.
            if (const auto family = resolve(families_, node.value)) fams_[index].push_back(*family);
        }
    }

    void convertName(const Node& name, const Node* individualTitle, Person& person) {
        const std::u32string text = decodeText(name.value, charset_);
        // "Anna Maria /Berg/ Jr" gives the given names "Anna Maria ", the surname "Berg" and the
        // suffix " Jr". Without a slash the whole text is given names; without a closing slash the
        // surname runs to the end.
        std::u32string_view given = text, surname, suffix;
        if (const std::size_t open = text.find(U'/'); open != std::u32string::npos) {
            given = std::u32string_view(text).substr(0, open);
            surname = std::u32string_view(text).substr(open + 1);
            if (const std::size_t close = surname.find(U'/'); close != std::u32string_view::npos) {
                suffix = surname.substr(close + 1);
                surname = surname.substr(0, close);
            }
        }
        // Declared outside the if below because given and surname may become views into these
        // strings and are read until the end of the method.
        std::u32string givenPieces, surnamePieces;
        if (wordsOf(given).empty() && wordsOf(surname).empty()) {
            // A NAME without a value may still have its pieces.
            if (const Node* givn = name.child("GIVN")) givenPieces = decodeText(givn->value, charset_);
            if (const Node* surn = name.child("SURN")) surnamePieces = decodeText(surn->value, charset_);
            given = givenPieces;
            surname = surnamePieces;
        }
        const auto words = wordsOf(given);
        if (!words.empty()) person.given1 = pcText(words[0]);
        if (words.size() > 1) person.given2 = pcText(words[1]);
        if (words.size() > 2) {
            // Joins the third and later words with single blanks: "Anna Maria Luise Eva" puts
            // "Luise Eva" into given3.
            std::u32string rest;
            for (std::size_t i = 2; i < words.size(); ++i) {
                if (!rest.empty()) rest.push_back(U' ');
                rest += words[i];
            }
            person.given3 = pcText(rest);
        }
        person.surname = pcText(surname);
        person.title = pcText(suffix);
        // The order is the precedence. A source is tried only while the title is still empty, so
        // one that converts to an empty text lets the next have its turn.
        for (const Node* title : {name.child("NSFX"), name.child("NPFX"), individualTitle}) {
            if (person.title.empty() && title) person.title = pcText(title->value);
        }
    }

    // Leaves the event untouched when the node is absent, so callers can pass the result of
    // child() directly.
    void convertEvent(const Node* node, Event& event) {
        if (!node) return;
        if (const Node* date = node->child("DATE")) {
            const std::u32string text = decodeText(date->value, charset_);
            std::string ascii;
            // Each character outside ASCII becomes a single '?', which gives readDate plain
            // one-byte text and keeps word boundaries in place.
            for (const char32_t c : text) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
            const DateReading reading = readDate(ascii);
            if (reading.outcome == DateOutcome::NotUnderstood) ++stats_.datesNotUnderstood;
            if (reading.outcome == DateOutcome::BeforeChrist) ++stats_.datesBeforeChrist;
            // Assigned whatever the outcome, since readings that failed carry a default date.
            event.date = reading.date;
        }
        if (const Node* place = node->child("PLAC")) event.place = convertPlace(place->value);
    }

    Place convertPlace(std::string_view bytes) {
        const std::u32string text = decodeText(bytes, charset_);
        std::vector<std::u32string_view> levels;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = text.find(U',', start);
            // At the last level comma is npos, and substr clips the oversized length to the end of
            // the text. An empty value therefore still yields one empty level.
            levels.push_back(std::u32string_view(text).substr(start, comma - start));
            if (comma == std::u32string::npos) break;
            start = comma + 1;
        }
        std::size_t first = 0;
        // With six levels, first becomes 2: levels 2 to 5 move to place[0] to place[3], and levels
        // 0 and 1 are left out. Blank levels among those left out are not counted.
        if (levels.size() > 4) {
            first = levels.size() - 4;
            for (std::size_t i = 0; i < first; ++i) stats_.placeLevelsDropped += wordsOf(levels[i]).empty() ? 0 : 1;
        }
        Place place;
        for (std::size_t i = first; i < levels.size(); ++i) place[i - first] = pcText(levels[i]);
        return place;
    }

    void convertFamily(const Node& record, std::size_t index) {
        Family& family = database_.families[index];
        for (const Node& node : record.children) {
            if (node.tag == "HUSB" || node.tag == "WIFE") {
                // resolve counts a pointer that leads nowhere, so the branch for a missing spouse
                // just continues; counting there too would count it twice.
                const auto spouse = resolve(people_, node.value);
                std::size_t& slot = node.tag == "HUSB" ? family.husband : family.wife;
                if (!spouse) continue;
                if (slot != pafwrite::kNoPerson) {
                    ++stats_.pointersDropped;  // a second husband or wife
                } else {
                    slot = *spouse;
                }
            } else if (node.tag == "CHIL") {
                if (const auto child = resolve(people_, node.value)) family.children.push_back(*child);
            } else if (node.tag == "MARR") {
                convertEvent(&node, family.marriage);
            } else if (node.tag == "DIV") {
                const std::u32string value = decodeText(node.value, charset_);
                const auto words = wordsOf(value);
                // DIV with the single word N says there was no divorce. Any other value, including
                // an empty one, marks the family as divorced.
                if (!(words.size() == 1 && (words[0] == U"N" || words[0] == U"n"))) family.divorced = true;
            }
        }
        // When one person is named as both husband and wife, the husband's place is kept. The
        // first condition keeps a family with neither spouse from being counted as such a clash.
        if (family.wife != pafwrite::kNoPerson && family.wife == family.husband) {
            family.wife = pafwrite::kNoPerson;
            ++stats_.pointersDropped;
        }
        // A child once, and never a parent of itself.
        std::vector<std::size_t> children;
        // Done after the whole record has been read, because HUSB or WIFE may follow the CHIL
        // lines. The children that stay keep their order in the file.
        for (const std::size_t child : family.children) {
            const bool repeated = std::find(children.begin(), children.end(), child) != children.end();
            if (repeated || child == family.husband || child == family.wife) {
                ++stats_.pointersDropped;
            } else {
                children.push_back(child);
            }
        }
        family.children = std::move(children);
    }

    // The families' HUSB and WIFE say who the spouses are; FAMS gives the
    // order of a person's marriages, and families it leaves out follow.
    void linkSpouses() {
        // For each person, the families that name them as husband or wife, in file order.
        // convertFamily has made sure the two differ, so a family appears at most once in a
        // person's list.
        std::vector<std::vector<std::size_t>> named(database_.people.size());
        for (std::size_t f = 0; f < database_.families.size(); ++f) {
            const Family& family = database_.families[f];
            if (family.husband != pafwrite::kNoPerson) named[family.husband].push_back(f);
            if (family.wife != pafwrite::kNoPerson) named[family.wife].push_back(f);
        }
        for (std::size_t p = 0; p < database_.people.size(); ++p) {
            std::vector<std::size_t>& chain = database_.people[p].spouseIn;
            // Example: FAMS lists F3, F1, F3 while F1, F2 and F3 name the person. The chain
            // becomes F3, F1 here, the second F3 is counted as dropped, and the next loop appends
            // F2.
            for (const std::size_t f : fams_[p]) {
                const bool spouse = std::find(named[p].begin(), named[p].end(), f) != named[p].end();
                const bool listed = std::find(chain.begin(), chain.end(), f) != chain.end();
                if (spouse && !listed) {
                    chain.push_back(f);
                } else {
                    ++stats_.pointersDropped;
                }
            }
            // Families added here are not counted, as nothing is lost: the link was only missing
            // from the person's own record.
            for (const std::size_t f : named[p]) {
                if (std::find(chain.begin(), chain.end(), f) == chain.end()) chain.push_back(f);
            }
        }
    }

    // The record a pointer value (@I1@) names; counted when there is none.
    std::optional<std::size_t> resolve(const std::unordered_map<std::string, std::size_t>& index, std::string_view value) {
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        // The length test refuses "@@", which has no name inside. For "@I1@" the lookup uses "I1",
        // so the index keys must be xrefs without the signs.
        if (value.size() > 2 && value.front() == '@' && value.back() == '@') {
            const auto found = index.find(std::string(value.substr(1, value.size() - 2)));
            if (found != index.end()) return found->second;
        }
        // Reached both by a value that is not a pointer and by a pointer to an unknown record.
        // Callers must not count these again.
        ++stats_.pointersDropped;
        return std::nullopt;
    }

    Charset charset_;
    // A reference to the caller's statistics, which must outlive the converter.
    ConversionStats& stats_;
    // Collects the counts of all pcText calls; they reach stats_ only through takeDatabase.
    TextStats text_;
    Database database_;
    std::unordered_map<std::string, std::size_t> people_, families_;
    std::vector<std::vector<std::size_t>> fams_;  // per person: FAMS in file order
};

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// On failure ok stays false and error holds the sentence. The count of skipped lines is set even
// then, and the charset too once the HEAD check has passed.
ConversionResult convertGedcom(std::string_view gedcomBytes, const ConversionOptions& options) {
    ConversionResult result;
    std::optional<Charset> forced;
    // Must live as long as bytes, which becomes a view into it when the input was UTF-16.
    std::optional<std::string> fromUtf16 = utf16ToUtf8(gedcomBytes);
    std::string_view bytes = gedcomBytes;
    if (fromUtf16) {
        bytes = *fromUtf16;
        // The bytes are now UTF-8 whatever the header says, so forced overrides the CHAR line
        // below.
        forced = Charset::Utf8;
    } else if (withoutUtf8Mark(bytes).size() != bytes.size()) {
        bytes = withoutUtf8Mark(bytes);
        forced = Charset::Utf8;
    }

    const ParsedLines parsed = parseLines(bytes);
    result.stats.linesSkipped = parsed.linesSkipped;
    // Empty input has no records and ends here too, which also makes the later front() calls
    // valid.
    if (parsed.records.empty() || parsed.records.front().tag != "HEAD") {
        result.error = "this is not a GEDCOM file: it does not begin with a HEAD record";
        return result;
    }
    Charset charset = Charset::Utf8;
    if (forced) {
        charset = *forced;
    } else if (const Node* named = parsed.records.front().child("CHAR")) {
        std::string name = named->value;
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        // A header without CHAR, or with a name that charsetNamed does not know, is read as UTF-8.
        charset = charsetNamed(name).value_or(Charset::Utf8);
    }
    result.charset = std::string(charsetName(charset));

    std::size_t individuals = 0, families = 0;
    // Checked before any conversion, so a file over the limit costs no further work. With the
    // default limit, 32767 individuals pass and 32768 are refused.
    for (const Node& record : parsed.records) {
        individuals += record.tag == "INDI" ? 1 : 0;
        families += record.tag == "FAM" ? 1 : 0;
    }
    const std::string limit = ": a PAF 2 database holds at most " + std::to_string(options.maxRecords);
    if (individuals > options.maxRecords) {
        result.error = "the file holds " + counted(individuals, "individual", "individuals") + limit;
        return result;
    }
    if (families > options.maxRecords) {
        result.error = "the file holds " + counted(families, "family", "families") + limit;
        return result;
    }

    Converter converter(charset, result.stats);
    converter.indexRecords(parsed.records);
    converter.convertRecords(parsed.records);
    result.database = converter.takeDatabase();
    result.ok = true;
    return result;
}

FileConversionResult convertFile(const std::filesystem::path& input, const std::filesystem::path& outputFolder,
                                 const ConversionOptions& options) {
    FileConversionResult result;
    const std::string shown = input.string();
    std::error_code error;
    // This overload reports a failure through error and the status instead of throwing, so a path
    // that is not found becomes a plain message.
    const auto status = std::filesystem::status(input, error);
    if (!std::filesystem::exists(status)) {
        result.error = "cannot find the GEDCOM file " + shown;
        return result;
    }
    if (std::filesystem::is_directory(status)) {
        result.error = shown + " is a folder, not a GEDCOM file";
        return result;
    }
    std::ifstream in(input, std::ios::binary);
    std::ostringstream content;
    if (in.is_open()) content << in.rdbuf();
    // Only the input stream is tested. Inserting an empty buffer sets the fail bit on content, not
    // on in, so an empty file goes on and gets the message about the missing HEAD.
    if (!in.is_open() || in.bad()) {
        result.error = "cannot read the GEDCOM file " + shown;
        return result;
    }
    const std::string bytes = std::move(content).str();

    ConversionResult converted = convertGedcom(bytes, options);
    // Copied before the check so that the caller has the statistics and charset of a refused file
    // as well.
    result.stats = converted.stats;
    result.charset = converted.charset;
    if (!converted.ok) {
        result.error = shown + ": " + converted.error;
        return result;
    }
    // The writer is called only after the whole conversion has succeeded, so a refused GEDCOM file
    // does not touch the output folder.
    const pafwrite::WriteResult written = pafwrite::writeDatabase(converted.database, outputFolder);
    if (!written.ok) {
        result.error = "cannot write the PAF database: " + written.error;
        return result;
    }
    result.ok = true;
    result.written = written.summary;
    return result;
}

std::string summaryText(const FileConversionResult& result) {
    std::ostringstream out;
    const ConversionStats& s = result.stats;
    out << "Individuals: " << result.written.individuals << "\n"
        << "Marriages: " << result.written.marriages << "\n"
        << "Name and place texts: " << result.written.names << "\n";
    // The first entry adds the cuts made during conversion to those reported by the writer.
    const std::pair<std::size_t, std::string_view> changes[] = {
        {s.textsCut + result.written.textsCut, "Names and places cut to 16 characters"},
        {s.idNumbersCut, "ID numbers cut to 10 characters"},
        {s.placeLevelsDropped, "Place levels left out (a place keeps its last four)"},
        {s.charactersTransliterated, "Characters replaced by near PC characters"},
        {s.charactersDropped, "Characters left out (the PC has nothing like them)"},
        {s.datesNotUnderstood, "Dates not understood, left empty"},
        {s.datesBeforeChrist, "Dates before Christ, left empty"},
        {s.pointersDropped, "Links to missing or disagreeing records left out"},
        {s.linesSkipped, "Lines that are not GEDCOM lines, skipped"},
    };
    bool any = false;
    for (const auto& [n, what] : changes) {
        if (n == 0) continue;
        out << what << ": " << n << "\n";
        any = true;
    }
    // Appears only when all the counts above are zero, so the report says outright that nothing
    // was lost.
    if (!any) out << "Nothing was cut, replaced or left out.\n";
    return out.str();
}

}  // namespace talverine::gedcom
