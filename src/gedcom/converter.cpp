#include "gedcom/converter.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "gedcom/charset.hpp"
#include "gedcom/dates.hpp"
#include "gedcom/lines.hpp"
#include "gedcom/pc_text.hpp"
#include "pafwrite/name_table.hpp"
#include "platform/cp437.hpp"

namespace talverine::gedcom {

namespace {

using pafwrite::Database;
using pafwrite::Event;
using pafwrite::Family;
using pafwrite::Person;
using pafwrite::Place;

constexpr std::size_t kIdNumberSize = 10;

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Words split at blanks, and at commas too when `commas` (given names).
std::vector<std::u32string_view> wordsOf(std::u32string_view text, bool commas = false) {
    const auto separates = [commas](char32_t c) { return isSpace(c) || (commas && c == U','); };
    std::vector<std::u32string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separates(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !separates(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::u32string_view trimmed(std::u32string_view text, std::u32string_view also = U"") {
    const auto drop = [also](char32_t c) { return isSpace(c) || also.find(c) != std::u32string_view::npos; };
    while (!text.empty() && drop(text.front())) text.remove_prefix(1);
    while (!text.empty() && drop(text.back())) text.remove_suffix(1);
    return text;
}

bool sameWord(std::u32string_view a, std::u32string_view b) {
    const auto upper = [](char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char32_t x, char32_t y) {
               return upper(x) == upper(y);
           });
}

bool isEmpty(const paf::PafDate& date) { return date == paf::PafDate{}; }

void noteExample(std::vector<std::string>& examples, std::string example) {
    if (examples.size() < 3) examples.push_back(std::move(example));
}

std::string utf8Of(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) platform::appendUtf8(out, c);
    return out;
}

std::string shownId(const Node& record) { return record.xref.empty() ? record.tag : "@" + record.xref + "@"; }

class Converter {
public:
    Converter(Charset charset, const ConversionOptions& options, ConversionStats& stats)
        : charset_(charset), dateOptions_{options.julianToGregorian, options.dayFirst}, progress_(options.progress),
          stats_(stats) {}

    void indexRecords(const std::vector<Node>& records) {
        for (const Node& record : records) {
            if (record.tag == "INDI") {
                noteId(record, people_.emplace(record.xref, database_.people.size()).second);
                database_.people.emplace_back();
            } else if (record.tag == "FAM") {
                noteId(record, families_.emplace(record.xref, database_.families.size()).second);
                database_.families.emplace_back();
            }
        }
    }

    void convertRecords(const std::vector<Node>& records) {
        std::size_t person = 0, family = 0;
        fams_.resize(database_.people.size());
        constexpr std::size_t kProgressStep = 1024;
        for (std::size_t done = 0; done < records.size(); ++done) {
            const Node& record = records[done];
            if (record.tag == "INDI") convertIndividual(record, person++);
            if (record.tag == "FAM") convertFamily(record, family++);
            if (progress_ && done % kProgressStep == 0) progress_(done, records.size());
        }
        linkSpouses();
    }

    Database takeDatabase() {
        stats_.individuals = database_.people.size();
        stats_.families = database_.families.size();
        stats_.textsCut += text_.textsCut;
        stats_.charactersTransliterated += text_.charactersTransliterated;
        stats_.charactersDropped += text_.charactersDropped;
        stats_.textsTransliterated += text_.textsTransliterated;
        stats_.examples.transliterated = text_.transliterated;
        return std::move(database_);
    }

private:
    std::string pcText(std::u32string_view text) { return toPcText(text, pafwrite::kMaxNameText, text_); }
    std::string pcText(std::string_view bytes) { return pcText(decodeText(bytes, charset_)); }

    // A record whose ID an earlier record has: links to the ID go to the first.
    void noteId(const Node& record, bool first) {
        if (record.xref.empty() || first) return;
        ++stats_.duplicateIds;
        noteExample(stats_.examples.duplicateIds, shownId(record));
    }

    // The first event of each kind is kept; later ones are counted.
    void firstOnly(const Node*& kept, const Node& node, const Node& record) {
        if (kept == nullptr) {
            kept = &node;
            return;
        }
        ++stats_.eventsLeftOut;
        noteExample(stats_.examples.eventsLeftOut, shownId(record) + " " + node.tag);
    }

    void convertIndividual(const Node& record, std::size_t index) {
        Person& person = database_.people[index];
        const Node *birth = nullptr, *christening = nullptr, *death = nullptr, *burial = nullptr;
        const Node *name = nullptr, *sex = nullptr, *refn = nullptr;
        for (const Node& node : record.children) {
            if (node.tag == "BIRT") firstOnly(birth, node, record);
            if (node.tag == "CHR" || node.tag == "BAPM") firstOnly(christening, node, record);
            if (node.tag == "DEAT") firstOnly(death, node, record);
            if (node.tag == "BURI") firstOnly(burial, node, record);
            if (node.tag == "NAME" && !name) name = &node;
            if (node.tag == "SEX" && !sex) sex = &node;
            if (node.tag == "REFN" && !refn) refn = &node;
            if (node.tag == "FAMS") {
                if (const auto family = resolve(families_, node.value)) fams_[index].push_back(*family);
            }
        }
        convertEvent(birth, person.birth);
        convertEvent(christening, person.christening);
        convertEvent(death, person.death);
        convertEvent(burial, person.burial);
        if (death && isEmpty(person.death.date)) keepDeathYear(*death, record, person);
        if (name) convertName(*name, record.child("TITL"), person);
        if (sex) {
            const std::u32string code = decodeText(sex->value, charset_);
            const auto words = wordsOf(code);
            if (!words.empty() && words[0].size() == 1) {
                const char32_t c = words[0][0];
                if (c == 'M' || c == 'm') person.sex = 'M';
                if (c == 'F' || c == 'f') person.sex = 'F';
            }
        }
        if (refn) {
            TextStats idStats;
            person.idNumber = toPcText(decodeText(refn->value, charset_), kIdNumberSize, idStats);
            stats_.idNumbersCut += idStats.textsCut;
            stats_.charactersTransliterated += idStats.charactersTransliterated;
            stats_.charactersDropped += idStats.charactersDropped;
        }
    }

    // A death known without a date the program can read ("1 DEAT Y", "2 DATE
    // DECEASED") keeps a year as a "SEE NOTE" date, so that the person does
    // not count as living; the year comes from the text, else the burial.
    void keepDeathYear(const Node& death, const Node& record, Person& person) {
        std::optional<int> year;
        if (const Node* date = death.child("DATE")) {
            const std::u32string text = decodeText(date->value, charset_);
            const std::string ascii = asciiOf(text);
            if (readDate(ascii, dateOptions_).outcome != DateOutcome::BeforeChrist) year = yearIn(ascii);
        }
        if (!year && paf::decodeDate(person.burial.date).year > 0) year = paf::decodeDate(person.burial.date).year;
        if (year) {
            person.death.date = paf::packDate(*year, paf::kSeeNoteMonth, 0, paf::DateModifier::Plain);
            ++stats_.deathsGivenYear;
            return;
        }
        ++stats_.deathsWithoutYear;
        noteExample(stats_.examples.deathsWithoutYear, shownId(record));
    }

    void convertName(const Node& name, const Node* individualTitle, Person& person) {
        const std::u32string text = decodeText(name.value, charset_);
        std::u32string_view given = text, surname, suffix;
        if (const std::size_t open = text.find(U'/'); open != std::u32string::npos) {
            given = std::u32string_view(text).substr(0, open);
            surname = std::u32string_view(text).substr(open + 1);
            if (const std::size_t close = surname.find(U'/'); close != std::u32string_view::npos) {
                suffix = surname.substr(close + 1);
                surname = surname.substr(0, close);
            }
        }
        // The pieces, where given, decide.
        const auto piece = [&](std::string_view tag) -> std::optional<std::u32string> {
            const Node* node = name.child(tag);
            if (!node) return std::nullopt;
            std::u32string value = decodeText(node->value, charset_);
            if (wordsOf(value).empty()) return std::nullopt;
            return value;
        };
        const auto givn = piece("GIVN"), surn = piece("SURN"), npfx = piece("NPFX"), nsfx = piece("NSFX");
        if (givn) given = *givn;
        if (surn) surname = *surn;
        if (nsfx) suffix = *nsfx;

        auto words = wordsOf(given, true);
        if (npfx && !givn) {
            // "Sir John": the prefix NPFX names is no given name.
            const auto prefix = wordsOf(*npfx, true);
            std::size_t n = 0;
            while (n < prefix.size() && n < words.size() && sameWord(prefix[n], words[n])) ++n;
            if (n == prefix.size()) words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(n));
        }
        if (!words.empty()) person.given1 = pcText(words[0]);
        if (words.size() > 1) person.given2 = pcText(words[1]);
        if (words.size() > 2) {
            std::u32string rest;
            for (std::size_t i = 2; i < words.size(); ++i) {
                if (!rest.empty()) rest.push_back(U' ');
                rest += words[i];
            }
            person.given3 = pcText(rest);
        }
        person.surname = pcText(surname);
        // ", 5th Baronet": the comma only joins the suffix to the name.
        person.title = pcText(trimmed(suffix, U","));
        if (person.title.empty() && npfx) person.title = pcText(*npfx);
        if (person.title.empty() && individualTitle) person.title = pcText(individualTitle->value);
    }

    static std::string asciiOf(std::u32string_view text) {
        std::string ascii;
        for (const char32_t c : text) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        return ascii;
    }

    void convertEvent(const Node* node, Event& event) {
        if (!node) return;
        if (const Node* date = node->child("DATE")) {
            const std::string ascii = asciiOf(decodeText(date->value, charset_));
            const DateReading reading = readDate(ascii, dateOptions_);
            if (reading.outcome == DateOutcome::NotUnderstood) {
                ++stats_.datesNotUnderstood;
                noteExample(stats_.examples.datesNotUnderstood, utf8Of(trimmed(decodeText(date->value, charset_))));
            }
            if (reading.outcome == DateOutcome::BeforeChrist) ++stats_.datesBeforeChrist;
            if (reading.calendarConverted && reading.outcome == DateOutcome::Read) ++stats_.calendarsConverted;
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
            levels.push_back(std::u32string_view(text).substr(start, comma - start));
            if (comma == std::u32string::npos) break;
            start = comma + 1;
        }
        if (levels.size() > 4) {
            // Levels of a longer place are told by their order alone: the
            // empty ones go, then all but the first and the last three.
            std::erase_if(levels, [](std::u32string_view level) { return wordsOf(level).empty(); });
            if (levels.size() > 4) {
                stats_.placeLevelsDropped += levels.size() - 4;
                ++stats_.placesShortened;
                const std::u32string_view shown = trimmed(text);
                noteExample(stats_.examples.placesShortened,
                            shown.size() > 40 ? utf8Of(shown.substr(0, 40)) + "..." : utf8Of(shown));
                levels.erase(levels.begin() + 1, levels.end() - 3);
            }
        }
        Place place;
        for (std::size_t i = 0; i < levels.size(); ++i) place[i] = pcText(levels[i]);
        return place;
    }

    void convertFamily(const Node& record, std::size_t index) {
        Family& family = database_.families[index];
        const Node *marriage = nullptr, *divorce = nullptr;
        for (const Node& node : record.children) {
            if (node.tag == "HUSB" || node.tag == "WIFE") {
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
                firstOnly(marriage, node, record);
            } else if (node.tag == "DIV") {
                firstOnly(divorce, node, record);
            }
        }
        convertEvent(marriage, family.marriage);
        if (divorce) {
            const std::u32string value = decodeText(divorce->value, charset_);
            const auto words = wordsOf(value);
            family.divorced = !(words.size() == 1 && (words[0] == U"N" || words[0] == U"n"));
        }
        if (family.wife != pafwrite::kNoPerson && family.wife == family.husband) {
            family.wife = pafwrite::kNoPerson;
            ++stats_.pointersDropped;
        }
        // A child once, and never a parent of itself.
        std::vector<std::size_t> children;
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
        std::vector<std::vector<std::size_t>> named(database_.people.size());
        for (std::size_t f = 0; f < database_.families.size(); ++f) {
            const Family& family = database_.families[f];
            if (family.husband != pafwrite::kNoPerson) named[family.husband].push_back(f);
            if (family.wife != pafwrite::kNoPerson) named[family.wife].push_back(f);
        }
        for (std::size_t p = 0; p < database_.people.size(); ++p) {
            std::vector<std::size_t>& chain = database_.people[p].spouseIn;
            for (const std::size_t f : fams_[p]) {
                const bool spouse = std::find(named[p].begin(), named[p].end(), f) != named[p].end();
                const bool listed = std::find(chain.begin(), chain.end(), f) != chain.end();
                if (spouse && !listed) {
                    chain.push_back(f);
                } else {
                    ++stats_.pointersDropped;
                }
            }
            for (const std::size_t f : named[p]) {
                if (std::find(chain.begin(), chain.end(), f) == chain.end()) chain.push_back(f);
            }
        }
    }

    // The record a pointer value (@I1@) names; counted when there is none.
    std::optional<std::size_t> resolve(const std::unordered_map<std::string, std::size_t>& index, std::string_view value) {
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        if (value.size() > 2 && value.front() == '@' && value.back() == '@') {
            const auto found = index.find(std::string(value.substr(1, value.size() - 2)));
            if (found != index.end()) return found->second;
        }
        ++stats_.pointersDropped;
        return std::nullopt;
    }

    Charset charset_;
    DateOptions dateOptions_;
    const std::function<void(std::size_t, std::size_t)>& progress_;
    ConversionStats& stats_;
    TextStats text_;
    Database database_;
    std::unordered_map<std::string, std::size_t> people_, families_;
    std::vector<std::vector<std::size_t>> fams_;  // per person: FAMS in file order
};

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

ConversionResult convertGedcom(std::string_view gedcomBytes, const ConversionOptions& options) {
    ConversionResult result;
    std::optional<Charset> forced;
    std::string forcedName;
    std::optional<std::string> fromUtf16 = utf16ToUtf8(gedcomBytes);
    std::string_view bytes = gedcomBytes;
    if (fromUtf16) {
        bytes = *fromUtf16;
        forced = Charset::Utf8;
        const bool bigEndian = gedcomBytes[0] == '\xFE' || gedcomBytes[0] == '\0';
        forcedName = bigEndian ? "UTF-16 big-endian" : "UTF-16 little-endian";
    } else if (withoutUtf8Mark(bytes).size() != bytes.size()) {
        bytes = withoutUtf8Mark(bytes);
        forced = Charset::Utf8;
    }

    const ParsedLines parsed = parseLines(bytes);
    result.stats.linesSkipped = parsed.linesSkipped;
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
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
        if (const auto known = charsetNamed(name)) {
            charset = *known;
        } else if (!name.empty()) {
            charset = isValidUtf8(bytes) ? Charset::Utf8 : Charset::Windows;
            result.charsetNote = "The character set \"" + name + "\" is unknown: the file was read as " +
                                 (charset == Charset::Utf8 ? "UTF-8, which its bytes are."
                                                           : "Windows-1252, as its bytes are not UTF-8.");
        }
    }
    result.charset = forcedName.empty() ? std::string(charsetName(charset)) : forcedName;

    std::size_t individuals = 0, families = 0;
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

    Converter converter(charset, options, result.stats);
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
    if (!in.is_open() || in.bad()) {
        result.error = "cannot read the GEDCOM file " + shown;
        return result;
    }
    const std::string bytes = std::move(content).str();

    ConversionResult converted = convertGedcom(bytes, options);
    result.stats = converted.stats;
    result.charset = converted.charset;
    result.charsetNote = converted.charsetNote;
    if (!converted.ok) {
        result.error = shown + ": " + converted.error;
        return result;
    }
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
    const ConversionStats::Examples& e = s.examples;
    out << "Individuals: " << result.written.individuals << "\n"
        << "Marriages: " << result.written.marriages << "\n"
        << "Name and place texts: " << result.written.names << "\n";
    if (!result.charsetNote.empty()) out << result.charsetNote << "\n";
    struct Line {
        std::size_t count;
        std::string_view what;
        const std::vector<std::string>* examples = nullptr;
    };
    const Line changed[] = {
        {s.textsTransliterated, "Texts in other scripts written in Latin letters", &e.transliterated},
        {s.charactersTransliterated, "Characters replaced by near PC characters"},
        {s.textsCut + result.written.textsCut, "Names and places cut to 16 characters"},
        {s.idNumbersCut, "ID numbers cut to 10 characters"},
        {s.placesShortened, "Places of more than four levels, kept as the first and the last three",
         &e.placesShortened},
        {s.calendarsConverted, "Dates of other calendars made Gregorian"},
        {s.deathsGivenYear, "Deaths without a readable date, kept as a year with \"SEE NOTE\""},
    };
    const Line lost[] = {
        {s.placeLevelsDropped, "Place levels left out"},
        {s.eventsLeftOut, "Further events of a kind a record already has, left out", &e.eventsLeftOut},
        {s.charactersDropped, "Characters left out (the PC has nothing like them)"},
        {s.datesNotUnderstood, "Dates not understood, left empty", &e.datesNotUnderstood},
        {s.datesBeforeChrist, "Dates before Christ, left empty"},
        {s.pointersDropped, "Links to missing or disagreeing records left out"},
        {s.duplicateIds, "Records whose ID an earlier record has (links go to the first)", &e.duplicateIds},
        {s.linesSkipped, "Lines that are not GEDCOM lines, skipped"},
    };
    const auto section = [&](std::string_view heading, std::span<const Line> lines) {
        bool any = false;
        for (const Line& line : lines) {
            if (line.count == 0) continue;
            if (!any) out << heading << "\n";
            any = true;
            out << "  " << line.what << ": " << line.count;
            if (line.examples && !line.examples->empty()) {
                out << " (";
                for (std::size_t i = 0; i < line.examples->size(); ++i) out << (i ? ", " : "") << (*line.examples)[i];
                out << (line.count > line.examples->size() ? ", ..." : "") << ")";
            }
            out << "\n";
        }
        return any;
    };
    const bool anyChanged = section("Changed:", changed);
    const bool anyLost = section("Lost:", lost);
    if (s.deathsWithoutYear > 0) {
        out << counted(s.deathsWithoutYear, "person", "people") << " known to have died "
            << (s.deathsWithoutYear == 1 ? "has" : "have") << " no death year; "
            << (s.deathsWithoutYear == 1 ? "this person" : "they") << " will count as living";
        std::string ids;
        for (const std::string& id : e.deathsWithoutYear) ids += (ids.empty() ? "" : ", ") + id;
        out << " (" << ids << (s.deathsWithoutYear > e.deathsWithoutYear.size() ? ", ..." : "") << ").\n";
    }
    if (!anyChanged && !anyLost && s.deathsWithoutYear == 0) out << "Nothing was cut, replaced or left out.\n";
    return out.str();
}

}  // namespace talverine::gedcom
