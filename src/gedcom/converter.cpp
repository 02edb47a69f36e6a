/*
 * Turns GEDCOM text into a PAF 2 database and reports in plain words what was changed or lost on
 * the way. Bytes pass from a ByteSource through TextSource, LineReader and RecordReader to
 * convertSource, which settles the character set from the header and hands the records one at a
 * time to a Converter. Pointers between records are kept as text and become indexes in finish(),
 * since a family may stand before its members in the file. The entry points differ in where the
 * bytes come from and whether the database is also written to a folder. The counts gathered in
 * ConversionStats throughout are what summaryText prints.
 */
#include "gedcom/converter.hpp"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gedcom/charset.hpp"
#include "gedcom/dates.hpp"
#include "gedcom/lines.hpp"
#include "gedcom/names.hpp"
#include "gedcom/pc_text.hpp"
#include "gedcom/record_numbers.hpp"
#include "gedcom/stored_dates.hpp"
#include "pafwrite/name_table.hpp"
#include "platform/cp437.hpp"

namespace talverine::gedcom {

namespace {

using pafwrite::Database;
using pafwrite::Event;
using pafwrite::Family;
using pafwrite::Person;
using pafwrite::Place;

// The limit given to the text conversion for ID numbers. summaryText spells the same 10 out in its
// wording, so the two must change together.
constexpr std::size_t kIdNumberSize = 10;

// A date equal to a default-built PafDate counts as no date at all.
bool isEmpty(const paf::PafDate& date) { return date == paf::PafDate{}; }

// Keeps the first three examples and drops the rest. The matching counter is raised separately by
// the caller, which is how summaryText can tell that there were more than it shows.
void noteExample(std::vector<std::string>& examples, std::string example) {
    if (examples.size() < 3) examples.push_back(std::move(example));
}

std::string utf8Of(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) platform::appendUtf8(out, c);
    return out;
}

// A record without an ID is shown by its tag, so an example may read "INDI BIRT" instead of "@I1@
// BIRT".
std::string shownId(const Node& record) { return record.xref.empty() ? record.tag : "@" + record.xref + "@"; }

// One list serves people and families alike in keepLine, and it also decides under which tags DATE
// and PLAC are let through.
bool isEventTag(std::string_view tag) {
    return tag == "BIRT" || tag == "CHR" || tag == "BAPM" || tag == "DEAT" || tag == "BURI" || tag == "CREM" ||
           tag == "MARR";
}

// The lines the conversion reads; the rest (notes, sources, media, which
// are most of many files) are passed over as they are read.
bool keepLine(std::string_view parent, std::string_view tag) {
    // A tag has to be let through here before a lookup further down can find it: reading a new tag
    // in the Converter without adding it to this function finds nothing. The parent is known by
    // its tag alone, and an empty parent stands for the top level.
    const auto oneOf = [tag](std::initializer_list<std::string_view> tags) {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    };
    if (parent.empty()) return oneOf({"HEAD", "INDI", "FAM"});
    if (parent == "HEAD") return tag == "CHAR" || tag == "DATE";
    if (parent == "INDI") return isEventTag(tag) || oneOf({"NAME", "SEX", "REFN", "FAMS", "TITL", "_UID", "UID"});
    if (parent == "FAM") return isEventTag(tag) || oneOf({"HUSB", "WIFE", "CHIL", "DIV", "_UID", "UID"});
    if (parent == "NAME") return oneOf({"GIVN", "SURN", "NPFX", "NSFX", "SPFX", "NICK"});
    if (isEventTag(parent)) return tag == "DATE" || tag == "PLAC";
    if (parent == "DATE") return tag == "PHRASE";
    return false;
}

// Takes off spaces and tabs at both ends and leaves line ends and other white space alone. A value
// of blanks alone comes back empty.
std::string trimmedBlanks(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return std::string(value);
}

// A file on disk read in pieces.
class FileSource final : public ByteSource {
public:
    // Binary mode hands the bytes on unchanged, which the detection of UTF-16 and the byte counts
    // for the progress depend on. A file that does not open shows in isOpen(), not as an
    // exception.
    explicit FileSource(const std::filesystem::path& path) : in_(path, std::ios::binary) {}
    bool isOpen() const { return in_.is_open(); }
    std::size_t read(std::span<char> buffer) override {
        // The last piece is usually shorter than the buffer; the stream then sets its end and fail
        // flags, and gcount() still gives the bytes that arrived. At the end that is 0.
        in_.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        return static_cast<std::size_t>(in_.gcount());
    }
    bool rewind() override {
        // The flags left by reading to the end must go first, as seekg() does nothing on a stream
        // whose fail flag is set.
        in_.clear();
        in_.seekg(0);
        return in_.good();
    }
    // Asks bad() and not fail(), because reading past the end sets the fail flag too and would
    // make a complete read look like a broken one.
    bool failed() const override { return in_.bad(); }

private:
    std::ifstream in_;
};

// The pointers of a record, kept as read until every record is known.
struct FamilyLinks {
    std::vector<std::pair<bool, std::string>> spouses;  // husband?, pointer
    // In file order, which becomes the order of the children in the family.
    std::vector<std::string> children;
};

// Gathers the database record by record: add() for each one in file order, then finish() once. The
// position of a person in database_.people is also its position in fams_, and that of a family in
// database_.families its position in links_; people_ and families_ lead from an ID to these
// positions. Whatever adds a person or family must keep the lists in step.
class Converter {
public:
    // The statistics are held by reference and written to until finish() returns, so the caller's
    // object must outlive the converter and stay where it is.
    Converter(Charset charset, const ConversionOptions& options, int fileYear, ConversionStats& stats)
        : charset_(charset), dateOptions_{options.julianToGregorian, options.dayFirst}, fileYear_(fileYear),
          idNumbersFromXrefs_(options.idNumbersFromXrefs), stats_(stats) {}

    void add(const Node& record) {
        if (record.tag == "INDI") {
            // The size before the new entry is added is the index the entry will get: the third
            // person finds two there and is noted under 2. emplace leaves an existing ID as it is,
            // so a later record with the same ID is still converted, but pointers lead to the
            // first.
            noteId(record, people_.emplace(record.xref, database_.people.size()).second);
            convertIndividual(record, database_.people.emplace_back(), fams_.emplace_back());
        } else if (record.tag == "FAM") {
            noteId(record, families_.emplace(record.xref, database_.families.size()).second);
            convertFamily(record, database_.families.emplace_back(), links_.emplace_back());
        }
    }

    // linkFamily runs for all families before linkSpouses, which reads the husbands and wives it
    // has settled. To be called once: the counts of text_ are added to the statistics here, and
    // the database is moved out at the end.
    Database finish() {
        for (std::size_t f = 0; f < database_.families.size(); ++f) linkFamily(database_.families[f], links_[f]);
        linkSpouses();
        stats_.individuals = database_.people.size();
        stats_.families = database_.families.size();
        stats_.textsCut += text_.stats.textsCut;
        stats_.charactersTransliterated += text_.stats.charactersTransliterated;
        stats_.charactersDropped += text_.stats.charactersDropped;
        stats_.textsTransliterated += text_.stats.textsTransliterated;
        stats_.examples.transliterated = text_.stats.transliterated;
        stats_.examples.replaced = text_.stats.replaced;
        // Needs the lists still in place and the ID maps complete, hence after the last record and
        // before the move.
        keepRecordNumbers(database_, people_, families_);
        return std::move(database_);
    }

private:
    std::u32string decoded(std::string_view bytes) const { return decodeText(bytes, charset_); }
    // Not const, because text_ counts what it cuts, replaces and drops as it converts. Converting
    // a text twice would count it twice.
    std::string pcText(std::u32string_view text) { return text_.convert(text, pafwrite::kMaxNameText); }
    std::string pcText(std::string_view bytes) { return pcText(decoded(bytes)); }

    // A record whose ID an earlier record has: links to the ID go to the first.
    void noteId(const Node& record, bool first) {
        // Records without an ID share the empty key in the map, so from the second on they are not
        // "first" either; they are no duplicates. resolve() cannot reach that key, as it asks for
        // at least one character between the @ signs.
        if (record.xref.empty() || first) return;
        ++stats_.duplicateIds;
        noteExample(stats_.examples.duplicateIds, shownId(record));
    }

    // The date of an event as it reads. A GEDCOM 7 PHRASE beside a date
    // only says it in words; a PHRASE alone is a date in words. A phrase
    // that spells a PAF date GEDCOM cannot say (gedcom/stored_dates.hpp)
    // is that date.
    DateReading dateOf(const Node& event) const {
        const Node* date = event.child("DATE");
        if (!date) return {};
        const std::string ascii = asciiOf(decoded(date->value));
        const bool blank = ascii.find_first_not_of(" \t\r\n") == std::string::npos;
        const Node* phrase = date->child("PHRASE");
        // A blank DATE with a PHRASE is settled as not understood without asking readDate, so that
        // it is counted and its words can be shown as an example.
        const DateReading reading =
            blank && phrase ? DateReading{DateOutcome::NotUnderstood, {}} : readDate(ascii, dateOptions_);
        // The words come from the PHRASE line if there is one, else from a phrase inside the DATE
        // value itself.
        const std::string words = phrase ? asciiOf(decoded(phrase->value)) : std::string(phraseIn(ascii));
        // A stored date wins over whatever readDate made of the value, and turns even a date that
        // was not understood into one that was read.
        if (const auto stored = storedDateOf(words, reading.date)) return {DateOutcome::Read, *stored};
        return reading;
    }

    // Of the events of one kind, the first whose date reads is kept, else
    // the first; the others are counted.
    const Node* chosen(const Node& record, std::initializer_list<std::string_view> tags) {
        // Gives null when the record has none of the tags. The tags of one call count as one kind:
        // a person with both CHR and BAPM keeps one and has one left out. With an unreadable BIRT
        // date followed by a readable one, the second is kept and the count grows by one. Every
        // call adds to the statistics, so it is to be made once per kind and record.
        const Node* first = nullptr;
        const Node* dated = nullptr;
        std::size_t count = 0;
        for (const Node& node : record.children) {
            if (std::find(tags.begin(), tags.end(), node.tag) == tags.end()) continue;
            ++count;
            if (!first) first = &node;
            if (!dated && dateOf(node).outcome == DateOutcome::Read) dated = &node;
        }
        const Node* kept = dated ? dated : first;
        if (count > 1) {
            stats_.eventsLeftOut += count - 1;
            // A second pass, because which event is kept is known only after all have been seen.
            for (const Node& node : record.children) {
                if (&node != kept && std::find(tags.begin(), tags.end(), node.tag) != tags.end())
                    noteExample(stats_.examples.eventsLeftOut, shownId(record) + " " + node.tag);
            }
        }
        return kept;
    }

    void convertIndividual(const Node& record, Person& person, std::vector<std::string>& fams) {
        // The first NAME, SEX and REFN are used, while all FAMS values are kept in order for
        // linkSpouses.
        const Node *name = nullptr, *sex = nullptr, *refn = nullptr;
        for (const Node& node : record.children) {
            if (node.tag == "NAME" && !name) name = &node;
            if (node.tag == "SEX" && !sex) sex = &node;
            if (node.tag == "REFN" && !refn) refn = &node;
            if (node.tag == "FAMS") fams.push_back(node.value);
        }
        // Held in a variable because it is needed again below; asking chosen() a second time would
        // count the events left out twice.
        const Node* death = chosen(record, {"DEAT"});
        paf::TreePerson& tree = person.tree;
        convertEvent(chosen(record, {"BIRT"}), person.birth, tree.birth);
        convertEvent(chosen(record, {"CHR", "BAPM"}), person.christening, tree.christening);
        convertEvent(death, person.death, tree.death);
        convertEvent(chosen(record, {"BURI"}), person.burial, tree.burial);
        // A cremation is not converted as an event of its own. It marks the person as dead and may
        // lend its year to the death.
        const Node* cremation = record.child("CREM");
        const bool buried = record.child("BURI") || cremation;
        tree.xref = record.xref;
        tree.uid = uidOf(record);
        tree.died = death || buried;
        // Must follow the conversion of both death and burial, whose dates it tests. A dated
        // burial without a DEAT line leaves the death date empty; the same burial beside "1 DEAT
        // Y" lends the death its year.
        if (isEmpty(person.death.date) && (death || (buried && isEmpty(person.burial.date))))
            keepDeathYear(death, cremation, record, person);
        if (name) convertName(*name, record.child("TITL"), person);
        if (sex) {
            const std::u32string code = decoded(sex->value);
            const auto words = wordsOf(code);
            // Only a first word of a single letter counts, so "M" and "f" are taken, while "MALE"
            // or an unknown code leaves the sex at its default.
            if (!words.empty() && words[0].size() == 1) {
                const char32_t c = words[0][0];
                if (c == 'M' || c == 'm') person.sex = 'M';
                if (c == 'F' || c == 'f') person.sex = 'F';
            }
        }
        // An ID number in the file goes before the record's ID, which is used only when the
        // options ask for it.
        const bool fromXref = !refn && idNumbersFromXrefs_ && !record.xref.empty();
        if (refn || fromXref) {
            // convert() counts a cut ID number among the names and places. The difference is moved
            // to its own counter and the old count put back: if textsCut goes from 5 to 6 here,
            // idNumbersCut rises by 1 and textsCut returns to 5.
            const std::size_t cutBefore = text_.stats.textsCut;
            person.idNumber = text_.convert(refn ? decoded(refn->value) : decoded(record.xref), kIdNumberSize);
            stats_.idNumbersCut += text_.stats.textsCut - cutBefore;
            text_.stats.textsCut = cutBefore;
        }
    }

    // A death known without a date the program can read ("1 DEAT Y", "2 DATE
    // DECEASED", a burial or cremation without a date) keeps a year, so that
    // the person does not count as living: the year its text, the burial or
    // the cremation names, as a "SEE NOTE" date, else "before" the file's
    // year.
    void keepDeathYear(const Node* death, const Node* cremation, const Node& record, Person& person) {
        // The sources are tried in the order death, burial, cremation, and the first year found is
        // used. The burial is asked through its converted date, the other two through their text.
        std::optional<int> year = textYear(death);
        if (!year && paf::decodeDate(person.burial.date).year > 0) year = paf::decodeDate(person.burial.date).year;
        if (!year) year = textYear(cremation);
        if (year) {
            person.death.date = paf::packDate(*year, paf::kSeeNoteMonth, 0, paf::DateModifier::Plain);
            ++stats_.deathsGivenYear;
            return;
        }
        // The last resort, with no month or day: a file from 1998 gives "before 1998". Just one of
        // the two death counters rises for a person.
        person.death.date = paf::packDate(fileYear_, 0, 0, paf::DateModifier::Before);
        ++stats_.deathsBeforeFileYear;
        noteExample(stats_.examples.deathsBeforeFileYear, shownId(record));
    }

    // The year an event's date names, however little else of it reads.
    std::optional<int> textYear(const Node* event) const {
        const Node* date = event ? event->child("DATE") : nullptr;
        if (!date) return std::nullopt;
        const std::string ascii = asciiOf(decoded(date->value));
        // A date before Christ gives no year, since the bare number taken from its text would pass
        // for a year after Christ.
        if (readDate(ascii, dateOptions_).outcome == DateOutcome::BeforeChrist) return std::nullopt;
        return yearIn(ascii);
    }

    void convertName(const Node& name, const Node* individualTitle, Person& person) {
        NamePieces pieces{decoded(name.value), {}, {}, {}, {}, {}, {}};
        // A name piece without words counts as missing, so an empty NPFX line does not keep the
        // title of the individual from being used below.
        const auto piece = [&](std::string_view tag) -> std::optional<std::u32string> {
            const Node* node = name.child(tag);
            if (!node) return std::nullopt;
            std::u32string value = decoded(node->value);
            if (wordsOf(value, true).empty()) return std::nullopt;
            return value;
        };
        pieces.givn = piece("GIVN");
        pieces.surn = piece("SURN");
        pieces.npfx = piece("NPFX");
        pieces.nsfx = piece("NSFX");
        pieces.spfx = piece("SPFX");
        pieces.nick = piece("NICK");
        const NameParts parts = splitName(pieces);

        const auto& words = parts.given;
        if (!words.empty()) person.given1 = pcText(words[0]);
        if (words.size() > 1) person.given2 = pcText(words[1]);
        // The PC form has three given name fields, and the third takes all that is left: "Anna
        // Maria Luise Sophie" becomes "Anna", "Maria" and "Luise Sophie", the last then subject to
        // the length limit.
        if (words.size() > 2) {
            std::u32string rest;
            for (std::size_t i = 2; i < words.size(); ++i) {
                if (!rest.empty()) rest.push_back(U' ');
                rest += words[i];
            }
            person.given3 = pcText(rest);
        }
        person.surname = pcText(parts.surname);
        person.title = pcText(parts.suffix);
        // The one title field goes to the suffix, then the name prefix, then the TITL line. The
        // test is on the converted text, so a suffix of which nothing remains in PC characters
        // makes room for the next.
        if (person.title.empty() && pieces.npfx) person.title = pcText(*pieces.npfx);
        if (person.title.empty() && individualTitle) person.title = pcText(individualTitle->value);

        // The name as written, for the forms that are not the PC's.
        paf::TreePerson& tree = person.tree;
        for (const std::u32string_view word : words) tree.given += (tree.given.empty() ? "" : " ") + utf8Of(word);
        tree.surname = utf8Of(parts.surname);
        tree.surnameCapitals = upperCasedUtf8(parts.surname);
        tree.suffix = utf8Of(parts.suffix);
        tree.nickname = utf8Of(parts.nickname);
        // Suffix and title have separate fields in this form, so the suffix does not take the
        // title's place as it does above.
        if (pieces.npfx) tree.title = utf8Of(trimmed(*pieces.npfx));
        else if (individualTitle) tree.title = utf8Of(trimmed(decoded(individualTitle->value)));
    }

    // Each character above 127 becomes one question mark instead of vanishing, so that the words
    // on either side of it do not run together for the date reader.
    static std::string asciiOf(std::u32string_view text) {
        std::string ascii;
        for (const char32_t c : text) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        return ascii;
    }

    // The record's own identity, as the program that wrote it keeps it.
    std::string uidOf(const Node& record) const {
        // The first of either tag in file order, empty if there is none.
        for (const Node& node : record.children)
            if (node.tag == "_UID" || node.tag == "UID") return utf8Of(trimmed(decoded(node.value)));
        return {};
    }

    // A null node leaves the event as it was, so the result of chosen() can be passed on
    // unchecked. The date and the place are handled apart: one that cannot be read does not affect
    // the other.
    void convertEvent(const Node* node, Event& event, paf::DateNote& note) {
        if (!node) return;
        if (const Node* date = node->child("DATE")) {
            const DateReading reading = dateOf(*node);
            note = {reading.qualifier, reading.calendar};
            if (reading.outcome == DateOutcome::NotUnderstood) {
                ++stats_.datesNotUnderstood;
                const Node* phrase = date->child("PHRASE");
                // The example shows what the file says: the DATE value, or the phrase where that
                // value is blank.
                const std::string_view shown = trimmedBlanks(date->value).empty() && phrase ? phrase->value : date->value;
                noteExample(stats_.examples.datesNotUnderstood, utf8Of(trimmed(decoded(shown))));
            }
            if (reading.outcome == DateOutcome::BeforeChrist) ++stats_.datesBeforeChrist;
            if (reading.calendarConverted && reading.outcome == DateOutcome::Read) ++stats_.calendarsConverted;
            event.date = reading.date;
        }
        if (const Node* place = node->child("PLAC")) event.place = convertPlace(place->value);
    }

    // Splits a place at its commas into at most four levels. The levels are views into the decoded
    // text, which therefore has to stay alive and unchanged to the end.
    Place convertPlace(std::string_view bytes) {
        const std::u32string text = decoded(bytes);
        std::vector<std::u32string_view> levels;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = text.find(U',', start);
            // At the last level comma is npos, and the oversized length is clamped by substr to
            // the rest of the text. A text without a comma gives one level, an empty one a single
            // empty level.
            levels.push_back(std::u32string_view(text).substr(start, comma - start));
            if (comma == std::u32string::npos) break;
            start = comma + 1;
        }
        // Up to four levels keep their positions, empty ones included: in ", , Ohio, USA" Ohio
        // stays third.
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
                // From "A, , B, C, D, E" the empty level has gone and five remain; erasing from
                // the second up to the last three takes out B and leaves A, C, D, E. One level is
                // counted as dropped.
                levels.erase(levels.begin() + 1, levels.end() - 3);
            }
        }
        Place place;
        // Place is indexed without a check here; the shortening above is what keeps the index
        // below four.
        for (std::size_t i = 0; i < levels.size(); ++i) place[i] = pcText(levels[i]);
        return place;
    }

    // Converts what the record says by itself and leaves its pointers as text in links, as the
    // people they name may come later in the file.
    void convertFamily(const Node& record, Family& family, FamilyLinks& links) {
        convertEvent(chosen(record, {"MARR"}), family.marriage, family.tree.marriage);
        family.tree.xref = record.xref;
        family.tree.uid = uidOf(record);
        const Node* divorce = nullptr;
        for (const Node& node : record.children) {
            if (node.tag == "HUSB" || node.tag == "WIFE") {
                links.spouses.emplace_back(node.tag == "HUSB", node.value);
            } else if (node.tag == "CHIL") {
                links.children.push_back(node.value);
            } else if (node.tag == "DIV") {
                if (divorce) {
                    ++stats_.eventsLeftOut;
                    noteExample(stats_.examples.eventsLeftOut, shownId(record) + " DIV");
                } else {
                    divorce = &node;
                }
            }
        }
        if (divorce) {
            const std::u32string value = decoded(divorce->value);
            const auto words = wordsOf(value);
            // Any DIV line means divorced, with or without a value or date, unless its value is
            // the single word N.
            family.divorced = !(words.size() == 1 && (words[0] == U"N" || words[0] == U"n"));
        }
    }

    // The spouses and children once every record is known.
    void linkFamily(Family& family, const FamilyLinks& links) {
        for (const auto& [husband, pointer] : links.spouses) {
            const auto spouse = resolve(people_, pointer);
            std::size_t& slot = husband ? family.husband : family.wife;
            // resolve() has already counted a pointer that leads nowhere, so nothing is added
            // here.
            if (!spouse) continue;
            if (slot != pafwrite::kNoPerson) {
                ++stats_.pointersDropped;  // a second husband or wife
            } else {
                slot = *spouse;
            }
        }
        // One person named as both husband and wife stays the husband. linkSpouses relies on this,
        // since the family would otherwise be listed twice for that person.
        if (family.wife != pafwrite::kNoPerson && family.wife == family.husband) {
            family.wife = pafwrite::kNoPerson;
            ++stats_.pointersDropped;
        }
        // A child once, and never a parent of itself.
        for (const std::string& pointer : links.children) {
            const auto child = resolve(people_, pointer);
            if (!child) continue;
            const bool repeated = std::find(family.children.begin(), family.children.end(), *child) != family.children.end();
            // Needs husband and wife settled, which is why the children come after them.
            if (repeated || *child == family.husband || *child == family.wife) {
                ++stats_.pointersDropped;
            } else {
                family.children.push_back(*child);
            }
        }
    }

    // The families' HUSB and WIFE say who the spouses are; FAMS gives the
    // order of a person's marriages, and families it leaves out follow.
    void linkSpouses() {
        // For each person, the families that name them as husband or wife, in file order.
        std::vector<std::vector<std::size_t>> named(database_.people.size());
        for (std::size_t f = 0; f < database_.families.size(); ++f) {
            const Family& family = database_.families[f];
            if (family.husband != pafwrite::kNoPerson) named[family.husband].push_back(f);
            if (family.wife != pafwrite::kNoPerson) named[family.wife].push_back(f);
        }
        for (std::size_t p = 0; p < database_.people.size(); ++p) {
            std::vector<std::size_t>& chain = database_.people[p].spouseIn;
            for (const std::string& pointer : fams_[p]) {
                const auto f = resolve(families_, pointer);
                if (!f) continue;
                // A FAMS pointer counts if the family it leads to names this person as well, and
                // only the first time; otherwise it is dropped and counted.
                const bool spouse = std::find(named[p].begin(), named[p].end(), *f) != named[p].end();
                const bool listed = std::find(chain.begin(), chain.end(), *f) != chain.end();
                if (spouse && !listed) {
                    chain.push_back(*f);
                } else {
                    ++stats_.pointersDropped;
                }
            }
            // With families 0, 1 and 2 naming a person whose FAMS lists just 2, the chain becomes
            // 2, 0, 1.
            for (const std::size_t f : named[p]) {
                if (std::find(chain.begin(), chain.end(), f) == chain.end()) chain.push_back(f);
            }
        }
    }

    // The record a pointer value (@I1@) names; counted when there is none.
    // GEDCOM 7's @VOID@ says there is none.
    std::optional<std::size_t> resolve(const std::unordered_map<std::string, std::size_t>& index,
                                       std::string_view value) {
        const std::string pointer = trimmedBlanks(value);
        if (pointer == "@VOID@") return std::nullopt;
        // IDs are kept in the maps without their @ signs, so "@I1@" is looked up as "I1". A value
        // not framed by them is counted as dropped, like a pointer to a missing record.
        if (pointer.size() > 2 && pointer.front() == '@' && pointer.back() == '@') {
            const auto found = index.find(pointer.substr(1, pointer.size() - 2));
            if (found != index.end()) return found->second;
        }
        ++stats_.pointersDropped;
        return std::nullopt;
    }

    Charset charset_;
    DateOptions dateOptions_;
    int fileYear_;
    bool idNumbersFromXrefs_;
    ConversionStats& stats_;
    // Shared by all texts, so its statistics cover the whole file; finish() adds them to stats_.
    PcText text_;
    Database database_;
    // From ID to index in database_.people and database_.families, the first record with an ID
    // holding it.
    std::unordered_map<std::string, std::size_t> people_, families_;
    std::vector<std::vector<std::string>> fams_;  // per person: FAMS in file order
    std::vector<FamilyLinks> links_;             // per family
};

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The year of the header's DATE, else the year the conversion is made in.
int fileYear(const Node& head, const ConversionOptions& options) {
    if (const Node* date = head.child("DATE")) {
        // Read without the date options of the conversion, which apply to the dates in the
        // records. A header date that gives no year falls through to the next choice.
        const DateReading reading = readDate(trimmedBlanks(date->value));
        const int year = paf::decodeDate(reading.date).year;
        if (reading.outcome == DateOutcome::Read && year > 0) return year;
    }
    if (options.conversionYear > 0) return options.conversionYear;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so 99 stands for 1999.
    return local.tm_year + 1900;
}

// How often the progress is told: about every this many bytes read.
constexpr std::size_t kProgressStep = 1 << 20;

// Reads the records from the source and converts them, one at a time.
ConversionResult convertSource(ByteSource& raw, std::size_t totalBytes, const ConversionOptions& options) {
    ConversionResult result;
    TextSource source(raw);
    const bool utf16 = source.form() == TextSource::Form::Utf16Little || source.form() == TextSource::Form::Utf16Big;
    // Held by pointer so that both readers can be replaced when the file is read a second time.
    auto lines = std::make_unique<LineReader>(source);
    auto records = std::make_unique<RecordReader>(*lines, keepLine);
    const auto readFailed = [&] {
        result.error = "the file could not be read to its end";
        return result;
    };

    Node record;
    if (!records->next(record) || record.tag != "HEAD") {
        // Asked first, so that a read error is not reported as a file that is not GEDCOM.
        if (raw.failed()) return readFailed();
        result.error = "this is not a GEDCOM file: it does not begin with a HEAD record";
        return result;
    }
    Charset charset = Charset::Utf8;
    // The CHAR line matters only for plain bytes. In the other forms TextSource hands on UTF-8, so
    // decoding by the set the header names would garble the text.
    if (source.form() == TextSource::Form::Bytes) {
        const Node* named = record.child("CHAR");
        const std::string name = named ? trimmedBlanks(named->value) : std::string{};
        if (const auto known = charsetNamed(name)) {
            charset = *known;
        } else if (!name.empty()) {
            // Whether the bytes are UTF-8 is known from all of them; the
            // records are read again after.
            if (!source.rewind()) {
                result.error = "the file names the unknown character set \"" + name +
                               "\", and it cannot be read twice to tell its bytes' character set";
                return result;
            }
            charset = isValidUtf8(source) ? Charset::Utf8 : Charset::Windows;
            // The check has used up the source, so it is rewound again before the records are
            // read.
            if (raw.failed() || !source.rewind()) return readFailed();
            lines = std::make_unique<LineReader>(source);
            records = std::make_unique<RecordReader>(*lines, keepLine);
            // Reads the header once more, so that the loop below starts at the record after it, as
            // it would without the second reading.
            records->next(record);
            result.charsetNote = "The character set \"" + name + "\" is unknown: the file was read as " +
                                 (charset == Charset::Utf8 ? "UTF-8, which its bytes are."
                                                           : "Windows-1252, as its bytes are not UTF-8.");
        }
    }
    result.charset = source.form() == TextSource::Form::Utf16Little ? "UTF-16 little-endian"
                     : source.form() == TextSource::Form::Utf16Big  ? "UTF-16 big-endian"
                                                                    : std::string(charsetName(charset));

    result.stats.fileYear = fileYear(record, options);
    // The converter writes into result.stats directly, so result has to stay in place until
    // finish() has run.
    Converter converter(charset, options, result.stats.fileYear, result.stats);
    std::size_t individuals = 0, families = 0, toldAt = 0;
    while (records->next(record)) {
        individuals += record.tag == "INDI" ? 1 : 0;
        families += record.tag == "FAM" ? 1 : 0;
        // Past the limit the records are only counted, for the message.
        if (individuals <= options.maxRecords && families <= options.maxRecords) converter.add(record);
        // UTF-16 is read as about half as many UTF-8 bytes.
        const std::size_t done = utf16 ? lines->bytesRead() * 2 : lines->bytesRead();
        if (options.progress && done - toldAt >= kProgressStep) {
            toldAt = done;
            // The doubled count is an estimate and can overshoot, so it is held to the total.
            options.progress(std::min(done, totalBytes), totalBytes);
        }
    }
    // A read error ends the loop just as the end of the file does; without this test a file read
    // in part would pass for a complete one.
    if (raw.failed()) return readFailed();
    result.stats.linesSkipped = records->linesSkipped();
    result.stats.recordsUnreadable = records->recordsUnreadable();
    result.stats.linesOfUnreadableRecords = records->linesOfUnreadableRecords();
    result.stats.linesCut = lines->linesCut();
    const std::string limit = ": a PAF 2 database holds at most " + std::to_string(options.maxRecords);
    if (individuals > options.maxRecords) {
        result.error = "the file holds " + counted(individuals, "individual", "individuals") + limit;
        return result;
    }
    if (families > options.maxRecords) {
        result.error = "the file holds " + counted(families, "family", "families") + limit;
        return result;
    }
    // Reached only within the limits, as past them records were counted without being added.
    result.database = converter.finish();
    // Tells the full total at the end, which also gives files smaller than one step a call.
    if (options.progress) options.progress(totalBytes, totalBytes);
    result.ok = true;
    return result;
}

}  // namespace

ConversionResult convertGedcom(std::string_view gedcomBytes, const ConversionOptions& options) {
    MemorySource source(gedcomBytes);
    return convertSource(source, gedcomBytes.size(), options);
}

// Here size serves the progress alone, and shown is the name used in error messages.
FileConversionResult convertStream(ByteSource& input, std::size_t size, std::string_view shown,
                                   const std::filesystem::path& outputFolder, const ConversionOptions& options) {
    FileConversionResult result;
    ConversionResult converted = convertSource(input, size, options);
    // Copied before the outcome is looked at, so a failed conversion still carries its statistics
    // and character set.
    result.stats = converted.stats;
    result.charset = converted.charset;
    result.charsetNote = converted.charsetNote;
    if (!converted.ok) {
        result.error = std::string(shown) + ": " + converted.error;
        return result;
    }
    const pafwrite::WriteResult written =
        pafwrite::writeDatabase(converted.database, outputFolder, {options.personTable});
    if (!written.ok) {
        result.error = "cannot write the PAF database: " + written.error;
        return result;
    }
    result.ok = true;
    result.written = written.summary;
    return result;
}

FileConversionResult convertFile(const std::filesystem::path& input, const std::filesystem::path& outputFolder,
                                 const ConversionOptions& options) {
    FileConversionResult result;
    const std::string shown = input.string();
    std::error_code error;
    // This overload reports through the error code instead of throwing; a missing file then shows
    // as a status that does not exist.
    const auto status = std::filesystem::status(input, error);
    if (!std::filesystem::exists(status)) {
        result.error = "cannot find the GEDCOM file " + shown;
        return result;
    }
    if (std::filesystem::is_directory(status)) {
        result.error = shown + " is a folder, not a GEDCOM file";
        return result;
    }
    FileSource source(input);
    // Asked of regular files only, as a pipe or device has no file size. A size of 0 means unknown
    // and does not stop the conversion; it just leaves the progress without a total.
    const auto size = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(input, error) : 0;
    if (!source.isOpen()) {
        result.error = "cannot read the GEDCOM file " + shown;
        return result;
    }
    return convertStream(source, error ? 0 : static_cast<std::size_t>(size), shown, outputFolder, options);
}

// The summary names the bound a line is cut at.
static_assert(kMaxLineBytes == 65536);
constexpr std::string_view kLinesCut = "Lines longer than 65536 bytes, cut there";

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
        // A view, so the texts put together at run time must be named variables that live until
        // the sections are written, as deathsBefore and unreadable do.
        std::string_view what;
        const std::vector<std::string>* examples = nullptr;
    };
    const std::string deathsBefore = "Deaths known without a date or year, kept as \"before " +
                                     std::to_string(s.fileYear) + "\" (the file's year)";
    // Texts can be cut in the conversion and again by the writer, so the two counts are added.
    const Line changed[] = {
        {s.textsTransliterated, "Texts in other scripts written in Latin letters", &e.transliterated},
        {s.charactersTransliterated, "Characters replaced by near PC characters", &e.replaced},
        {s.textsCut + result.written.textsCut, "Names and places cut to 16 characters"},
        {s.idNumbersCut, "ID numbers cut to 10 characters"},
        {s.placesShortened, "Places of more than four levels, kept as the first and the last three",
         &e.placesShortened},
        {s.calendarsConverted, "Dates of other calendars made Gregorian"},
        {s.deathsGivenYear, "Deaths without a readable date, kept as a year with \"SEE NOTE\""},
        {s.deathsBeforeFileYear, deathsBefore, &e.deathsBeforeFileYear},
    };
    const std::string unreadable =
        "Records that could not be read, skipped with their " + counted(s.linesOfUnreadableRecords, "line", "lines");
    const Line lost[] = {
        {s.placeLevelsDropped, "Place levels left out"},
        {s.eventsLeftOut, "Further events of a kind a record already has, left out", &e.eventsLeftOut},
        {s.charactersDropped, "Characters left out (the PC has nothing like them)"},
        {s.datesNotUnderstood, "Dates not understood, left empty", &e.datesNotUnderstood},
        {s.datesBeforeChrist, "Dates before Christ, left empty"},
        {s.pointersDropped, "Links to missing or disagreeing records left out"},
        {s.duplicateIds, "Records whose ID an earlier record has (links go to the first)", &e.duplicateIds},
        {s.recordsUnreadable, unreadable},
        {s.linesSkipped, "Lines that are not GEDCOM lines, skipped"},
        {s.linesCut, kLinesCut},
    };
    // Writes the lines whose count is not zero, and the heading only before the first of them.
    // Five cases with three examples end in ", ..."; three cases with three examples do not. The
    // result tells whether anything was written.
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
    // Both sections are written before the results are compared; calling them inside the condition
    // would skip the second whenever the first had lines.
    const bool anyChanged = section("Changed:", changed);
    const bool anyLost = section("Lost:", lost);
    if (!anyChanged && !anyLost) out << "Nothing was cut, replaced or left out.\n";
    return out.str();
}

}  // namespace talverine::gedcom
