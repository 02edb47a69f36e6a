/*
 * Runs one session of the program, or one batch run, on a fake platform and returns what broke as
 * text, or an empty text when nothing did. Control bytes pick a database and up to four damages,
 * and the bytes after them become key presses or batch options. The damaged files go to the fake
 * drive before the run, while the same bytes stay in memory. After the run the files must still
 * hold those bytes, and no work file or memory block may be left.
 */
#include "session_driver.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "batch/batch_run.hpp"
#include "paf/records.hpp"
#include "pafwrite/record_bytes.hpp"
#include "pafwrite/writer.hpp"
#include "platform/descriptor.hpp"
#include "platform/keys.hpp"
#include "platform/platform.hpp"
#include "shell/program.hpp"
#include "support/fake_platform.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_folder.hpp"
#include "synth/generator.hpp"

namespace talverine::fuzz {
namespace {

namespace key = platform::key;
using platform::KeyCode;

// The three files, in the order INDIV2.DAT, MARR2.DAT, NAME2.DAT.
using FileBytes = std::array<std::string, 3>;
constexpr std::array<std::string_view, 3> kFileNames = {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"};
// A record's place is its number times this size, which fieldOffset relies on.
constexpr std::array<std::size_t, 3> kRecordSizes = {paf::kIndividualSize, paf::kMarriageSize, paf::kNameSize};
// These values index FileBytes, kFileNames, kRecordSizes and Surroundings::missing, so all of them
// must keep the same order.
enum FileIndex : std::size_t { kIndiv, kMarr, kName };

// The keys that mean something somewhere, and a few texts typed whole.
using Token = std::variant<KeyCode, std::string_view>;
// The index is the script byte modulo 64, so bytes 22 and 86 both press Enter. Moving an entry
// changes what an existing input plays.
constexpr std::array<Token, 64> kTokens = {
    KeyCode{'0'}, KeyCode{'1'}, KeyCode{'2'}, KeyCode{'3'}, KeyCode{'4'}, KeyCode{'5'}, KeyCode{'6'},
    KeyCode{'7'}, KeyCode{'8'}, KeyCode{'9'}, KeyCode{'A'}, KeyCode{'B'}, KeyCode{'C'}, KeyCode{'D'},
    KeyCode{'E'}, KeyCode{'F'}, KeyCode{'G'}, KeyCode{'H'}, KeyCode{'I'}, KeyCode{'J'}, KeyCode{'Y'},
    KeyCode{'N'}, key::Enter, key::Esc, key::F1, key::F2, key::Tab, key::ShiftTab, key::Up, key::Down,
    key::Left, key::Right, key::PgUp, key::PgDn, key::Home, key::End, key::Backspace, KeyCode{' '}, key::Del,
    key::Ins, key::CtrlLeft, key::CtrlRight, key::F10, key::CtrlY, key::CtrlQ,
    // Texts: output files, directories, names and numbers to search for.
    std::string_view{"C:\\OUT.TXT"}, std::string_view{"C:\\PAF\\DATA"}, std::string_view{"SMITH"},
    std::string_view{"John"}, std::string_view{"12"}, std::string_view{"1950"},
    std::string_view{"C:\\PAF\\DATA\\NAME2.DAT"}, std::string_view{"C:\\NOWHERE\\X.TXT"},
    std::string_view{"C:\\PAF\\DATA\\TEMP.FIL"}, std::string_view{"C:\\OUT2.TXT"}, std::string_view{"LPT1"},
    std::string_view{"A:"}, std::string_view{"-5"}, std::string_view{"99999"}, std::string_view{"C:\\"},
    std::string_view{"C:\\PAF\\DATA\\TV.IDX"}, std::string_view{"Mary"}, std::string_view{"C:\\PAF\\DATA\\"},
    KeyCode{'a'},
};
// From this value up, a script byte is no index but a prefix, and the byte after it is the key
// code itself: F0 41 presses code 65, the letter A.
constexpr std::uint8_t kRawKeyByte = 0xF0;

// A month or day of 0 goes to packDate as it is, so event(2001, 0, 0) gives only the year. The
// town fills just the first part of the place.
pafwrite::Event event(int year, int month, int day, std::string_view town = {}) {
    pafwrite::Event e;
    e.date = paf::packDate(year, month, day, paf::DateModifier::Plain);
    e.place[0] = std::string(town);
    return e;
}

// Three generations with a second marriage, a divorce, a family without a
// father, a deleted person and a deleted marriage.
pafwrite::Database familyOfTen() {
    pafwrite::Database db;
    // Returns the person's index, not a reference, because a later push_back may move the people
    // in memory. The family calls below need these indexes, so the people come first.
    auto person = [&db](std::string given, std::string surname, char sex, pafwrite::Event birth) {
        pafwrite::Person p;
        p.given1 = std::move(given);
        p.surname = std::move(surname);
        p.sex = sex;
        p.birth = std::move(birth);
        db.people.push_back(std::move(p));
        return db.people.size() - 1;
    };
    // Links the family to its spouses in both directions. The index is added in the order of the
    // calls, so Tom's marriages are 1, with Ruth, and then 2, with Kate. A missing spouse gets no
    // link.
    auto family = [&db](std::size_t husband, std::size_t wife, pafwrite::Event wedding,
                        std::vector<std::size_t> children) {
        pafwrite::Family f;
        f.husband = husband;
        f.wife = wife;
        f.marriage = std::move(wedding);
        f.children = std::move(children);
        db.families.push_back(std::move(f));
        const std::size_t index = db.families.size() - 1;
        if (husband != pafwrite::kNoPerson) db.people[husband].spouseIn.push_back(index);
        if (wife != pafwrite::kNoPerson) db.people[wife].spouseIn.push_back(index);
        return index;
    };
    const auto john = person("John", "Smith", 'M', event(1950, 9, 29, "Boston"));
    const auto mary = person("Mary", "Jones", 'F', event(1952, 1, 12));
    const auto tom = person("Tom", "Smith", 'M', event(1980, 3, 5, "Leeds"));
    const auto ann = person("Ann", "Smith", 'F', event(1982, 3, 6));
    const auto ruth = person("Ruth", "Brown", 'F', event(1951, 3, 5));
    const auto gone = person("Gone", "Away", 'M', event(1900, 1, 1));
    db.people[gone].deleted = true;
    const auto kate = person("Kate", "Green", 'F', event(1979, 7, 7));
    const auto luke = person("Luke", "Smith", 'M', event(2005, 5, 5));
    const auto zoe = person("Zoe", "Smith", 'F', event(2007, 12, 24));
    // 1930 was not a leap year, so this asks for a day that the calendar does not have.
    const auto ida = person("Ida", "Lone", 'F', event(1930, 2, 29));
    db.people[john].idNumber = "A12";
    db.people[ruth].death = event(2001, 0, 0);
    db.people[ida].title = "Dr";
    family(john, mary, event(1975, 6, 14, "Boston"), {tom, ann});
    family(tom, ruth, event(1999, 6, 14), {});
    // Marks the family added last, so this line must directly follow the call for Tom and Ruth.
    db.families.back().divorced = true;
    family(tom, kate, event(2004, 3, 5, "York"), {luke, zoe});
    const auto dropped = family(john, ruth, event(1970, 1, 1), {});
    // The deleted marriage stays in the lists of John and Ruth, as family() has already put it
    // there.
    db.families[dropped].deleted = true;
    family(pafwrite::kNoPerson, ida, event(1955, 0, 0), {});
    return db;
}

// The files of each database are written once and kept: the database
// writer flushes them to the disk, which takes longer than a session.
const FileBytes& databaseFiles(bool synthetic, int count, int seed) {
    static std::map<std::tuple<bool, int, int>, FileBytes> cache;
    const auto keyOf = std::make_tuple(synthetic, count, seed);
    if (const auto it = cache.find(keyOf); it != cache.end()) return it->second;
    // Clearing ends the references handed out before, so a caller must take its own copy and not
    // hold the reference over a second call.
    if (cache.size() >= 1024) cache.clear();

    const pafwrite::Database db = synthetic ? synth::generateDatabase({count, static_cast<std::uint64_t>(seed), 2026})
                                            : familyOfTen();
    testing::TempFolder folder;
    const pafwrite::WriteResult written = pafwrite::writeDatabase(db, folder.path());
    // When the write fails, the three texts stay empty, and the damages treat them as files
    // without records.
    FileBytes files;
    if (written.ok) {
        // Read into memory here because the temporary folder does not outlive this call.
        for (std::size_t i = 0; i < files.size(); ++i) files[i] = testing::readFile(folder.path() / kFileNames[i]);
    }
    // An entry of a std::map does not move when others are added, so the reference stays good
    // until the cache is cleared.
    return cache.emplace(keyOf, std::move(files)).first->second;
}

// Reads the bytes of a damage without running past the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Past the end it gives 0, so a short input still fills all the control bytes. An empty input
    // means the built-in family, no damage, a keyboard session and no command tail.
    std::uint8_t next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    // Gives what next() has not yet taken and does not move on, so it is asked for only after the
    // control bytes and damages have been read.
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(std::min(at_, bytes_.size())); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Counts whole records and leaves out the one at place 0, as numbers start at 1. Room for five and
// a half records gives 4; an empty file gives 0, not -1.
std::int32_t recordCount(const std::string& bytes, std::size_t file) {
    const auto records = static_cast<std::int32_t>(bytes.size() / kRecordSizes[file]);
    return std::max(records - 1, 0);
}

// Record 1 .. count picked by a byte; 0 for a file without records.
std::int32_t pickRecord(const std::string& bytes, std::size_t file, std::uint8_t byte) {
    const std::int32_t count = recordCount(bytes, file);
    // With 10 records, byte 0 picks record 1 and byte 25 picks 1 + 5 = 6. One byte reaches no
    // further than record 256.
    return count == 0 ? 0 : 1 + byte % count;
}

std::size_t fieldOffset(std::size_t file, std::int32_t record, std::size_t field) {
    return static_cast<std::size_t>(record) * kRecordSizes[file] + field;
}

// Reads a signed 16-bit number, low byte first: FF FF is -1 and 00 80 is -32768. A place outside
// the file gives 0, which the callers take as no link; a damaged link can well point there.
std::int32_t numberAt(const std::string& bytes, std::size_t at) {
    if (at + 1 >= bytes.size()) return 0;
    const auto low = static_cast<std::uint8_t>(bytes[at]);
    const auto high = static_cast<std::uint8_t>(bytes[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

// A number that does not fit in the file is dropped, so the file keeps its length.
void setNumber(std::string& bytes, std::size_t at, std::int32_t value) {
    if (at + 1 < bytes.size()) pafwrite::putNumber(bytes, at, value);
}

// A header with two numbers as texts of up to 10 characters each.
void setHeaderTexts(std::string& bytes, std::string_view highest, std::string_view firstDeleted) {
    if (bytes.size() < paf::kHeaderSize) return;
    char text[paf::kHeaderSize + 1];
    // Each text is padded on the left to 10 characters and cut after 10: "5" becomes nine blanks
    // and a 5, and the eleven nines of LyingHeader lose one. The copies into std::string give
    // snprintf the closing zero that a string_view need not have.
    std::snprintf(text, sizeof text, " %10.10s%10.10s", std::string(highest).c_str(),
                  std::string(firstDeleted).c_str());
    bytes.replace(0, paf::kHeaderSize, text, paf::kHeaderSize);
}

std::int32_t highestNumber(const std::string& bytes) {
    return paf::decodeFileHeader(std::string_view(bytes).substr(0, paf::kHeaderSize)).highestNumber;
}

// Field offsets of the links of each file.
constexpr std::array<std::size_t, 13> kIndividualLinks = {0, 2, 4, 6, 8, 15, 17, 27, 39, 51, 74, 76, 78};
constexpr std::array<std::size_t, 9> kMarriageLinks = {0, 2, 4, 10, 12, 14, 16, 23, 25};
constexpr std::array<std::size_t, 2> kNameLinks = {0, 19};
// Offsets that the loop damages need by name. Each also stands in the link table of its file, so a
// change of layout touches both places.
constexpr std::size_t kNextSibling = 74, kParentsMarriage = 78, kFirstChild = 4;
constexpr std::size_t kHusbandNext = 23, kWifeNext = 25, kNameRight = 19;

// What the damages do beside the database files.
struct Surroundings {
    // A file marked here is not written before the run and must still be absent after it.
    std::array<bool, 3> missing{};
    std::vector<std::string> blocked;  // folders made under these names, from drive C:
    // No value means no limit. A value of 0 is a limit too, the tightest one.
    std::optional<rlim_t> diskSpace;
};

// The first damage byte picks the kind, and the other four are its parameters, read differently by
// each case. Damages work on the same files one after the other, so a later one meets what an
// earlier one left, such as a file already cut short or emptied.
void applyDamage(FileBytes& files, Surroundings& surroundings, testing::FakePlatform& fake,
                 std::span<const std::uint8_t, 5> damage) {
    const auto kind = static_cast<Damage>(damage[0] % kDamageKinds);
    const std::uint8_t a = damage[1], b = damage[2], c = damage[3], d = damage[4];
    switch (kind) {
        case Damage::BytePatch: {
            std::string& bytes = files[a % 3];
            // Two bytes make the place: 1 and 2 give 258, then taken modulo the file's size. The
            // check for an empty file keeps that remainder from dividing by zero.
            if (!bytes.empty()) bytes[static_cast<std::size_t>(b << 8 | c) % bytes.size()] = static_cast<char>(d);
            break;
        }
        case Damage::DeletedChainLoop: {
            const std::size_t file = a % 2 == 0 ? kIndiv : kMarr;
            std::string& bytes = files[file];
            const std::int32_t record = pickRecord(bytes, file, b);
            if (record == 0) break;
            // Leads back to this record or a lower one. For record 5, a byte of 7 gives 3 and a
            // byte of 4 gives 5, a link to itself.
            const std::int32_t back = 1 + c % record;
            // The header is rewritten so that the deleted chain starts at the record just picked;
            // its highest number is read back first and kept.
            setHeaderTexts(bytes, std::to_string(highestNumber(bytes)), std::to_string(record));
            setNumber(bytes, fieldOffset(file, record, 0), back);
            const std::size_t mark = fieldOffset(file, record, file == kIndiv ? 10 : 27);
            if (mark < bytes.size()) bytes[mark] = 'D';
            break;
        }
        case Damage::SiblingLoop: {
            std::string& bytes = files[kIndiv];
            const std::int32_t person = pickRecord(bytes, kIndiv, a);
            if (person == 0) break;
            const std::int32_t parents = numberAt(bytes, fieldOffset(kIndiv, person, kParentsMarriage));
            // Goes from the person to the parents' marriage and on to its first child. If that is
            // 3 and the person is 5, the new link 5 to 3 closes a ring. With an odd byte or no
            // first child found, the person becomes their own next sibling.
            const std::int32_t first =
                parents > 0 ? numberAt(files[kMarr], fieldOffset(kMarr, parents, kFirstChild)) : 0;
            setNumber(bytes, fieldOffset(kIndiv, person, kNextSibling), b % 2 == 0 && first > 0 ? first : person);
            break;
        }
        case Damage::HusbandChainLoop:
        case Damage::WifeChainLoop: {
            std::string& bytes = files[kMarr];
            const std::int32_t marriage = pickRecord(bytes, kMarr, a);
            if (marriage == 0) break;
            const bool husband = kind == Damage::HusbandChainLoop;
            const std::int32_t spouse = numberAt(bytes, fieldOffset(kMarr, marriage, husband ? 0 : 2));
            // Built like the sibling loop: from the marriage to the spouse, then to the marriage
            // at offset 76 of the spouse's record. The marriage links back to that one, or to
            // itself when none is found or the byte is odd.
            const std::int32_t first =
                spouse > 0 ? numberAt(files[kIndiv], fieldOffset(kIndiv, spouse, 76)) : 0;
            setNumber(bytes, fieldOffset(kMarr, marriage, husband ? kHusbandNext : kWifeNext),
                      b % 2 == 0 && first > 0 ? first : marriage);
            break;
        }
        case Damage::NameTreeLoop: {
            std::string& bytes = files[kName];
            const std::int32_t name = pickRecord(bytes, kName, a);
            if (name == 0) break;
            // The new child is the name itself or one with a lower number: for name 6, a byte of 8
            // gives 1 + 2 = 3. Name 1 can only point to itself.
            setNumber(bytes, fieldOffset(kName, name, d % 2 == 0 ? 0 : kNameRight), 1 + b % name);
            break;
        }
        case Damage::Truncation: {
            std::string& bytes = files[a % 3];
            // Keeps b/256 of the file: 128 keeps half and 0 empties it. Even 255 takes at least
            // one byte off a file that is not empty.
            bytes.resize(bytes.size() * b / 256);
            break;
        }
        case Damage::LyingHeader: {
            const std::size_t file = a % 3;
            std::string& bytes = files[file];
            const std::int32_t records = recordCount(bytes, file);
            // Claims for the highest number: none, negative, too many, the largest 16-bit and
            // 32-bit values, one longer than its field, one too few, and a text that is no number.
            // With 40 records and c at 0, the third claim is 41.
            const std::array<std::string, 8> lies = {
                "0", "-1", std::to_string(records + 1 + c), "32767", "2147483647", "99999999999",
                std::to_string(std::max(records - 1, 0)), "x12"};
            // The same for the first deleted record: none, negative, past the end, or a real one.
            // std::max keeps the remainder from dividing by zero when the file has no records.
            const std::array<std::string, 4> deleted = {"0", "-1", std::to_string(records + 5),
                                                        std::to_string(1 + d % std::max(records, 1))};
            setHeaderTexts(bytes, lies[b % lies.size()], deleted[c % deleted.size()]);
            break;
        }
        case Damage::LinkPatch: {
            const std::size_t file = b % 3;
            std::string& bytes = files[file];
            const std::int32_t record = pickRecord(bytes, file, a);
            if (record == 0) break;
            const std::span<const std::size_t> links = file == kIndiv  ? std::span<const std::size_t>(kIndividualLinks)
                                                       : file == kMarr ? std::span<const std::size_t>(kMarriageLinks)
                                                                       : std::span<const std::size_t>(kNameLinks);
            const std::int32_t count = recordCount(bytes, file);
            // Values at the edges: no link, negative, the record itself, the one before, the last,
            // one past the last, and both ends of the 16-bit range.
            const std::array<std::int32_t, 8> values = {0, -1, record, record - 1, count, count + 1, 32767, -32768};
            setNumber(bytes, fieldOffset(file, record, links[c % links.size()]), values[d % values.size()]);
            break;
        }
        case Damage::MemoryFailure:
            fake.memory.failRequest(1 + a % 16);
            break;
        case Damage::PrinterFailure:
            // The first byte picks where printing fails: at the start, after a number of bytes
            // from 0 to 1020 in steps of 4, or at the end.
            if (a % 3 == 0)
                fake.printer.refuseBegin = true;
            else if (a % 3 == 1)
                fake.printer.acceptBytes = static_cast<std::size_t>(b) * 4;
            else
                fake.printer.failEnd = true;
            break;
        case Damage::MissingFile:
            surroundings.missing[a % 3] = true;
            break;
        case Damage::BlockedFile: {
            constexpr std::array<std::string_view, 4> kNames = {"PAF/DATA/TEMP.FIL", "PAF/DATA/TEMP.DAT", "OUT.TXT",
                                                                "PAF/DATA/TV.IDX"};
            // checkSession makes a folder under this name, so a file of that name cannot be
            // created there.
            surroundings.blocked.emplace_back(kNames[a % kNames.size()]);
            break;
        }
        case Damage::DiskFull:
            // A limit from 0 to 5999, put on only while the program runs, so the database files
            // themselves are written whole.
            surroundings.diskSpace = static_cast<rlim_t>((b << 8 | c) % 6000);
            break;
        case Damage::Count:
            break;
    }
}

void scriptKeys(testing::ScriptedKeyboard& keyboard, std::span<const std::uint8_t> bytes) {
    std::size_t keys = 0;
    // The limit counts script steps, not key presses: a text typed whole counts as one, and so
    // does a prefix with its code.
    for (std::size_t i = 0; i < bytes.size() && keys < kMaxKeys; ++i, ++keys) {
        if (bytes[i] >= kRawKeyByte) {
            // A prefix as the last byte has no code after it, and the script ends there. A code of
            // 0 is passed over but still counts as a step.
            if (++i == bytes.size()) break;
            if (bytes[i] != 0) keyboard.press(KeyCode{bytes[i]});
            continue;
        }
        const Token& token = kTokens[bytes[i] % kTokens.size()];
        if (const auto* code = std::get_if<KeyCode>(&token))
            keyboard.press(*code);
        else
            keyboard.type(std::get<std::string_view>(token));
    }
}

std::string upperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string leftWorkFile(const std::filesystem::path& drive) {
    std::error_code ignored;
    // The error_code forms keep a failure of the walk from throwing; checkSession calls this after
    // its try block, where nothing would catch it.
    for (auto it = std::filesystem::recursive_directory_iterator(drive, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        const std::string name = upperCased(it->path().filename().string());
        // Only regular files count, since BlockedFile puts folders under these same names.
        if ((name == "TEMP.FIL" || name == "TEMP.DAT") && it->is_regular_file(ignored)) return it->path().string();
        // A private work folder of a run.
        if (name.starts_with("TALVERINE-") && it->is_directory(ignored)) return it->path().string();
    }
    return {};
}

// The options of a batch command line, each with its value where it takes
// one; "@out" stands for a report file on drive C:.
constexpr std::array<std::array<std::string_view, 2>, 36> kBatchTokens = {{
    {"--events", "all-birthdays"}, {"--events", "living-birthdays"}, {"--events", "all-marriages"},
    {"--events", "living-marriages"}, {"--before", "1950"}, {"--after", "1900"}, {"--after", "0"},
    {"--before", "0"}, {"--married-names", ""}, {"--divorce-marks", ""}, {"--index", ""},
    {"--identifier", "rin"}, {"--identifier", "id"}, {"--identifier", "none"}, {"--ancestors-of", "3"},
    {"--descendants-of", "1"}, {"--descendants-of", "5"}, {"--ancestors-of", "200"}, {"--no-spouses", ""},
    {"--margin", "0"}, {"--margin", "99"}, {"--format", "plain"}, {"--format", "comma-quote"},
    {"--format", "calendar"}, {"--format", "printer"}, {"--format", "printer-compressed"}, {"--format", "ics"},
    {"--format", "ics"}, {"--output", "@out"}, {"--output", "-"}, {"--within", "1"}, {"--within", "30"},
    {"--within", "366"}, {"--encoding", "utf-8"}, {"--bogus", ""}, {"--events", ""},
}};
// Counts options, not words: with a value for each and the directory at the end, a command line
// has at most 33 words.
constexpr std::size_t kMaxBatchOptions = 16;

// A calendar as calendar programs read it: one VCALENDAR, CR LF after every
// line, none longer than 75 octets.
std::string calendarProblem(const std::string& text) {
    // An empty text passes, so a run that wrote no calendar is not a failure here.
    if (text.empty()) return {};
    if (!text.starts_with("BEGIN:VCALENDAR\r\n") || !text.ends_with("END:VCALENDAR\r\n"))
        return "the calendar is not one VCALENDAR";
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) return "a calendar line does not end in CR LF";
        // The length leaves out the CR LF: 75 octets pass and 76 do not.
        if (end - start > 75) return "a calendar line is longer than 75 octets";
        // The line feed of the closing CR LF stands at end + 1 and so is not caught. In A, LF, B,
        // CR, LF the first line feed is at 1, before the end at 3, and is.
        if (text.find('\n', start) < end) return "a calendar line holds a bare line feed";
        start = end + 2;
    }
    return {};
}

// One batch run with the options the bytes pick; what broke, or nothing.
std::string checkBatchRun(testing::FakePlatform& fake, std::string_view directory,
                          std::span<const std::uint8_t> bytes) {
    // The arguments are views, and "@out" becomes a view of this string, so it must live until the
    // run is over.
    const std::string out = (fake.driveC() / "OUT.TXT").string();
    std::vector<std::string_view> arguments;
    bool ics = false;
    for (std::size_t i = 0; i < bytes.size() && i < kMaxBatchOptions; ++i) {
        const auto& token = kBatchTokens[bytes[i] % kBatchTokens.size()];
        arguments.push_back(token[0]);
        // An empty value adds no word. That suits options without one, and it also lets "--events"
        // appear with its value missing.
        if (!token[1].empty()) arguments.push_back(token[1] == "@out" ? std::string_view(out) : token[1]);
        // Follows the last --format given: ics and then plain leaves this false.
        if (token[0] == "--format") ics = token[1] == "ics";
    }
    if (!directory.empty()) arguments.push_back(directory);
    const batch::ParsedOptions parsed = batch::parseBatchOptions(arguments);
    // A refused command line is a proper end as long as it gives a reason; the empty text means
    // nothing broke.
    if (!parsed.options) return parsed.problem.empty() ? "a refused command line gave no reason" : "";

    // O_TMPFILE makes a file without a name, so it stands in for standard output, can be read back
    // after the run, and leaves nothing in the folder.
    const platform::FileDescriptor standardOutput(::open(fake.driveC().c_str(), O_TMPFILE | O_RDWR, 0600));
    const batch::BatchServices services{fake.clock,           fake.disk, fake.memory, fake.printer,
                                        standardOutput.get(), false,     false,       "20260305T130709Z"};
    const batch::BatchResult result = batch::runBatch(*parsed.options, services);
    const std::string written = testing::descriptorText(standardOutput.get());
    // A run that did not finish must tell its problem in exactly one line and leave standard
    // output empty, so that no half report passes for a whole one.
    if (result.status != batch::exit_status::Done) {
        if (result.problem.empty() || result.problem.find('\n') != std::string::npos)
            return "a failed batch run did not tell its problem in one line";
        if (!written.empty()) return "a failed batch run wrote to standard output";
        return {};
    }
    if (!result.problem.empty()) return "a batch run that was done told a problem";
    if (ics) {
        std::error_code ignored;
        // The calendar is read from OUT.TXT only if an output was named and a regular file is
        // there. Otherwise, as with "--output -" or a folder blocking that name, it is what went
        // to standard output.
        const std::string file = parsed.options->output.empty() || !std::filesystem::is_regular_file(out, ignored)
                                     ? written
                                     : testing::readFile(out);
        return calendarProblem(file);
    }
    return {};
}

}  // namespace

// Returns an empty text when all the rules held, else the first one broken. The first five bytes
// are database, size, seed, tail and number of damages; each damage takes five more, so keys or
// options start between byte 5 and byte 25.
std::string checkSession(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    const std::uint8_t database = in.next(), size = in.next(), seed = in.next();
    const std::uint8_t tail = in.next();
    // Its top bit makes it a batch run, with options in place of keys.
    const bool batchRun = (tail & 0x80) != 0;
    const int damages = in.next() % 5;

    testing::FakePlatform fake;
    // A copy, so the damages do not reach the cache. An odd first byte asks for a generated
    // database of 30 to 200, in steps of 10: a size byte of 2 gives 50.
    FileBytes files = databaseFiles(database % 2 == 1, 30 + size % 18 * 10, seed % 16);
    Surroundings surroundings;
    for (int i = 0; i < damages; ++i) {
        std::array<std::uint8_t, 5> damage{};
        for (std::uint8_t& byte : damage) byte = in.next();
        applyDamage(files, surroundings, fake, damage);
    }
    const std::filesystem::path data = fake.driveC() / "PAF" / "DATA";
    std::filesystem::create_directories(data);
    // Written only after the last damage. From here on the texts in files must not change, as they
    // are what the drive is compared with after the run.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!surroundings.missing[i]) testing::writeFile(data / kFileNames[i], files[i]);
    for (const std::string& name : surroundings.blocked) std::filesystem::create_directories(fake.driveC() / name);
    if (!batchRun) scriptKeys(fake.keyboard, in.rest());

    constexpr std::array<std::string_view, 4> kTails = {"", "C:\\PAF\\DATA", "c:\\paf\\data\\", "C:\\NOWHERE"};
    std::string failure;
    auto services = fake.services();
    try {
        // Declared inside the try block, so it goes out of scope however the run ends, before the
        // checks below read the files back.
        std::optional<testing::FileSizeLimit> fullDisk;
        if (surroundings.diskSpace) fullDisk.emplace(*surroundings.diskSpace);
        if (batchRun)
            failure = checkBatchRun(fake, kTails[tail % kTails.size()], in.rest());
        else
            shell::runProgram(services, kTails[tail % kTails.size()]);
    } catch (const testing::ScriptExhausted&) {
    } catch (const platform::ProgramEnd&) {
    } catch (const std::exception& e) {
        // ScriptExhausted and ProgramEnd are ordinary ends and leave failure empty. They are
        // caught first, so neither lands here even if it derives from std::exception.
        failure = std::string("the session threw: ") + e.what();
    } catch (...) {
        failure = "the session threw something that is not an exception";
    }
    if (!failure.empty()) return failure;

    // The program may read the database but not touch it, so the bytes must match exactly, damage
    // included, and a file that was missing must not have been made.
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::error_code ignored;
        const bool there = std::filesystem::exists(data / kFileNames[i], ignored);
        if (surroundings.missing[i]) {
            if (there) return std::string(kFileNames[i]) + " was made";
            continue;
        }
        if (!there) return std::string(kFileNames[i]) + " is gone";
        if (testing::readFile(data / kFileNames[i]) != files[i]) return std::string(kFileNames[i]) + " was changed";
    }
    if (const std::string left = leftWorkFile(fake.driveC()); !left.empty())
        return "the work file " + left + " was left behind";
    // Also asked after a session that an exception ended, so blocks must be given back on that way
    // out too.
    if (fake.memory.blocksInUse() != 0) return std::to_string(fake.memory.blocksInUse()) + " memory blocks are held";
    return {};
}

}  // namespace talverine::fuzz
