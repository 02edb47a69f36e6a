#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/converter.hpp"
#include "paf/records.hpp"
#include "pafwrite/writer.hpp"
#include "synth/command_line.hpp"
#include "synth/gedcom_export.hpp"
#include "synth/generator.hpp"
#include "support/fake_platform.hpp"

namespace talverine::synth {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using paf::DateModifier;
using paf::packDate;

struct FileSet {
    std::string indiv, marr, name;
    bool operator==(const FileSet&) const = default;
};

FileSet writeAndRead(const pafwrite::Database& db, const fs::path& folder) {
    const pafwrite::WriteResult result = pafwrite::writeDatabase(db, folder);
    EXPECT_TRUE(result.ok) << result.error;
    return {readFile(folder / "INDIV2.DAT"), readFile(folder / "MARR2.DAT"), readFile(folder / "NAME2.DAT")};
}

// Gives a view of one record, which starts at number times Size because the header takes slot 0.
// Nothing is copied, so the string must outlive the span, and the caller has to keep number within
// the file.
template <std::size_t Size>
std::span<const std::byte, Size> recordAt(const std::string& file, std::int32_t number) {
    return std::span<const std::byte, Size>(
        reinterpret_cast<const std::byte*>(file.data()) + static_cast<std::size_t>(number) * Size, Size);
}

// The files read back as the program reads them, with every link checked.
struct ReadBack {
    paf::FileHeader indivHeader, marrHeader;
    std::vector<paf::IndividualRecord> people;  // index RIN
    std::vector<paf::MarriageRecord> marriages; // index MRIN
};

ReadBack readBack(const FileSet& files) {
    ReadBack r;
    r.indivHeader = paf::decodeFileHeader(std::string_view(files.indiv).substr(0, paf::kHeaderSize));
    r.marrHeader = paf::decodeFileHeader(std::string_view(files.marr).substr(0, paf::kHeaderSize));
    EXPECT_EQ(files.indiv.size(), (r.indivHeader.highestNumber + 1u) * paf::kIndividualSize);
    EXPECT_EQ(files.marr.size(), (r.marrHeader.highestNumber + 1u) * paf::kMarriageSize);
    // One entry more than the highest number lets the index be the RIN or MRIN. Entry 0 stays a
    // default record, as the loops below start at 1.
    r.people.resize(static_cast<std::size_t>(r.indivHeader.highestNumber) + 1);
    r.marriages.resize(static_cast<std::size_t>(r.marrHeader.highestNumber) + 1);
    for (std::int32_t rin = 1; rin <= r.indivHeader.highestNumber; ++rin) {
        r.people[rin] = paf::decodeIndividual(recordAt<paf::kIndividualSize>(files.indiv, rin));
    }
    for (std::int32_t mrin = 1; mrin <= r.marrHeader.highestNumber; ++mrin) {
        r.marriages[mrin] = paf::decodeMarriage(recordAt<paf::kMarriageSize>(files.marr, mrin));
    }
    return r;
}

// Every deleted record lies on its header's chain, the chain holds nothing
// else and ends; every live link leads to a live record; sibling and
// marriage chains end.
void expectSoundLinks(const ReadBack& r) {
    // A failed ASSERT returns from this function but not from the test that called it. Stopping
    // matters, since the numbers checked here are used as indexes straight after.
    const std::int32_t highestRin = r.indivHeader.highestNumber;
    const std::int32_t highestMrin = r.marrHeader.highestNumber;
    auto liveRin = [&](std::int32_t rin) { return rin >= 1 && rin <= highestRin && r.people[rin].sex != 'D'; };
    auto liveMrin = [&](std::int32_t m) { return m >= 1 && m <= highestMrin && r.marriages[m].status != 'D'; };

    std::set<std::int32_t> onChain;
    // In a deleted person the surname field holds the number of the next deleted one, and 0 ends
    // the chain. With firstDeleted 9, surname 4 in record 9 and surname 0 in record 4, the set
    // becomes {4, 9}.
    for (std::int32_t rin = r.indivHeader.firstDeleted; rin != 0; rin = r.people[rin].surname) {
        ASSERT_TRUE(rin >= 1 && rin <= highestRin) << rin;
        ASSERT_EQ(r.people[rin].sex, 'D') << rin;
        ASSERT_TRUE(onChain.insert(rin).second) << "deleted chain loops at " << rin;
    }
    std::set<std::int32_t> deletedPeople;
    for (std::int32_t rin = 1; rin <= highestRin; ++rin) {
        if (r.people[rin].sex == 'D') deletedPeople.insert(rin);
    }
    EXPECT_EQ(onChain, deletedPeople);

    onChain.clear();
    // Deleted marriages are linked in the same way, but through the husband field.
    for (std::int32_t m = r.marrHeader.firstDeleted; m != 0; m = r.marriages[m].husband) {
        ASSERT_TRUE(m >= 1 && m <= highestMrin) << m;
        ASSERT_EQ(r.marriages[m].status, 'D') << m;
        ASSERT_TRUE(onChain.insert(m).second) << "deleted marriage chain loops at " << m;
    }
    std::set<std::int32_t> deletedMarriages;
    for (std::int32_t m = 1; m <= highestMrin; ++m) {
        if (r.marriages[m].status == 'D') deletedMarriages.insert(m);
    }
    EXPECT_EQ(onChain, deletedMarriages);

    for (std::int32_t m = 1; m <= highestMrin; ++m) {
        const paf::MarriageRecord& f = r.marriages[m];
        if (f.status == 'D') continue;
        ASSERT_TRUE(f.husband == 0 || liveRin(f.husband)) << "MRIN " << m;
        ASSERT_TRUE(f.wife == 0 || liveRin(f.wife)) << "MRIN " << m;
        std::size_t steps = 0;
        for (std::int32_t child = f.firstChild; child != 0; child = r.people[child].nextSibling) {
            ASSERT_TRUE(liveRin(child)) << "MRIN " << m;
            // The link back must agree: a child reached from this marriage has to name it as its
            // parents' marriage.
            ASSERT_EQ(r.people[child].parentsMarriage, m);
            ASSERT_LE(++steps, static_cast<std::size_t>(highestRin)) << "sibling chain loops in MRIN " << m;
        }
    }
    for (std::int32_t rin = 1; rin <= highestRin; ++rin) {
        const paf::IndividualRecord& p = r.people[rin];
        if (p.sex == 'D') continue;
        ASSERT_TRUE(p.parentsMarriage == 0 || liveMrin(p.parentsMarriage)) << "RIN " << rin;
        std::size_t steps = 0;
        for (std::int32_t m = p.firstMarriage; m != 0;) {
            ASSERT_TRUE(liveMrin(m)) << "RIN " << rin;
            const paf::MarriageRecord& f = r.marriages[m];
            ASSERT_TRUE(f.husband == rin || f.wife == rin) << "RIN " << rin << " MRIN " << m;
            // A marriage belongs to two chains, one for each spouse, and has a next link for both.
            // If RIN 3 is the husband and RIN 8 the wife, the chain of 3 goes on with
            // husbandNextMarriage and that of 8 with wifeNextMarriage. The check above makes sure
            // that rin is one of the two.
            m = f.husband == rin ? f.husbandNextMarriage : f.wifeNextMarriage;
            ASSERT_LE(++steps, static_cast<std::size_t>(highestMrin)) << "marriage chain loops for RIN " << rin;
        }
    }
}

bool emptyDate(const paf::PafDate& date) { return date == paf::PafDate{}; }

// Needs all three parts and no modifier: 29 SEP 1950 is exact, BEF 2 MAR 1850 and SEP 1950 are
// not.
bool exactDate(const paf::PafDate& date) {
    const paf::DateParts parts = paf::decodeDate(date);
    return parts.year != 0 && parts.month != 0 && parts.day != 0 && paf::modifierOf(date) == DateModifier::Plain;
}

// The largest database, made once for the tests that look into it.
const pafwrite::Database& largest() {
    // The static is filled on the first call, whichever test makes it, and callers get a reference
    // to that one object. The three numbers are the count, the seed and the reference year; 32767
    // is the highest count the command line accepts.
    static const pafwrite::Database db = generateDatabase({32767, 3, 2026});
    return db;
}

TEST(SynthGenerator, SameSeedSameBytesOtherSeedOtherBytes) {
    TempFolder a, b, c;
    const FileSet first = writeAndRead(generateDatabase({2000, 7, 2026}), a.path());
    const FileSet again = writeAndRead(generateDatabase({2000, 7, 2026}), b.path());
    const FileSet other = writeAndRead(generateDatabase({2000, 8, 2026}), c.path());
    EXPECT_TRUE(first == again);
    EXPECT_NE(first.indiv, other.indiv);
    EXPECT_NE(first.marr, other.marr);
}

TEST(SynthGenerator, SmallestAndLargestCountsGiveSoundFiles) {
    for (const int count : {1, 2, 10, 32767}) {
        SCOPED_TRACE(count);
        TempFolder folder;
        // The large database is taken from largest() instead of being made again, and small then
        // stays an empty placeholder. Both are const lvalues, so db refers to one of them without
        // a copy.
        const pafwrite::Database small = count == 32767 ? pafwrite::Database{} : generateDatabase({count, 3, 2026});
        const pafwrite::Database& db = count == 32767 ? largest() : small;
        // The count is of records, deleted ones included, and so it is also the highest RIN.
        ASSERT_EQ(db.people.size(), static_cast<std::size_t>(count));
        const ReadBack r = readBack(writeAndRead(db, folder.path()));
        EXPECT_EQ(r.indivHeader.highestNumber, count);
        expectSoundLinks(r);
    }
}

// The generator raises a count below 1 to 1, whereas the command line refuses 0 with an error, so
// the clamp matters to code that calls the generator directly.
TEST(SynthGenerator, CountsOutsideTheRangeAreClamped) {
    EXPECT_EQ(generateDatabase({0, 1, 2026}).people.size(), 1u);
    EXPECT_EQ(generateDatabase({-5, 1, 2026}).people.size(), 1u);
}

TEST(SynthContents, EveryStoredDateFormOccurs) {
    std::set<std::string> seen;
    // Names the forms of one date and adds them to seen. The branches return the result of insert
    // just to leave early with one common type; it is not used.
    auto classify = [&](const paf::PafDate& date) {
        const paf::DateParts parts = paf::decodeDate(date);
        const int code = paf::monthCodeOf(date);
        const DateModifier modifier = paf::modifierOf(date);
        // The order counts. Empty dates and notes leave first, then a modifier is recorded without
        // returning, so that one date can add two forms: about 1850 gives "about" and "year only",
        // and before 2 March 1850 gives "before" and "exact with modifier".
        if (emptyDate(date)) return seen.insert("empty");
        if (code == paf::kSeeNoteMonth) return seen.insert(parts.year ? "see note with year" : "see note");
        if (modifier == DateModifier::About) seen.insert("about");
        if (modifier == DateModifier::Before) seen.insert("before");
        if (modifier == DateModifier::After) seen.insert("after");
        if (parts.year == 0) return seen.insert("no year");
        if (code == 0 && parts.day != 0) return seen.insert("day without month");
        if (code == 0) return seen.insert("year only");
        if (parts.day == 0) return seen.insert("month and year");
        return seen.insert(modifier == DateModifier::Plain ? "exact" : "exact with modifier");
    };
    for (const pafwrite::Person& p : largest().people) {
        if (p.deleted) continue;
        classify(p.birth.date);
        classify(p.christening.date);
        classify(p.death.date);
        classify(p.burial.date);
    }
    for (const pafwrite::Family& f : largest().families) {
        if (!f.deleted) classify(f.marriage.date);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"about", "after", "before", "day without month", "empty", "exact",
                                           "exact with modifier", "month and year", "no year", "see note",
                                           "see note with year", "year only"}));
}

TEST(SynthContents, FamiliesLookLikeFamilies) {
    const auto& people = largest().people;
    const auto& families = largest().families;
    // Maps a person's index to the family in which that person is a child. Index 0 is a real
    // family, so kNoPerson marks those without one.
    std::vector<std::size_t> parentsOf(people.size(), pafwrite::kNoPerson);
    for (std::size_t j = 0; j < families.size(); ++j) {
        for (const std::size_t child : families[j].children) parentsOf[child] = j;
    }
    // Returns families, not people: those in which the person's father and mother are children.
    // That is two at most, and none where no parents are known.
    auto grandparents = [&](std::size_t person) {
        std::set<std::size_t> out;
        const std::size_t parents = parentsOf[person];
        if (parents == pafwrite::kNoPerson) return out;
        for (const std::size_t parent : {families[parents].husband, families[parents].wife}) {
            if (parent != pafwrite::kNoPerson && parentsOf[parent] != pafwrite::kNoPerson) {
                out.insert(parentsOf[parent]);
            }
        }
        return out;
    };

    std::size_t divorced = 0, cousinMarriages = 0, noFather = 0, wivesOwnSurname = 0, remarried = 0, twins = 0;
    for (const pafwrite::Family& f : families) {
        if (f.deleted) continue;
        divorced += f.divorced;
        noFather += f.husband == pafwrite::kNoPerson;
        if (f.husband == pafwrite::kNoPerson || f.wife == pafwrite::kNoPerson) continue;
        wivesOwnSurname += people[f.husband].surname != people[f.wife].surname;
        // Cousins may marry; brothers and sisters, half ones too, never do.
        const std::size_t hp = parentsOf[f.husband], wp = parentsOf[f.wife];
        if (hp != pafwrite::kNoPerson && wp != pafwrite::kNoPerson) {
            for (const std::size_t a : {families[hp].husband, families[hp].wife}) {
                // Both sides may lack a parent, and two kNoPerson values are equal, so the marker
                // has to be ruled out before the comparison.
                EXPECT_FALSE(a != pafwrite::kNoPerson && (a == families[wp].husband || a == families[wp].wife));
            }
        }
        const auto husbandsSide = grandparents(f.husband), wifesSide = grandparents(f.wife);
        // A family on both sides means the spouses are cousins. Sides {4, 9} and {9, 12} add 1; a
        // couple that shares both families adds 2.
        for (const std::size_t g : husbandsSide) cousinMarriages += wifesSide.count(g);
        // Children come in birth order; twins share their day.
        for (std::size_t k = 1; k < f.children.size(); ++k) {
            const paf::PafDate& previous = people[f.children[k - 1]].birth.date;
            const paf::PafDate& next = people[f.children[k]].birth.date;
            if (exactDate(previous) && exactDate(next)) {
                EXPECT_LE(previous, next);
            }
            // Two missing dates are equal as well, hence the test for empty.
            twins += !emptyDate(previous) && previous == next;
        }
    }
    for (const pafwrite::Person& p : people) remarried += p.spouseIn.size() > 1;
    EXPECT_GT(divorced, 0u);
    EXPECT_GT(cousinMarriages, 0u);
    EXPECT_GT(noFather, 0u);
    EXPECT_GT(wivesOwnSurname, families.size() / 2);
    EXPECT_GT(remarried, 0u);
    EXPECT_GT(twins, 0u);
}

TEST(SynthContents, NamesPlacesAndNumbersAreFilledIn) {
    std::size_t accented = 0, withId = 0, fourLevels = 0, titled = 0, unknownSex = 0, deleted = 0;
    for (const pafwrite::Person& p : largest().people) {
        if (p.deleted) {
            ++deleted;
            continue;
        }
        for (const std::string* text : {&p.given1, &p.surname}) {
            for (const char c : *text) accented += static_cast<unsigned char>(c) >= 128;
            EXPECT_LE(text->size(), 16u) << *text;
        }
        EXPECT_FALSE(p.surname.empty());
        EXPECT_LE(p.idNumber.size(), 10u);
        withId += !p.idNumber.empty();
        fourLevels += !p.birth.place[3].empty();
        titled += !p.title.empty();
        unknownSex += p.sex != 'M' && p.sex != 'F';
    }
    EXPECT_GT(accented, 0u);
    EXPECT_GT(withId, largest().people.size() / 3);
    EXPECT_GT(fourLevels, 0u);
    EXPECT_GT(titled, 0u);
    EXPECT_GT(unknownSex, 0u);
    EXPECT_GT(deleted, 0u);
}

TEST(SynthContents, TheLivingAndTheDeadNothingAfterTheReferenceYear) {
    std::size_t living = 0, dead = 0;
    for (const pafwrite::Person& p : largest().people) {
        if (p.deleted) continue;
        const paf::DateParts birth = paf::decodeDate(p.birth.date);
        for (const paf::PafDate& date : {p.birth.date, p.christening.date, p.death.date, p.burial.date}) {
            // The limit works out as 2029. A date without a year decodes to year 0 and passes.
            EXPECT_LE(paf::decodeDate(date).year, 2026 + 3);  // BEF may name a later year
        }
        const bool noDeath = emptyDate(p.death.date) && emptyDate(p.burial.date);
        // Born after 1920 with neither death nor burial date. People without these dates who were
        // born earlier, or whose birth has no year, go into neither count.
        if (noDeath && birth.year > 2026 - 106) ++living;
        if (!noDeath) ++dead;
    }
    EXPECT_GT(living, largest().people.size() / 10);
    EXPECT_GT(dead, largest().people.size() / 4);
}

TEST(SynthGedcom, DatesInGedcomWords) {
    // packDate takes year, month, day and modifier. What a GEDCOM date cannot express goes into a
    // phrase in parentheses, with INT before it if the year is known; a month code that names no
    // month is dropped.
    const struct {
        paf::PafDate date;
        std::string_view text;
    } cases[] = {
        {paf::PafDate{}, ""},
        {packDate(1950, 9, 29, DateModifier::Plain), "29 SEP 1950"},
        {packDate(1950, 9, 0, DateModifier::Plain), "SEP 1950"},
        {packDate(1950, 0, 0, DateModifier::Plain), "1950"},
        {packDate(1850, 0, 0, DateModifier::About), "ABT 1850"},
        {packDate(1850, 3, 2, DateModifier::Before), "BEF 2 MAR 1850"},
        {packDate(1850, 0, 0, DateModifier::After), "AFT 1850"},
        {packDate(0, 13, 0, DateModifier::Plain), "(SEE NOTE)"},
        {packDate(1850, 13, 0, DateModifier::Plain), "INT 1850 (SEE NOTE)"},
        {packDate(1850, 0, 12, DateModifier::Plain), "INT 1850 (day 12, month unknown)"},
        {packDate(0, 3, 12, DateModifier::Plain), "(12 MAR)"},
        {packDate(0, 3, 0, DateModifier::Plain), "(MAR)"},
        {packDate(1850, 20, 0, DateModifier::Plain), "1850"},  // no month has code 20
        {packDate(0, 20, 0, DateModifier::Plain), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(gedcomDate(c.date), c.text);
}

TEST(SynthGedcom, RecordsKeepTheirNumbersAndTextsBecomeUtf8) {
    // The export numbers records by index plus one and leaves a gap for deleted ones. Here the
    // people at 0, 2 and 3 become @I1@, @I3@ and @I4@, and the family at 1 becomes @F2@.
    pafwrite::Database db;
    pafwrite::Person husband;
    // Octal 202, 244 and 241 are single bytes in these texts and have to come out as the UTF-8
    // pairs C3 A9, C3 B1 and C3 AD.
    husband.given1 = "Jos\202";
    husband.surname = "Mu\244oz";
    husband.title = "Jr.";
    husband.sex = 'M';
    husband.idNumber = "A-1";
    husband.spouseIn = {1};
    // Of the four place levels, an empty one in the middle keeps its comma, while the empty last
    // one is dropped without a trace.
    husband.birth = {packDate(1901, 2, 3, DateModifier::Plain), {"Sevilla", "", "Andaluc\241a", ""}};
    pafwrite::Person gone;
    gone.deleted = true;
    pafwrite::Person wife;
    wife.given1 = "Ana";
    wife.surname = "Pe\244a";
    wife.sex = 'F';
    wife.spouseIn = {1};
    // The child has neither a sex nor a link to its parents set here: the export writes SEX U for
    // the first and has to find FAMC through family.children.
    pafwrite::Person child;
    child.given1 = "Luc\241a";
    child.surname = "Mu\244oz";
    db.people = {husband, gone, wife, child};
    pafwrite::Family deletedFamily;
    deletedFamily.deleted = true;
    pafwrite::Family family;
    family.husband = 0;
    family.wife = 2;
    family.children = {3};
    family.divorced = true;
    db.families = {deletedFamily, family};

    std::ostringstream out;
    writeGedcom(db, out);
    const std::string text = out.str();
    // Several lines in one string check their order as well as their text. Some literals are split
    // before an "a" because a hex escape takes in every hex digit that follows it.
    for (const std::string_view expected : {
             "1 CHAR UTF-8\n", "0 @I1@ INDI\n1 NAME Jos\xC3\xA9 /Mu\xC3\xB1oz/ Jr.\n",
             "2 NSFX Jr.\n1 SEX M\n1 BIRT\n2 DATE 3 FEB 1901\n2 PLAC Sevilla, , Andaluc\xC3\xAD" "a\n",
             "1 REFN A-1\n1 FAMS @F2@\n", "0 @I3@ INDI\n", "1 SEX F\n",
             "0 @I4@ INDI\n1 NAME Luc\xC3\xAD" "a /Mu\xC3\xB1oz/\n", "1 SEX U\n1 FAMC @F2@\n",
             "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n1 CHIL @I4@\n1 DIV Y\n0 TRLR\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(text.find("@I2@"), std::string::npos);
    EXPECT_EQ(text.find("@F1@"), std::string::npos);
}

TEST(SynthGedcom, TheConverterReadsItBack) {
    const pafwrite::Database db = generateDatabase({600, 5, 2026});
    std::ostringstream out;
    writeGedcom(db, out);
    const gedcom::ConversionResult converted = gedcom::convertGedcom(out.str());
    ASSERT_TRUE(converted.ok) << converted.error;
    EXPECT_EQ(converted.stats.pointersDropped, 0u);
    EXPECT_EQ(converted.stats.charactersDropped, 0u);
    EXPECT_EQ(converted.stats.charactersTransliterated, 0u);

    // The records keep their numbers, deleted ones included.
    ASSERT_EQ(converted.database.people.size(), db.people.size());
    ASSERT_EQ(converted.database.families.size(), db.families.size());
    for (std::size_t j = 0; j < db.families.size(); ++j) EXPECT_EQ(converted.database.families[j].deleted, db.families[j].deleted);
    for (std::size_t i = 0; i < db.people.size(); ++i) {
        const pafwrite::Person& back = converted.database.people[i];
        const pafwrite::Person& sent = db.people[i];
        EXPECT_EQ(back.deleted, sent.deleted);
        if (sent.deleted) continue;
        SCOPED_TRACE(sent.given1 + " " + sent.surname);
        EXPECT_EQ(back.given1, sent.given1);
        EXPECT_EQ(back.given2, sent.given2);
        EXPECT_EQ(back.surname, sent.surname);
        EXPECT_EQ(back.title, sent.title);
        EXPECT_EQ(back.idNumber, sent.idNumber);
        EXPECT_EQ(back.birth.place, sent.birth.place);
        EXPECT_EQ(back.spouseIn, sent.spouseIn);
        // Every date GEDCOM can say comes back as it was.
        const paf::PafDate& birth = sent.birth.date;
        if (gedcomDate(birth).find('(') == std::string::npos) {
            EXPECT_EQ(back.birth.date, birth);
        }
    }
}

TEST(SynthCommandLine, RefusesWhatItCannotDo) {
    // The messages are compared word for word. The seed's upper bound is 2 to the 64th less 1, and
    // "12x" shows that digits followed by something else are refused rather than read as 12.
    const struct {
        std::vector<std::string_view> args;
        std::string_view error;
    } cases[] = {
        {{"out"}, "Say how many individuals to make with --count N."},
        {{"--count", "0", "out"}, "The count must be a whole number from 1 to 32767."},
        {{"--count", "32768", "out"}, "The count must be a whole number from 1 to 32767."},
        {{"--count", "12x", "out"}, "The count must be a whole number from 1 to 32767."},
        {{"--count"}, "--count needs a value."},
        {{"--count", "5", "--seed", "-1", "out"}, "The seed must be a whole number from 0 to 18446744073709551615."},
        {{"--count", "5", "--year", "1200", "out"}, "The year must be a whole number from 1700 to 4000."},
        {{"--count", "5"}, "Say where to write the database: an output folder or --gedcom FILE."},
        {{"--count", "5", "a", "b"}, "Only one output folder can be given."},
        {{"--count", "5", "--gedcom", "x.ged", "out"}, "Give either an output folder or --gedcom FILE, not both."},
        {{"--count", "5", "--colour", "out"}, "Unknown option --colour."},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = parseCommandLine(c.args, 2026);
        EXPECT_FALSE(parsed.command.has_value());
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(SynthCommandLine, ReadsOptionsInEitherSpelling) {
    const std::vector<std::string_view> args = {"--count=40", "--seed", "9", "--year=1990", "--gedcom", "f.ged"};
    const ParsedCommandLine parsed = parseCommandLine(args, 2026);
    ASSERT_TRUE(parsed.command.has_value()) << parsed.error;
    EXPECT_EQ(parsed.command->options.count, 40);
    EXPECT_EQ(parsed.command->options.seed, 9u);
    EXPECT_EQ(parsed.command->options.referenceYear, 1990);
    EXPECT_TRUE(parsed.command->gedcom);
    EXPECT_EQ(parsed.command->output, fs::path("f.ged"));

    const std::vector<std::string_view> plain = {"--count", "3", "folder"};
    // Without --year the reference year is the second argument; 2031 differs from the 2026 used
    // elsewhere, so a fixed default would fail.
    const ParsedCommandLine defaults = parseCommandLine(plain, 2031);
    ASSERT_TRUE(defaults.command.has_value());
    EXPECT_EQ(defaults.command->options.referenceYear, 2031);
    EXPECT_FALSE(defaults.command->gedcom);
}

TEST(SynthCommandLine, WritesThePafFilesOrTheGedcomFile) {
    TempFolder folder;
    // Nothing in this test creates db, so the run has to. The string must outlive the arguments,
    // which are views into it.
    const std::string target = (folder.path() / "db").string();
    std::ostringstream out, err;
    const std::vector<std::string_view> paf = {"--count", "50", target};
    EXPECT_EQ(runSynth(paf, 2026, out, err), 0) << err.str();
    for (const char* name : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"}) EXPECT_TRUE(fs::exists(folder.path() / "db" / name));
    // Records, the individuals among them and the deleted ones, plainly.
    EXPECT_TRUE(out.str().starts_with("Wrote 50 records: 49 individuals, 1 deleted; ")) << out.str();
    std::ostringstream one;
    const std::string oneTarget = (folder.path() / "one").string();
    const std::vector<std::string_view> single = {"--count", "1", oneTarget};
    EXPECT_EQ(runSynth(single, 2026, one, err), 0) << err.str();
    EXPECT_TRUE(one.str().starts_with("Wrote 1 record: 1 individual, 0 deleted; 0 marriages; ")) << one.str();

    const std::string ged = (folder.path() / "db.ged").string();
    const std::vector<std::string_view> gedcom = {"--count", "50", "--gedcom", ged};
    EXPECT_EQ(runSynth(gedcom, 2026, out, err), 0) << err.str();
    const std::string text = readFile(ged);
    EXPECT_TRUE(text.starts_with("0 HEAD\n"));
    EXPECT_TRUE(text.ends_with("0 TRLR\n"));

    // The folder "no" is not there, and a GEDCOM run is expected to report that with exit code 1
    // rather than create it.
    const std::string unwritable = (folder.path() / "no" / "x.ged").string();
    const std::vector<std::string_view> nowhere = {"--count", "5", "--gedcom", unwritable};
    std::ostringstream err2;
    EXPECT_EQ(runSynth(nowhere, 2026, out, err2), 1);
    EXPECT_NE(err2.str().find("cannot create"), std::string::npos);

    std::ostringstream help, err3;
    // A wrong command line gives exit code 2, apart from 1 for a failed write, and points to
    // --help.
    const std::vector<std::string_view> bad = {"--count", "x"};
    EXPECT_EQ(runSynth(bad, 2026, help, err3), 2);
    EXPECT_NE(err3.str().find("--help"), std::string::npos);
}

}  // namespace
}  // namespace talverine::synth
