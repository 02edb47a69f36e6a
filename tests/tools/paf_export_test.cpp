// A PAF 2 database written out as GEDCOM and read back by the bridge gives
// the same records, and the GEDCOM keeps to the rules of its version.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "gedcom/converter.hpp"
#include "gedcom/export.hpp"
#include "gedcom/paf_snapshot.hpp"
#include "pafwrite/writer.hpp"
#include "support/temp_folder.hpp"
#include "synth/generator.hpp"

namespace talverine {
namespace {

namespace fs = std::filesystem;
using gedcom::GedcomVersion;
using gedcom::PafSnapshot;
using paf::RecordNumber;

// The path is built from the source folder given at compile time, so the tests find the sample
// whatever folder they are started in.
const fs::path kSample = fs::path(TALVERINE_SOURCE_DIR) / "examples" / "sample";

// An export can succeed and still drop data, so the summary must also be free of a "Left out:"
// section. The checks are EXPECT and not ASSERT because GoogleTest's ASSERT macros need a function
// returning void; after a failure the caller goes on with whatever text there is.
std::string exported(const fs::path& folder, GedcomVersion version) {
    std::string text;
    const gedcom::ExportResult result = gedcom::exportGedcom(folder, {version}, text);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(gedcom::exportSummaryText(result).find("Left out:"), std::string::npos)
        << gedcom::exportSummaryText(result);
    return text;
}

// A failed read is recorded as a test failure and an empty snapshot is returned, so that an empty
// optional is not dereferenced.
PafSnapshot snapshotOf(const fs::path& folder) {
    gedcom::SnapshotResult read = gedcom::readSnapshot(folder);
    EXPECT_TRUE(read.snapshot) << read.error;
    return read.snapshot ? std::move(*read.snapshot) : PafSnapshot{};
}

// The value of a date: an empty one is no date, whatever its modifier.
std::array<std::uint8_t, 3> valueOf(const paf::PafDate& date) {
    const paf::DateParts parts = paf::decodeDate(date);
    // All three parts must be zero for a date to count as empty, so a day or a month without a
    // year is still compared byte for byte.
    if (parts.year == 0 && paf::monthCodeOf(date) == 0 && parts.day == 0) return {};
    return {date.bytes[0], date.bytes[1], date.bytes[2]};
}

// Compares record for record. Two things the bridge decides for itself are
// left aside: an ID number where there was none (REFN is written only for
// one), and the death of a person whose death has a place but no date (a
// DEAT without DATE, whose year the bridge may take from the burial).
void expectSameRecords(const PafSnapshot& sent, const PafSnapshot& back) {
    const auto text = [](const PafSnapshot& s, RecordNumber n) { return s.text(n); };
    // Names and places are compared by their text, not by their record numbers, since the
    // rewritten database may number its name records differently.
    const auto places = [&](const PafSnapshot& s, const paf::PlaceNumbers& numbers) {
        std::vector<std::string> out;
        for (const RecordNumber n : numbers) out.push_back(text(s, n));
        return out;
    };
    // Any code but M and F counts as unknown, so two different codes for an unknown sex are equal.
    const auto sex = [](char c) { return c == 'M' || c == 'F' ? c : '?'; };
    // Running to the higher of the two numbers makes a person that only one side has show up as a
    // mismatch.
    const RecordNumber people = std::max(sent.highestRin, back.highestRin);
    std::size_t live = 0;
    for (RecordNumber rin = 1; rin <= people; ++rin) {
        SCOPED_TRACE("RIN " + std::to_string(rin));
        // This has to be an ASSERT: the lines below index both lists by the RIN and rely on both
        // sides having the person. It leaves only this function, not the whole test.
        ASSERT_EQ(back.isPerson(rin), sent.isPerson(rin));
        if (!sent.isPerson(rin)) continue;
        ++live;
        const paf::IndividualRecord& a = sent.people[static_cast<std::size_t>(rin)];
        const paf::IndividualRecord& b = back.people[static_cast<std::size_t>(rin)];
        EXPECT_EQ(text(back, b.surname), text(sent, a.surname));
        EXPECT_EQ(text(back, b.given1), text(sent, a.given1));
        EXPECT_EQ(text(back, b.given2), text(sent, a.given2));
        EXPECT_EQ(text(back, b.given3), text(sent, a.given3));
        EXPECT_EQ(text(back, b.title), text(sent, a.title));
        EXPECT_EQ(sex(b.sex), sex(a.sex));
        EXPECT_EQ(valueOf(b.birthDate), valueOf(a.birthDate));
        EXPECT_EQ(valueOf(b.christeningDate), valueOf(a.christeningDate));
        EXPECT_EQ(valueOf(b.burialDate), valueOf(a.burialDate));
        // A death or burial with a place and no date is a death the file
        // records: the bridge gives it a year, so that the person does not
        // count as living.
        const bool noDeathDate = valueOf(a.deathDate) == std::array<std::uint8_t, 3>{};
        // Four empty strings stand for a place with no level filled in. A person with the burial
        // place "Boston" and neither a burial nor a death date is left out of the death date
        // check; with a burial date and no death place, the empty death date must come back empty.
        const bool placeWithoutDate =
            noDeathDate && (places(sent, a.deathPlace) != std::vector<std::string>(4) ||
                            (valueOf(a.burialDate) == std::array<std::uint8_t, 3>{} &&
                             places(sent, a.burialPlace) != std::vector<std::string>(4)));
        if (!placeWithoutDate) {
            EXPECT_EQ(valueOf(b.deathDate), valueOf(a.deathDate));
        }
        EXPECT_EQ(places(back, b.birthPlace), places(sent, a.birthPlace));
        EXPECT_EQ(places(back, b.christeningPlace), places(sent, a.christeningPlace));
        EXPECT_EQ(places(back, b.deathPlace), places(sent, a.deathPlace));
        EXPECT_EQ(places(back, b.burialPlace), places(sent, a.burialPlace));
        if (std::string(a.idNumber.data(), a.idNumber.size()) != std::string(10, ' ')) {
            EXPECT_EQ(b.idNumber, a.idNumber);
        }
        // Unlike names, these links are compared as plain numbers, so RINs, MRINs and the order of
        // the sibling and marriage chains must all survive the round trip.
        EXPECT_EQ(b.parentsMarriage, a.parentsMarriage);
        EXPECT_EQ(b.nextSibling, a.nextSibling);
        EXPECT_EQ(b.firstMarriage, a.firstMarriage);
    }
    // Without a single person compared, the loop above would pass for two empty databases.
    EXPECT_GT(live, 0u);
    const RecordNumber families = std::max(sent.highestMrin, back.highestMrin);
    for (RecordNumber mrin = 1; mrin <= families; ++mrin) {
        SCOPED_TRACE("MRIN " + std::to_string(mrin));
        ASSERT_EQ(back.isMarriage(mrin), sent.isMarriage(mrin));
        if (!sent.isMarriage(mrin)) continue;
        const paf::MarriageRecord& a = sent.marriages[static_cast<std::size_t>(mrin)];
        const paf::MarriageRecord& b = back.marriages[static_cast<std::size_t>(mrin)];
        EXPECT_EQ(b.husband, a.husband);
        EXPECT_EQ(b.wife, a.wife);
        EXPECT_EQ(b.firstChild, a.firstChild);
        EXPECT_EQ(valueOf(b.marriageDate), valueOf(a.marriageDate));
        EXPECT_EQ(places(back, b.marriagePlace), places(sent, a.marriagePlace));
        EXPECT_EQ(b.husbandNextMarriage, a.husbandNextMarriage);
        EXPECT_EQ(b.wifeNextMarriage, a.wifeNextMarriage);
        // Only 'Y' is told apart here; all other status values are equal to each other.
        EXPECT_EQ(b.status == 'Y', a.status == 'Y');
    }
}

// Exports the database, converts the GEDCOM back and compares.
void expectRoundTrip(const fs::path& database, GedcomVersion version) {
    SCOPED_TRACE(std::string(gedcom::versionName(version)));
    const gedcom::ConversionResult converted = gedcom::convertGedcom(exported(database, version));
    ASSERT_TRUE(converted.ok) << converted.error;
    // A loss counted by the converter names the cause directly, where the record comparison would
    // show only its effect.
    EXPECT_EQ(converted.stats.pointersDropped, 0u);
    EXPECT_EQ(converted.stats.datesNotUnderstood, 0u);
    EXPECT_EQ(converted.stats.textsCut, 0u);
    // The folder must outlive the reading of the snapshot below, as its files are removed when the
    // object goes.
    testing::TempFolder back;
    ASSERT_TRUE(pafwrite::writeDatabase(converted.database, back.path()).ok);
    expectSameRecords(snapshotOf(database), snapshotOf(back.path()));
}

TEST(PafExport, TheSampleComesBackRecordForRecord) {
    expectRoundTrip(kSample, GedcomVersion::V551);
    expectRoundTrip(kSample, GedcomVersion::V70);
}

TEST(PafExport, SyntheticDatabasesComeBackRecordForRecord) {
    testing::TempFolder largest, smaller;
    ASSERT_TRUE(pafwrite::writeDatabase(synth::generateDatabase({32767, 3, 2026}), largest.path()).ok);
    expectRoundTrip(largest.path(), GedcomVersion::V551);
    ASSERT_TRUE(pafwrite::writeDatabase(synth::generateDatabase({3000, 4, 2026}), smaller.path()).ok);
    expectRoundTrip(smaller.path(), GedcomVersion::V70);
}

// Each newline ends a line, so "a\nb\n" gives "a" and "b" with no empty line after them, and the
// last entry is the trailer.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The rules of each version that a reader holds a file to: the lines'
// form, the header, the records, and the dates; a 7.0 file with dates
// GEDCOM cannot say has phrases for them.
void expectVersionRules(const std::string& text, GedcomVersion version, bool phrasesWanted) {
    const bool v7 = version == GedcomVersion::V70;
    const std::vector<std::string> lines = linesOf(text);
    // The fixed positions read below need these lines to exist.
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0], "0 HEAD");
    EXPECT_EQ(lines[1], "1 GEDC");
    EXPECT_EQ(lines[2], v7 ? "2 VERS 7.0" : "2 VERS 5.5.1");
    EXPECT_EQ(lines.back(), "0 TRLR");
    // The groups are level, record identifier, tag and value. The value group keeps its leading
    // blank, which is cut off below: "1 SEX M" gives "1", nothing, "SEX" and " M". A blank after a
    // tag without a value does not match.
    const std::regex line(R"((0|[1-9][0-9]?)( @[A-Z][0-9]+@)? ([A-Z]+)( [^ ].*)?)");
    const std::string month = "(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)";
    // A day needs a month: "ABT 12 JAN 1952", "JAN 1952" and "1900" match, "12 1952" does not.
    const std::string date = "(((BEF|AFT|ABT) )?(([0-9]{1,2} )?" + month + " )?[0-9]{1,4})";
    // The date pattern is one group, so the question mark makes all of it optional and lets an
    // empty value through.
    const std::regex v7Date(date + "?");
    // Version 5.5.1 has the phrase in the value itself, in parentheses, alone or after INT and a
    // date without a day.
    const std::regex v551Date(date + "|(INT (" + month + " )?[0-9]{1,4} )?\\([^()]{1,35}\\)");
    const std::regex pointer("@[IF][1-9][0-9]*@");
    std::size_t level = 0, dates = 0, phrases = 0;
    bool charSet = false, headerForm = false;
    std::string lastTag;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(lines[i], parts, line));
        const std::size_t now = std::stoul(parts[1]);
        // A level may fall by any amount but rise by only one at a time.
        EXPECT_LE(now, level + 1);
        const std::string tag = parts[3], value = parts[4].length() ? parts[4].str().substr(1) : "";
        // GEDCOM 7.0 no longer has CONC; the 5.5.1 export is held to doing without it too.
        EXPECT_NE(tag, "CONC");
        if (tag == "CHAR") charSet = true;
        if (tag == "FORM" && now == 2) headerForm = true;
        if (tag == "DATE") {
            ++dates;
            EXPECT_TRUE(std::regex_match(value, v7 ? v7Date : v551Date)) << value;
            // An empty date is allowed only when its phrase follows on the very next line, one
            // level deeper.
            if (v7 && value.empty()) {
                EXPECT_TRUE(i + 1 < lines.size() && lines[i + 1].starts_with("3 PHRASE "));
            }
        }
        if (tag == "PHRASE") {
            ++phrases;
            EXPECT_EQ(lastTag, "DATE");
            EXPECT_EQ(now, 3u);
        }
        if (tag == "FAMC" || tag == "FAMS" || tag == "HUSB" || tag == "WIFE" || tag == "CHIL") {
            EXPECT_TRUE(std::regex_match(value, pointer)) << value;
        }
        // These are set last, because the checks above need the level and tag of the line before.
        level = now;
        lastTag = tag;
    }
    // Version 5.5.1 requires CHAR and the FORM under GEDC in the header, and 7.0 has removed both.
    EXPECT_EQ(charSet, !v7);
    EXPECT_EQ(headerForm, !v7);
    EXPECT_GT(dates, 0u);
    // Phrases must appear when wanted in 7.0 and be absent otherwise, so a stray one in the sample
    // fails as well.
    EXPECT_EQ(phrases > 0, v7 && phrasesWanted);
}

// The synthetic database must yield date phrases in 7.0, while the sample must yield none, so both
// outcomes of the phrase rule are tested.
TEST(PafExport, EachVersionKeepsItsRules) {
    testing::TempFolder folder;
    ASSERT_TRUE(pafwrite::writeDatabase(synth::generateDatabase({3000, 11, 2026}), folder.path()).ok);
    for (const GedcomVersion version : {GedcomVersion::V551, GedcomVersion::V70}) {
        SCOPED_TRACE(std::string(gedcom::versionName(version)));
        expectVersionRules(exported(folder.path(), version), version, true);
        expectVersionRules(exported(kSample, version), version, false);
    }
}

}  // namespace
}  // namespace talverine
