/*
 * Turns a snapshot of the database into GEDCOM text in memory, and only then into a file.
 * exportFile() first refuses an output that is a folder or one of the database's own files, then
 * has exportGedcom() read the snapshot, work out the links and drive one Writer over it: header,
 * people by RIN, families by MRIN, trailer. The Writer appends to the caller's string and counts
 * missing name numbers as it goes, so that count is taken after the last record. Failures come
 * back as text in the result.
 */
#include "gedcom/export.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <system_error>

#include "gedcom/paf_snapshot.hpp"
#include "pafwrite/file_set.hpp"
#include "platform/ascii.hpp"
#include "platform/cp437.hpp"

namespace talverine::gedcom {

namespace {

namespace fs = std::filesystem;
using paf::RecordNumber;

constexpr std::string_view kProgramVersion = TALVERINE_VERSION;

// Titles that follow a name; any other title goes before it.
bool followsTheName(std::string_view title) {
    static constexpr std::string_view kSuffixes[] = {
        "JR", "SR", "JUNIOR", "SENIOR", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X",
        "2ND", "3RD", "4TH", "ESQ", "ESQUIRE", "PHD", "MD", "DDS", "RET",
    };
    // The whole title is compared, in capitals and without dots and commas: "Ph.D." becomes PHD
    // and matches, while "Jr. Esq." becomes "JR ESQ", matches nothing and goes before the name.
    // New entries in the list must be in that form.
    std::string word = platform::upperCased(title);
    std::erase(word, '.');
    std::erase(word, ',');
    return std::find(std::begin(kSuffixes), std::end(kSuffixes), word) != std::end(kSuffixes);
}

// Every value in 5.5.1 doubles its @; 7.0 doubles only a leading one.
void appendValue(std::string& out, std::string_view value, GedcomVersion version) {
    if (version == GedcomVersion::V70) {
        if (value.starts_with('@')) out += '@';
        out += value;
        return;
    }
    // Each pass copies up to and including one @, adds the second and drops that part from value,
    // so a doubled @ is not found again: "a@b@c" comes out as "a@@b@@c".
    for (std::size_t at = value.find('@'); at != std::string_view::npos; at = value.find('@')) {
        out.append(value.substr(0, at + 1));
        out += '@';
        value.remove_prefix(at + 1);
    }
    out += value;
}

// Lines are written as their level and tag together ("2 DATE"), then the
// value: one append for each, as a file of 32767 people has half a million
// lines.
class Writer {
public:
    // The snapshot, the links and the output string are held by reference and must outlive the
    // Writer.
    Writer(const PafSnapshot& snapshot, const FamilyLinks& links, GedcomVersion version, std::string& out)
        : s_(snapshot), links_(links), version_(version), out_(out) {}

    void header(std::string_view sourceName) {
        out_ += "0 HEAD\n1 GEDC\n";
        line("2 VERS", version_ == GedcomVersion::V70 ? "7.0" : "5.5.1");
        // GEDCOM 7 dropped both lines from the header, its text being UTF-8 by definition.
        if (version_ == GedcomVersion::V551) out_ += "2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
        out_ += "1 SOUR TALVERINE\n";
        line("2 VERS", kProgramVersion);
        out_ += "2 NAME talverine\n";
        if (!sourceName.empty()) textLine("2 DATA", sourceName);
    }

    // Needs a RIN that isPerson() accepts, as it indexes the people and the links unchecked. Its
    // family pointers agree with those family() writes because both take them from the same
    // FamilyLinks.
    void individual(RecordNumber rin) {
        const paf::IndividualRecord& person = s_.people[static_cast<std::size_t>(rin)];
        pointerLine("0 @I", rin, "@ INDI\n");
        name(person);
        // Any byte other than M or F is written as U.
        out_ += person.sex == 'M' ? "1 SEX M\n" : person.sex == 'F' ? "1 SEX F\n" : "1 SEX U\n";
        event("1 BIRT\n", person.birthDate, person.birthPlace);
        event("1 CHR\n", person.christeningDate, person.christeningPlace);
        event("1 DEAT\n", person.deathDate, person.deathPlace);
        event("1 BURI\n", person.burialDate, person.burialPlace);
        if (const RecordNumber parents = links_.parents[static_cast<std::size_t>(rin)]; parents != 0)
            pointerLine("1 FAMC @F", parents, "@\n");
        for (const RecordNumber family : links_.marriages[static_cast<std::size_t>(rin)])
            pointerLine("1 FAMS @F", family, "@\n");
        const std::string id = idNumber(person.idNumber);
        if (!id.empty()) textLine("1 REFN", id);
    }

    // Needs an MRIN that isMarriage() accepts. Spouses and children come from the links and not
    // from the marriage record, whose numbers may lead to deleted people; a spouse of 0 gets no
    // line.
    void family(RecordNumber mrin) {
        const paf::MarriageRecord& marriage = s_.marriages[static_cast<std::size_t>(mrin)];
        const auto at = static_cast<std::size_t>(mrin);
        pointerLine("0 @F", mrin, "@ FAM\n");
        if (links_.husband[at] != 0) pointerLine("1 HUSB @I", links_.husband[at], "@\n");
        if (links_.wife[at] != 0) pointerLine("1 WIFE @I", links_.wife[at], "@\n");
        for (const RecordNumber child : links_.children[at]) pointerLine("1 CHIL @I", child, "@\n");
        event("1 MARR\n", marriage.marriageDate, marriage.marriagePlace);
        if (marriage.status == 'Y') out_ += "1 DIV Y\n";
    }

    void trailer() { out_ += "0 TRLR\n"; }

    std::size_t nameNumbersMissing() const { return nameNumbersMissing_; }

private:
    // The text of a name number, counting those NAME2.DAT holds no record of.
    const std::string& text(RecordNumber nameNumber) {
        // Counts uses, not numbers: one missing number that stands in two fields adds two.
        if (!s_.holdsName(nameNumber)) ++nameNumbersMissing_;
        return s_.text(nameNumber);
    }

    // Writes the value as it is, so an @ in it stays single, and leaves out the blank when there
    // is no value.
    void line(std::string_view levelAndTag, std::string_view value) {
        out_ += levelAndTag;
        if (!value.empty()) {
            out_ += ' ';
            out_ += value;
        }
        out_ += '\n';
    }

    // A line whose value is a text of the database.
    void textLine(std::string_view levelAndTag, std::string_view value) {
        out_ += levelAndTag;
        out_ += ' ';
        appendValue(out_, value, version_);
        out_ += '\n';
    }

    // The @ around a pointer must stay single, so these lines bypass appendValue(). For RIN 12, "1
    // HUSB @I" and the closing part give "1 HUSB @I12@".
    void pointerLine(std::string_view before, RecordNumber number, std::string_view after) {
        out_ += before;
        char digits[12];
        // to_chars() writes no closing zero, so the length comes from the end pointer it returns.
        // Twelve characters hold any 32-bit number, as -2147483648 takes 11.
        out_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
        out_ += after;
    }

    void name(const paf::IndividualRecord& person) {
        const std::string& surname = text(person.surname);
        const std::string& title = text(person.title);
        // The string is reused from person to person, so it is emptied first. Empty parts are
        // skipped to avoid double blanks: "Mary", "" and "Ann" give "Mary Ann".
        given_.clear();
        for (const RecordNumber part : {person.given1, person.given2, person.given3}) {
            const std::string& word = text(part);
            if (word.empty()) continue;
            if (!given_.empty()) given_ += ' ';
            given_ += word;
        }
        if (given_.empty() && surname.empty() && title.empty()) return;
        const bool suffix = !title.empty() && followsTheName(title);

        value_.clear();
        // The surname stands between slashes even when it is empty. John, Smith and the title Jr.
        // give "John /Smith/ Jr."; with the title Dr. it is "Dr. John /Smith/"; John alone is
        // "John //".
        if (!title.empty() && !suffix) value_.append(title).append(" ");
        if (!given_.empty()) value_.append(given_).append(" ");
        value_.append("/").append(surname).append("/");
        if (suffix) value_.append(" ").append(title);
        textLine("1 NAME", value_);
        if (!title.empty() && !suffix) textLine("2 NPFX", title);
        if (!given_.empty()) textLine("2 GIVN", given_);
        if (!surname.empty()) textLine("2 SURN", surname);
        if (suffix) textLine("2 NSFX", title);
    }

    // Writes nothing, not even the tag, when there is neither a date nor a place. The levels are
    // looked up before that is known, so their missing numbers are counted even then.
    void event(std::string_view levelAndTag, const paf::PafDate& date, const paf::PlaceNumbers& place) {
        const GedcomDate when = gedcomDate(date, version_);
        // The levels up to the last one named; the empty ones before it
        // keep their places.
        std::array<const std::string*, 4> levels{};
        // One past the last level that has text. The levels "", "Provo", "Utah" and "" make it 3,
        // and the value becomes ", Provo, Utah". The array above has room for four levels, so a
        // place must not have more.
        std::size_t named = 0;
        for (std::size_t i = 0; i < place.size(); ++i) {
            levels[i] = &text(place[i]);
            if (!levels[i]->empty()) named = i + 1;
        }
        if (when.empty() && named == 0) return;
        out_ += levelAndTag;
        if (!when.empty()) {
            // line() and not textLine(), since a calendar escape such as @#DJULIAN@ would have to
            // keep its @ single.
            line("2 DATE", when.value);
            if (!when.phrase.empty()) line("3 PHRASE", when.phrase);
        }
        if (named == 0) return;
        value_.clear();
        for (std::size_t i = 0; i < named; ++i) {
            if (i > 0) value_ += ", ";
            value_ += *levels[i];
        }
        textLine("2 PLAC", value_);
    }

    // Blanks and zero bytes are trimmed at both ends, while those inside stay. A field of nothing
    // else comes out empty, and the person gets no REFN.
    static std::string idNumber(const std::array<char, 10>& stored) {
        std::string_view id(stored.data(), stored.size());
        const auto blank = [](char c) { return c == ' ' || c == '\0'; };
        while (!id.empty() && blank(id.back())) id.remove_suffix(1);
        while (!id.empty() && blank(id.front())) id.remove_prefix(1);
        return platform::toUtf8(id);
    }

    const PafSnapshot& s_;
    const FamilyLinks& links_;
    GedcomVersion version_;
    std::string& out_;
    std::size_t nameNumbersMissing_ = 0;
    // Values put together before they are written, kept for their room.
    std::string given_, value_;
};

// The database's own name, as the folder that holds it is called; empty
// when that is not UTF-8.
std::string sourceName(const fs::path& folder) {
    std::error_code error;
    // A folder given as "." has no name of its own until it is resolved to the real path. If that
    // fails, the path as given has to do.
    fs::path real = fs::weakly_canonical(folder, error);
    if (error) real = folder;
    const std::string name = real.filename().string();
    for (std::string_view rest = name; !rest.empty();) {
        const platform::Utf8Step step = platform::decodeUtf8(rest);
        // Control characters are refused as well, since a line break in the name would split the
        // GEDCOM line in two.
        if (step.kind != platform::Utf8Step::Kind::Character || step.ch < 0x20) return {};
        rest.remove_prefix(step.length);
    }
    return name;
}

// The file of the database the output would write over, if any.
std::optional<fs::path> databaseFileAt(const fs::path& folder, const fs::path& output) {
    std::error_code error;
    // An output that does not exist yet cannot be one of the database's files.
    if (!fs::exists(output, error)) return std::nullopt;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        // Names are compared in capitals, so files stored in lower case are found too.
        // equivalent() then asks whether both paths lead to the same file, which also catches a
        // link or another spelling of the path.
        const std::string name = platform::upperCased(entry.path().filename().string());
        if (name != "INDIV2.DAT" && name != "MARR2.DAT" && name != "NAME2.DAT") continue;
        if (fs::equivalent(entry.path(), output, error)) return entry.path();
    }
    return std::nullopt;
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::string_view versionName(GedcomVersion version) {
    return version == GedcomVersion::V70 ? "GEDCOM 7.0" : "GEDCOM 5.5.1";
}

ExportResult exportGedcom(const fs::path& dataFolder, const ExportOptions& options, std::string& gedcom) {
    ExportResult result;
    // Nothing is appended to gedcom until the read has succeeded, so a failure leaves the caller's
    // text as it was.
    SnapshotResult read = readSnapshot(dataFolder);
    if (!read.snapshot) {
        result.error = read.error;
        return result;
    }
    const PafSnapshot& snapshot = *read.snapshot;
    ExportStats& stats = result.stats;
    // The links must be complete before the first record is written, because a person points to
    // families that come later in the text.
    const FamilyLinks links = workOutLinks(snapshot, stats.links);

    // About 300 bytes a person and 100 a family.
    gedcom.reserve(gedcom.size() + static_cast<std::size_t>(snapshot.highestRin) * 300 +
                   static_cast<std::size_t>(snapshot.highestMrin) * 100 + 512);
    Writer writer(snapshot, links, options.version, gedcom);
    writer.header(sourceName(dataFolder));
    // Numbering starts at 1, as 0 stands for no record. Refused numbers are skipped without
    // renumbering the rest, so pointers keep the database's own numbers.
    for (RecordNumber rin = 1; rin <= snapshot.highestRin; ++rin) {
        if (!snapshot.isPerson(rin)) continue;
        writer.individual(rin);
        ++stats.individuals;
    }
    for (RecordNumber mrin = 1; mrin <= snapshot.highestMrin; ++mrin) {
        if (!snapshot.isMarriage(mrin)) continue;
        writer.family(mrin);
        ++stats.families;
    }
    writer.trailer();

    // Each number up to the highest was either written or skipped, so the difference is what was
    // skipped: a highest RIN of 10 with 8 written gives 2.
    stats.deletedIndividuals = static_cast<std::size_t>(snapshot.highestRin) - stats.individuals;
    stats.deletedFamilies = static_cast<std::size_t>(snapshot.highestMrin) - stats.families;
    stats.individualsMissing = snapshot.individualsMissing;
    stats.marriagesMissing = snapshot.marriagesMissing;
    stats.deletedChainsLooping = snapshot.deletedChainsLooping;
    stats.nameNumbersMissing = writer.nameNumbersMissing();
    result.ok = true;
    return result;
}

ExportResult exportFile(const fs::path& dataFolder, const fs::path& output, const ExportOptions& options) {
    ExportResult result;
    std::error_code error;
    if (fs::is_directory(output, error)) {
        result.error = output.string() + " is a folder; give the name of the GEDCOM file to write";
        return result;
    }
    if (const auto file = databaseFileAt(dataFolder, output)) {
        result.error = output.string() + " is " + file->string() + " of the database, which is only ever read";
        return result;
    }
    std::string gedcom;
    // The whole text is made before the output is touched, so a database that cannot be read
    // leaves an earlier export in place.
    result = exportGedcom(dataFolder, options, gedcom);
    if (!result.ok) return result;
    // replaceFile() answers with the problem, or with an empty string on success. The counts stay
    // filled in even when ok is taken back here.
    if (std::string problem = pafwrite::replaceFile(output, gedcom); !problem.empty()) {
        result.ok = false;
        result.error = problem;
    }
    return result;
}

std::string exportSummaryText(const ExportResult& result) {
    const ExportStats& s = result.stats;
    const LinkProblems& l = s.links;
    std::string out = "Individuals: " + std::to_string(s.individuals) + "\nFamilies: " + std::to_string(s.families) + "\n";
    if (s.deletedIndividuals + s.deletedFamilies > 0)
        out += "Deleted records left out: " + counted(s.deletedIndividuals, "individual", "individuals") + ", " +
               counted(s.deletedFamilies, "marriage", "marriages") + "\n";
    struct Line {
        std::string_view what;
        std::size_t count;
        // Points into the result being reported, so a Line must not outlive it; null for counts
        // that keep no examples.
        const std::vector<std::string>* examples = nullptr;
    };
    const auto item = [](std::string_view what, const LinkProblems::Count& c) { return Line{what, c.count, &c.examples}; };
    const Line lost[] = {
        {"Individuals the header of INDIV2.DAT counts past the end of the file", s.individualsMissing},
        {"Marriages the header of MARR2.DAT counts past the end of the file", s.marriagesMissing},
        item("Links to missing or deleted records", l.linksToMissing),
        item("Chains that lead back into themselves, followed up to the loop", l.chainsLooping),
        {"Chains of deleted records that lead back into themselves", s.deletedChainsLooping},
        item("Children listed by two marriages, kept in the one their record names, else the first",
             l.childrenInTwoFamilies),
        item("Chains of marriages that reach a marriage of others, followed up to it", l.chainsAstray),
        item("Links that cannot hold (a wife who is the husband, a parent as its own child)", l.linksThatCannotHold),
        item("Parents named by a child's record that are not the family listing it, which is kept",
             l.parentsDisagreeing),
        {"Name and place numbers past the end of NAME2.DAT, left empty", s.nameNumbersMissing},
    };
    const Line added[] = {
        item("Marriages missing from a spouse's chain of marriages", l.marriagesOutsideChains),
        item("Children missing from their parents' chain of children", l.childrenOutsideChains),
    };
    // The heading waits for the first count above 0, so a section with nothing to tell adds no
    // text. The return value says whether it wrote anything.
    const auto section = [&out](std::string_view heading, std::span<const Line> lines) {
        bool any = false;
        for (const Line& line : lines) {
            if (line.count == 0) continue;
            if (!any) out += std::string(heading) + "\n";
            any = true;
            out += "  " + std::string(line.what) + ": " + std::to_string(line.count);
            if (line.examples && !line.examples->empty()) {
                out += " (";
                for (std::size_t i = 0; i < line.examples->size(); ++i) out += (i ? ", " : "") + (*line.examples)[i];
                // The dots show that there were more cases than examples kept: a count of 5 with
                // three examples ends in "RIN 3, RIN 8, RIN 9, ...)".
                out += std::string(line.count > line.examples->size() ? ", ..." : "") + ")";
            }
            out += "\n";
        }
        return any;
    };
    // Both sections are written before the results are tested; joined in one || expression, the
    // second would be skipped whenever the first had written something.
    const bool anyLost = section("Left out:", lost);
    const bool anyAdded = section("Listed after the others:", added);
    if (!anyLost && !anyAdded) out += "Nothing was left out.\n";
    return out;
}

}  // namespace talverine::gedcom
