#include "report/calendar_ics.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paf/date.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/cp437.hpp"
#include "report/date_sureness.hpp"
#include "report/event_source.hpp"
#include "report/kin_words.hpp"
#include "report/line_forms.hpp"
#include "report/output_file.hpp"
#include "ui/furniture.hpp"

namespace talverine::report {

namespace {

// Content lines longer than this many octets are folded.
constexpr std::size_t kLineOctets = 75;
constexpr std::string_view kCrLf = "\r\n";
// Calendar programs count days by the Gregorian calendar only, which began
// in October 1582. Older events, and those without a year, recur from a
// fixed year instead: a leap year, so that 29 February is a day of it, and
// the same in every export, so that importing again changes nothing.
constexpr int kFirstGregorianYear = 1583;
constexpr int kStandInYear = 1600;

using paf::daysInMonth;

struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
};

Day nextDay(Day d) {
    if (d.day < daysInMonth(d.year, d.month)) return {d.year, d.month, d.day + 1};
    if (d.month < 12) return {d.year, d.month + 1, 1};
    return {d.year + 1, 1, 1};
}

// The calendar is composed through a cursor, in room made for it
// beforehand: each of these writes at `at` and gives the end of what it
// wrote.

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The most octets a number takes, its sign included.
constexpr std::size_t kNumberOctets = 11;

// A number of at least `width` digits, zeros in front.
char* putDigits(char* at, int value, std::size_t width) {
    char digits[kNumberOctets];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    if (length < width) at = std::fill_n(at, width - length, '0');
    return put(at, std::string_view(digits, length));
}

// Two digits of 0 to 99.
char* putTwoDigits(char* at, int value) {
    static constexpr auto kPairs = [] {
        std::array<char, 200> pairs{};
        for (std::size_t i = 0; i < 100; ++i) {
            pairs[2 * i] = static_cast<char>('0' + i / 10);
            pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
        return pairs;
    }();
    return std::copy_n(kPairs.data() + 2 * value, 2, at);
}

// YYYYMMDD, at most three numbers long.
char* putDate(char* at, const Day& d) {
    // The dates of a calendar's years, by hand: two of them an event.
    if (d.year >= 0 && d.year <= 9999 && d.month >= 0 && d.month <= 99 && d.day >= 0 && d.day <= 99) {
        at = putTwoDigits(at, d.year / 100);
        at = putTwoDigits(at, d.year % 100);
        at = putTwoDigits(at, d.month);
        return putTwoDigits(at, d.day);
    }
    at = putDigits(at, d.year, 4);
    at = putDigits(at, d.month, 2);
    return putDigits(at, d.day, 2);
}

// Where an event's yearly recurrence starts, and how it recurs.
struct Recurrence {
    Day start;
    // A day past 28 February (29 February, or a damaged 30 or 31) comes
    // back on the last day of February, so it is not lost in common years.
    bool lastDayOfFebruary = false;
};

Recurrence recurrenceOf(std::int32_t eventKey) {
    const int month = eventKey / 1000000;
    const int day = eventKey / 10000 % 100;
    const int year = eventKey % 10000;
    Recurrence r;
    r.start.year = year < kFirstGregorianYear ? kStandInYear : year;
    r.start.month = month;
    // A day the month does not have (31 April in a damaged date) is taken as
    // its last day.
    r.start.day = std::min(day, daysInMonth(r.start.year, month));
    r.lastDayOfFebruary = month == 2 && day >= 29;
    return r;
}

// The characters that stand for themselves in a TEXT value.
bool plain(char c) {
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0; c < 256; ++c) {
            const bool printable = (c >= 0x20 || c == '\t') && c != 0x7F;
            plain[static_cast<std::size_t>(c)] = printable && c != '\\' && c != ';' && c != ',';
        }
        return plain;
    }();
    return kPlain[static_cast<unsigned char>(c)];
}

bool isPlainText(std::string_view text) { return std::all_of(text.begin(), text.end(), plain); }

// A TEXT value, at most twice as long: backslash, semicolon, comma and
// line break escaped; other control characters, which the value may not
// hold, left out. The characters that stand for themselves are copied a
// run at a time.
char* putText(char* at, std::string_view text) {
    for (auto from = text.begin(); from != text.end();) {
        const auto end = std::find_if_not(from, text.end(), plain);
        at = std::copy(from, end, at);
        if (end == text.end()) break;
        switch (*end) {
            case '\\': at = put(at, "\\\\"); break;
            case ';': at = put(at, "\\;"); break;
            case ',': at = put(at, "\\,"); break;
            case '\n': at = put(at, "\\n"); break;
            default: break;
        }
        from = end + 1;
    }
    return at;
}

// The room a content line of `octets` takes once folded and ended: three
// more for each 74.
constexpr std::size_t lineRoom(std::size_t octets) { return octets + 3 * (octets / (kLineOctets - 1) + 1) + 2; }

// A person of an event as the summary and the UID take it: the texts of
// the name numbers as they are stored, and the words of the fitted name.
struct PersonWords {
    std::int32_t rin = 0;
    std::array<std::string_view, 5> stored;  // the given names, the surname, the title
    NameWords words;
    std::string shownSurname;  // composed only when it holds a married surname
    bool plain = true;         // nothing in the words to escape in a TEXT value
};

// What the summaries make of each name number, worked out the first time
// the number comes: the same few thousand names return event after event.
// A number keeps its text as a given name or title and, apart, as a surname
// in capitals, so one that serves as both is shown right either way.
class SummaryWords {
public:
    SummaryWords(const NameLookup& lookup, paf::RecordNumber numbersHeld)
        : lookup_(lookup), entries_(static_cast<std::size_t>(std::max<paf::RecordNumber>(numbersHeld, 1))) {}

    // The person of these name numbers; a married surname, not 0, is shown
    // under the married names.
    void fill(std::int32_t rin, const paf::IndividualNames& names, paf::RecordNumber marriedSurname,
              bool marriedNames, PersonWords& person) {
        person.rin = rin;
        person.plain = true;
        const std::array<paf::RecordNumber, 3> given = {names.given1, names.given2, names.given3};
        for (std::size_t i = 0; i < given.size(); ++i) {
            const Entry& entry = measured(given[i]);
            person.stored[i] = entry.word.text;
            person.words.given[i] = entry.word;
            person.words.initials[i] = entry.initial;
            person.plain = person.plain && entry.plain;
        }
        Entry& surname = measured(names.surname);
        person.stored[3] = surname.word.text;
        const Entry& title = measured(names.title);
        person.stored[4] = title.word.text;
        person.words.title = title.word;
        person.words.surname = upperCased(surname);
        person.plain = person.plain && title.plain && surname.upperPlain;
        if (marriedNames && marriedSurname != 0) {
            Entry& married = measured(marriedSurname);
            if (!married.word.text.empty()) {
                person.shownSurname.clear();
                appendMarriedSurname(person.shownSurname, person.words.surname.text, upperCased(married).text);
                person.words.surname = {person.shownSurname, charactersOf(person.shownSurname, true)};
                person.plain = person.plain && married.upperPlain;
            }
        }
    }

    // The person as the GEDCOM file writes the name, every letter kept.
    void fillWritten(std::int32_t rin, const paf::TreePerson& written, paf::RecordNumber marriedSurname,
                     bool marriedNames, PersonWords& person) {
        person.rin = rin;
        const std::array<std::string_view, 3> given = givenFields(written.given);
        for (std::size_t i = 0; i < given.size(); ++i) {
            person.words.given[i] = {given[i], charactersOf(given[i], true)};
            const std::string_view first = initial(given[i], true);
            person.words.initials[i] = {first, charactersOf(first, true)};
        }
        const std::string_view title = written.suffix.empty() ? written.title : written.suffix;
        person.words.title = {title, charactersOf(title, true)};
        person.words.surname = {written.surnameCapitals, charactersOf(written.surnameCapitals, true)};
        // Texts of the file's own, with whatever a TEXT value must escape.
        person.plain = false;
        if (marriedNames && marriedSurname != 0) {
            Entry& married = measured(marriedSurname);
            if (!married.word.text.empty()) {
                person.shownSurname.clear();
                appendMarriedSurname(person.shownSurname, written.surnameCapitals, upperCased(married).text);
                person.words.surname = {person.shownSurname, charactersOf(person.shownSurname, true)};
            }
        }
    }

private:
    struct Entry {
        bool known = false;
        bool upperCased = false;
        bool plain = false;
        bool upperPlain = false;
        MeasuredWord word;
        MeasuredWord initial;
        std::string upperText;
        MeasuredWord upper;
    };

    Entry& measured(paf::RecordNumber number) {
        const auto at = number > 0 && static_cast<std::size_t>(number) < entries_.size()
                            ? static_cast<std::size_t>(number) : 0;
        Entry& entry = entries_[at];
        if (!entry.known) {
            // Number 0, and those the file lacks, all name the empty text.
            const std::string_view text = at == 0 ? std::string_view() : lookup_.text(number);
            entry.word = {text, charactersOf(text, true)};
            const std::string_view first = initial(text, true);
            entry.initial = {first, charactersOf(first, true)};
            entry.plain = isPlainText(text);
            entry.known = true;
        }
        return entry;
    }

    static const MeasuredWord& upperCased(Entry& entry) {
        if (!entry.upperCased) {
            appendUpperCased(entry.upperText, entry.word.text, true);
            entry.upper = {entry.upperText, charactersOf(entry.upperText, true)};
            entry.upperPlain = isPlainText(entry.upperText);
            entry.upperCased = true;
        }
        return entry.upper;
    }

    const NameLookup& lookup_;
    std::vector<Entry> entries_;
};

// FNV-1a, 64 bits: a short, stable digest of an event for its UID.
class Digest {
public:
    void add(std::string_view text) {
        for (const char c : text) step(static_cast<unsigned char>(c));
        step(0);  // keeps "ab" + "c" apart from "a" + "bc"
    }
    void add(std::int32_t number) {
        char digits[kNumberOctets];
        add(std::string_view(digits, std::to_chars(std::begin(digits), std::end(digits), number).ptr));
    }
    // A person by the texts of the name numbers, as the names are stored.
    void add(const PersonWords& person) {
        add(person.rin);
        for (const std::string_view text : person.stored) add(text);
    }
    // A spouse that is not recorded counts as RIN 0.
    void add(const std::optional<PersonWords>& spouse) {
        if (spouse)
            add(*spouse);
        else
            add(0);
    }
    // Sixteen lower-case hexadecimal digits.
    char* putHex(char* at) const {
        for (int shift = 60; shift >= 0; shift -= 4) *at++ = "0123456789abcdef"[(hash_ >> shift) & 0xF];
        return at;
    }

private:
    void step(unsigned char byte) {
        hash_ ^= byte;
        hash_ *= 1099511628211ull;
    }
    std::uint64_t hash_ = 14695981039346656037ull;
};

// Writes the content lines of the calendar, each folded at 75 octets
// between whole UTF-8 characters and ended by CR LF, straight behind the
// one before in a buffer handed to the file a large piece at a time.
class ContentLines {
public:
    explicit ContentLines(platform::BufferedWriter& out) : out_(&out) {}
    // Lines held rather than written, for lines that every event repeats:
    // held() gives them, to be written as they are through composed().
    ContentLines() = default;

    void property(std::string_view name, std::string_view value) {
        char* const start = room(lineRoom(name.size() + 1 + value.size()));
        commit(endLine(start, put(put(put(start, name), ":"), value)));
    }
    void textProperty(std::string_view name, std::string_view text) {
        char* const start = room(lineRoom(name.size() + 1 + 2 * text.size()));
        commit(endLine(start, putText(put(put(start, name), ":"), text)));
    }
    // Lines another ContentLines composed.
    void composed(std::string_view lines) { commit(put(room(lines.size()), lines)); }

    // Lines composed in place: room() gives where `octets` more can be
    // written, endLine() ends each line written there, and commit() takes
    // them up to where the writing ended.
    char* room(std::size_t octets) {
        if (held_ + octets > buffer_.size()) buffer_.resize(held_ + octets);
        return buffer_.data() + held_;
    }
    // Ends the line from `start` to `end`, folding it when it is longer
    // than 75 octets; it needs the room that lineRoom gives it.
    char* endLine(char* start, char* end) {
        if (static_cast<std::size_t>(end - start) > kLineOctets) end = fold(start, end);
        return put(end, kCrLf);
    }
    void commit(char* end) {
        held_ = static_cast<std::size_t>(end - buffer_.data());
        if (held_ >= kPieceSize) flush();
    }

    std::string_view held() const { return {buffer_.data(), held_}; }

    // Hands what is held to the file, if there is one.
    void flush() {
        if (out_ == nullptr) return;
        out_->write(held());
        held_ = 0;
    }

private:
    static constexpr std::size_t kPieceSize = 64 * 1024;

    // Breaks the line after 75 octets, and after every 74 more, between
    // whole UTF-8 characters.
    char* fold(char* start, char* end) {
        line_.assign(start, end);
        std::string_view rest = line_;
        char* at = start;
        std::size_t room = kLineOctets;
        while (rest.size() > room) {
            std::size_t cut = room;
            while (cut > 0 && platform::continuesUtf8(rest[cut])) --cut;
            // Bytes that are not UTF-8 are cut anywhere.
            if (cut == 0) cut = room;
            at = put(at, rest.substr(0, cut));
            at = put(at, kCrLf);
            *at++ = ' ';
            rest.remove_prefix(cut);
            room = kLineOctets - 1;
        }
        return put(at, rest);
    }

    platform::BufferedWriter* out_ = nullptr;
    std::vector<char> buffer_;
    std::size_t held_ = 0;
    std::string line_;
};

class CalendarWriter {
public:
    CalendarWriter(run::Run& run, const run::SortedEvents& events, const IcsSettings& settings,
                   const paf::NameFile& names)
        : run_(run), events_(events), settings_(settings), lookup_(names, run.context, true),
          words_(lookup_, names.numbersHeld()),
          birthdays_(run.context.EventKind == run::kBirthdays), options_(namesOnlyOptions(run.context, true)) {
        // As wide as the screen report's names beside their identifier.
        options_.nameWidth = columnLayout(run.context.EventKind, run.context.Identifier).nameWidth;

        const auto composed = [](auto write) {
            ContentLines lines;
            write(lines);
            return std::string(lines.held());
        };
        if (!settings_.databaseName.empty()) {
            const std::string origin = "From the family tree " + settings_.databaseName + '.';
            origin_.resize(2 * origin.size());
            origin_.resize(static_cast<std::size_t>(putText(origin_.data(), origin) - origin_.data()));
        }
        eventBegin_ = composed([](ContentLines& lines) { lines.property("BEGIN", "VEVENT"); });
        stamp_ = composed([&](ContentLines& lines) { lines.property("DTSTAMP", settings_.stamp); });
        yearly_ = composed([](ContentLines& lines) { lines.property("RRULE", "FREQ=YEARLY"); });
        lastDayOfFebruary_ = composed(
            [](ContentLines& lines) { lines.property("RRULE", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1"); });
        eventEnd_ = composed([&](ContentLines& lines) {
            lines.property("CATEGORIES", birthdays_ ? "Birthday" : "Anniversary");
            lines.property("TRANSP", "TRANSPARENT");
            lines.property("END", "VEVENT");
        });
        repeatedOctets_ = eventBegin_.size() + stamp_.size() + std::max(yearly_.size(), lastDayOfFebruary_.size()) +
                          eventEnd_.size();
    }

    std::optional<std::string> write(platform::BufferedWriter& out) {
        platform::Platform& platform = run_.platform;
        ui::beginStage(platform, run_.context.NormalColors, run_.context.AlertColors, ui::stage::PrintingToFile);
        ui::showProgressScale(platform, run_.context.ProgressColors);

        ContentLines lines(out);
        lines.property("BEGIN", "VCALENDAR");
        lines.property("VERSION", "2.0");
        lines.textProperty("PRODID", "-//talverine//talverine " + settings_.productVersion + "//EN");
        lines.property("CALSCALE", "GREGORIAN");
        // A file to import, not a scheduling message: no METHOD.
        const std::string name = calendarName();
        lines.textProperty("NAME", name);
        lines.textProperty("X-WR-CALNAME", name);

        const std::int32_t n = events_.count;
        if (n > 0) {
            EventReader events(*run_.context.EventFile);
            for (std::int32_t k = 1; k <= n && !out.failed(); ++k) {
                ui::showProgress(platform, k, n);
                const auto event = events.record(k, n);
                if (!event) return eventsUnreadableMessage(run_);
                writeEvent(lines, *event);
            }
        }
        lines.property("END", "VCALENDAR");
        lines.flush();
        return std::nullopt;
    }

private:
    // The events as the run's title names them ("All birthdays" gives
    // "Birthdays"), then the database.
    std::string calendarName() const {
        std::string_view events = events_.title;
        std::string name;
        if (events.starts_with("All ") && events.size() > 4) {
            name += platform::upperCasedPc(events[4]);
            events.remove_prefix(5);
        }
        name += events;
        if (!settings_.databaseName.empty()) name += (name.empty() ? "" : " - ") + settings_.databaseName;
        return name;
    }

    // What the UID takes from the event: its kind, date and record number,
    // and the names of its people as they are stored.
    Digest digestOf(const run::EventRecord& event) {
        Digest digest;
        digest.add(birthdays_ ? "birth" : "marriage");
        // A GEDCOM tree's records keep their identities however the file
        // is reordered, so the UID takes those alone.
        if (const std::string* identity = treeIdentity(event)) {
            digest.add(*identity);
            return digest;
        }
        digest.add(event.eventKey);
        if (birthdays_) {
            digest.add(person_);
        } else {
            digest.add(event.number);
            digest.add(husband_);
            digest.add(wife_);
        }
        return digest;
    }

    // The _UID, else the cross-reference, of the event's record in the
    // person table; nothing without one.
    const std::string* treeIdentity(const run::EventRecord& event) const {
        if (run_.tree == nullptr) return nullptr;
        if (birthdays_) {
            const paf::TreePerson* person = run_.tree->person(event.number);
            if (person == nullptr) return nullptr;
            const std::string& identity = person->uid.empty() ? person->xref : person->uid;
            return identity.empty() ? nullptr : &identity;
        }
        const paf::TreeFamily* family = run_.tree->family(event.number);
        if (family == nullptr) return nullptr;
        const std::string& identity = family->uid.empty() ? family->xref : family->uid;
        return identity.empty() ? nullptr : &identity;
    }

    // The person's name as the GEDCOM file writes it, when the table has it.
    const paf::TreePerson* writtenName(std::int32_t rin) const {
        const paf::TreePerson* person = run_.tree ? run_.tree->person(rin) : nullptr;
        return person && (!person->given.empty() || !person->surname.empty()) ? person : nullptr;
    }

    // The fitted name of a person, as the report lines give it.
    void appendName(const PersonWords& person) { appendFittedWords(summary_, person.words, options_.nameWidth); }
    void appendSpouse(const std::optional<PersonWords>& spouse) {
        if (spouse)
            appendName(*spouse);
        else
            summary_ += "Unknown";
    }

    void spouse(paf::RecordNumber rin, std::optional<PersonWords>& person) {
        const auto names = lookup_.spouseNames(rin);
        if (!names) {
            person.reset();
            return;
        }
        if (!person) person.emplace();
        if (const paf::TreePerson* written = writtenName(rin))
            words_.fillWritten(rin, *written, 0, false, *person);
        else
            words_.fill(rin, *names, 0, false, *person);
    }

    // The summary of the event, in summary_, a buffer kept from event to
    // event.
    void makeSummary(const run::EventRecord& event, int year) {
        if (birthdays_) {
            summary_.assign("Birthday: ");
            appendName(person_);
        } else {
            summary_.assign("Anniversary: ");
            appendSpouse(husband_);
            summary_ += " and ";
            appendSpouse(wife_);
        }
        summary_ += kinWordsAfterNames(settings_.kin, event, birthdays_);
        if (year != 0) {
            char digits[kNumberOctets];
            summary_ += " (";
            if (const std::string_view word = qualifierWord(qualifierOf(run_, event)); !word.empty()) {
                summary_ += word;
                summary_ += ' ';
            }
            summary_.append(digits, putDigits(digits, year, 1));
            summary_ += ')';
        }
        if (!birthdays_ && options_.showDivorced && event.divorced() > 0) summary_ += " (divorced)";
    }

    // The lines of an event that are not repeated: the UID, the dates, the
    // summary and the description.
    static constexpr std::string_view kUid = "UID:", kStart = "DTSTART;VALUE=DATE:", kEnd = "DTEND;VALUE=DATE:";
    static constexpr std::string_view kSummary = "SUMMARY:", kDescription = "DESCRIPTION:";
    // The UID and the dates are letters, digits, '-' and '@', nothing to
    // escape, in lines short of the fold.
    static constexpr std::size_t kUidOctets = std::string_view("marriage--@talverine").size() + kNumberOctets + 16;
    static constexpr std::size_t kDatesOctets = kStart.size() + kEnd.size() + 2 * 3 * kNumberOctets + 4;
    static_assert(kUid.size() + kUidOctets <= kLineOctets && kStart.size() + 3 * kNumberOctets <= kLineOctets);
    // The description before the origin: "Married in YEAR. ".
    static constexpr std::size_t kYearOctets = std::string_view("Married in . ").size() + kNumberOctets;

    void writeEvent(ContentLines& lines, const run::EventRecord& event) {
        const int year = event.eventKey % 10000;
        if (birthdays_) {
            if (const paf::TreePerson* written = writtenName(event.number))
                words_.fillWritten(event.number, *written, event.sexOrMarriedSurname, options_.marriedNames, person_);
            else
                words_.fill(event.number, {event.surname, event.given1, event.given2, event.given3, event.title},
                            event.sexOrMarriedSurname, options_.marriedNames, person_);
        } else {
            spouse(event.husband(), husband_);
            spouse(event.wife(), wife_);
        }
        // Before the summary, which needs nothing of it: the digest is a
        // long chain of steps that the processor runs beside the summary's.
        const Digest digest = digestOf(event);
        makeSummary(event, year);
        // Its other words are the program's own, with nothing to escape.
        const bool plainSummary = birthdays_ ? person_.plain
                                             : (!husband_ || husband_->plain) && (!wife_ || wife_->plain);
        const Recurrence recurrence = recurrenceOf(event.eventKey);

        char* at = lines.room(repeatedOctets_ + kUid.size() + kUidOctets + 2 + kDatesOctets +
                              lineRoom(kSummary.size() + 2 * summary_.size()) +
                              lineRoom(kDescription.size() + kYearOctets + origin_.size()));
        at = put(at, eventBegin_);
        at = put(at, kUid);
        at = put(at, birthdays_ ? "birth-" : "marriage-");
        // A GEDCOM tree's UIDs name no RIN: the file's order gives those.
        if (treeIdentity(event) == nullptr) {
            at = putDigits(at, event.number, 1);
            *at++ = '-';
        }
        at = digest.putHex(at);
        at = put(at, "@talverine");
        at = put(at, kCrLf);
        at = put(at, stamp_);
        at = put(at, kStart);
        at = putDate(at, recurrence.start);
        at = put(at, kCrLf);
        at = put(at, kEnd);
        at = putDate(at, nextDay(recurrence.start));
        at = put(at, kCrLf);
        at = put(at, recurrence.lastDayOfFebruary ? lastDayOfFebruary_ : yearly_);
        char* const summary = at;
        at = put(at, kSummary);
        at = lines.endLine(summary, plainSummary ? put(at, summary_) : putText(at, summary_));
        at = putDescription(lines, at, year);
        lines.commit(put(at, eventEnd_));
    }

    // The year the ages count from, and where the event comes from: a
    // calendar shows the event again each year, so the age is the reader's
    // to count. No line when there is neither.
    char* putDescription(ContentLines& lines, char* at, int year) const {
        if (year == 0 && origin_.empty()) return at;
        char* const start = at;
        at = put(at, kDescription);
        if (year != 0) {
            at = put(at, birthdays_ ? "Born in " : "Married in ");
            at = putDigits(at, year, 1);
            *at++ = '.';
            if (!origin_.empty()) *at++ = ' ';
        }
        return lines.endLine(start, put(at, origin_));
    }

    run::Run& run_;
    const run::SortedEvents& events_;
    const IcsSettings& settings_;
    const NameLookup lookup_;
    SummaryWords words_;
    const bool birthdays_;
    LineOptions options_;
    PersonWords person_;
    std::optional<PersonWords> husband_;
    std::optional<PersonWords> wife_;
    std::string summary_;
    // "From the family tree NAME.", escaped once for all descriptions.
    std::string origin_;
    // The lines that are the same for every event, composed once.
    std::string eventBegin_;
    std::string stamp_;
    std::string yearly_;
    std::string lastDayOfFebruary_;
    std::string eventEnd_;
    std::size_t repeatedOctets_ = 0;
};

}  // namespace

bool writeCalendarIcs(run::Run& run, const run::SortedEvents& events, const IcsSettings& settings) {
    if (events.count > 0) requireSortedEvents(run);
    paf::NameFile names = openNames(run);
    CalendarWriter calendar(run, events, settings, names);
    return writeOutputFile(run, [&](platform::BufferedWriter& out) {
        if (auto unreadable = calendar.write(out)) return unreadable;
        return namesUnreadMessage(run, names);
    });
}

}  // namespace talverine::report
