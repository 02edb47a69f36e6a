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
#include "report/occasion.hpp"
#include "report/output_file.hpp"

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
        const std::array<paf::RecordNumber, 3> given = {names.given1, names.given2, names.given3};
        for (std::size_t i = 0; i < given.size(); ++i) {
            const Entry& entry = measured(given[i]);
            person.stored[i] = entry.word.text;
            person.words.given[i] = entry.word;
            person.words.initials[i] = entry.initial;
        }
        Entry& surname = measured(names.surname);
        person.stored[3] = surname.word.text;
        const Entry& title = measured(names.title);
        person.stored[4] = title.word.text;
        person.words.title = title.word;
        person.words.surname = upperCased(surname);
        if (marriedNames && marriedSurname != 0) {
            Entry& married = measured(marriedSurname);
            if (!married.word.text.empty()) {
                person.shownSurname.clear();
                appendMarriedSurname(person.shownSurname, person.words.surname.text, upperCased(married).text);
                person.words.surname = {person.shownSurname, charactersOf(person.shownSurname, true)};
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
            entry.known = true;
        }
        return entry;
    }

    static const MeasuredWord& upperCased(Entry& entry) {
        if (!entry.upperCased) {
            appendUpperCased(entry.upperText, entry.word.text, true);
            entry.upper = {entry.upperText, charactersOf(entry.upperText, true)};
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
    // Forgets the lines held, keeping the room they took.
    void clear() { held_ = 0; }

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
    std::string buffer_;
    std::size_t held_ = 0;
    std::string line_;
};

// The events of one run as VEVENTs, composed into the lines given.
class CalendarWriter {
public:
    CalendarWriter(run::Run& run, const IcsSettings& settings, const paf::NameFile& names)
        : run_(run), settings_(settings), lookup_(names, run.context, true), words_(lookup_, names.numbersHeld()),
          kind_(occasionKind(run)), birthdays_(run.context.EventKind == run::kBirthdays),
          // Among other kinds, a wedding and a death show theirs.
          sign_(settings.titles.size() > 1 ? signBefore(kind_) : std::string()),
          options_(namesOnlyOptions(run.context, true)) {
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
        const std::string_view category = kind_ == OccasionKind::Birthday ? "Birthday"
                                          : kind_ == OccasionKind::Wedding ? "Anniversary"
                                                                           : "Remembrance";
        eventProperties_ = composed([&](ContentLines& lines) {
            lines.property("CATEGORIES", category);
            lines.property("TRANSP", "TRANSPARENT");
        });
        eventEnd_ = composed([](ContentLines& lines) { lines.property("END", "VEVENT"); });
        // An event's alarm comes after all its properties.
        if (settings_.alarmDays) {
            const int days = *settings_.alarmDays;
            alarmBegin_ = composed([&](ContentLines& lines) {
                lines.property("BEGIN", "VALARM");
                lines.property("ACTION", "DISPLAY");
                lines.property("TRIGGER", days == 0 ? "PT0S" : "-P" + std::to_string(days) + "D");
            });
            alarmEnd_ = composed([](ContentLines& lines) { lines.property("END", "VALARM"); });
        }
    }

    // The event's series and the events that override it, or its round
    // numbers.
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
        living_ = kind_ != OccasionKind::Birthday || personLiving(run_, event);
        divorced_ = !birthdays_ && event.divorced() > 0;
        const Digest digest = digestOf(event);
        makeUid(event, digest);
        makeNames(event);
        const paf::DateQualifier qualifier = qualifierOf(run_, event);
        const std::string about = qualifier == paf::DateQualifier::Exact ? "" : std::string(qualifierWord(qualifier)) + " ";
        const std::string aboutNumber = qualifier == paf::DateQualifier::Exact ? "" : "about ";
        const Recurrence recurrence = recurrenceOf(event.eventKey);
        titledInstances(recurrence, year);
        makeDescription(year);

        if (settings_.milestones) {
            // Round numbers come at no regular interval: each is an event
            // of its own, its number in its UID.
            for (const Instance& instance : instances_) {
                instanceSummary(instance.years, aboutNumber);
                begin(lines, std::to_string(instance.years));
                dates(lines, instance.day);
                finish(lines);
            }
            return;
        }
        begin(lines, {});
        dates(lines, recurrence.start);
        lines.composed(recurrence.lastDayOfFebruary ? lastDayOfFebruary_ : yearly_);
        if (!instances_.empty()) {
            // Named as well as overridden: a calendar program that does
            // not take the overrides then shows no instance twice.
            exdates_.assign("EXDATE;VALUE=DATE:");
            char date[3 * kNumberOctets];
            for (const Instance& instance : instances_) {
                if (&instance != &instances_.front()) exdates_ += ',';
                exdates_.append(date, putDate(date, instance.day));
            }
            char* const start = lines.room(lineRoom(exdates_.size()));
            lines.commit(lines.endLine(start, put(start, exdates_)));
        }
        seriesSummary(year, about);
        finish(lines);
        for (const Instance& instance : instances_) {
            instanceSummary(instance.years, aboutNumber);
            begin(lines, {});
            char date[3 * kNumberOctets];
            lines.property("RECURRENCE-ID;VALUE=DATE", std::string_view(date, putDate(date, instance.day)));
            dates(lines, instance.day);
            finish(lines);
        }
    }

private:
    // What the UID takes from the event: its kind, date and record number,
    // and the names of its people as they are stored.
    Digest digestOf(const run::EventRecord& event) {
        Digest digest;
        digest.add(uidKind());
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

    std::string_view uidKind() const {
        return kind_ == OccasionKind::Birthday ? "birth" : kind_ == OccasionKind::Wedding ? "marriage" : "death";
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

    void appendSpouse(std::string& out, const std::optional<PersonWords>& spouse) const {
        if (spouse)
            appendFittedWords(out, spouse->words, options_.nameWidth);
        else
            out += "Unknown";
    }

    // The names of the event's people as the report lines fit them; a
    // couple of one surname names it once: "Karl and Ruth SMITH".
    void makeNames(const run::EventRecord& event) {
        names_.clear();
        if (birthdays_) {
            appendFittedWords(names_, person_.words, options_.nameWidth);
        } else {
            appendSpouse(names_, husband_);
            wifeName_.clear();
            appendSpouse(wifeName_, wife_);
            const std::string_view surname = husband_ && wife_ ? husband_->words.surname.text : std::string_view();
            const std::size_t shared = surname.size() + 1;
            if (!surname.empty() && surname == wife_->words.surname.text && names_.size() > shared &&
                wifeName_.size() > shared && names_.ends_with(surname) && wifeName_.ends_with(surname) &&
                names_[names_.size() - shared] == ' ' && wifeName_[wifeName_.size() - shared] == ' ')
                names_.resize(names_.size() - shared);
            names_ += " and ";
            names_ += wifeName_;
        }
        names_ += kinWordsAfterNames(settings_.kin, event, birthdays_);
    }

    // The summary of the series: the names and the year of the event, or
    // the day it is without a year.
    void seriesSummary(int year, std::string_view about) {
        summary_ = sign_;
        if (year == 0) {
            summary_ += kind_ == OccasionKind::Birthday ? "Birthday of "
                       : kind_ == OccasionKind::Wedding ? "Wedding anniversary of "
                                                        : "Death anniversary of ";
            summary_ += names_;
        } else {
            summary_ += names_;
            summary_ += kind_ == OccasionKind::Birthday ? ", born " : kind_ == OccasionKind::Wedding ? ", married " : ", died ";
            summary_ += about;
            summary_ += std::to_string(year);
        }
        appendDivorced();
    }

    // The summary of one year's instance: "Anna SMITH turns 80".
    void instanceSummary(int years, std::string_view about) {
        summary_ = sign_;
        summary_ += names_;
        summary_ += kind_ == OccasionKind::Wedding ? ", " : " ";
        summary_ += yearsPhrase(kind_, living_, years, about);
        appendDivorced();
    }

    void appendDivorced() {
        if (!birthdays_ && options_.showDivorced && divorced_) summary_ += " (divorced)";
    }

    // The instance of the series in `year`: the event's day, 29 February
    // on the last day of the month as the series' rule has it.
    static Day instanceIn(const Recurrence& recurrence, int year) {
        const int month = recurrence.start.month;
        const int last = daysInMonth(year, month);
        return {year, month, recurrence.lastDayOfFebruary ? last : std::min(recurrence.start.day, last)};
    }

    // The instances whose summaries give their number: those of the
    // titled years after the event, the round ones alone with milestones.
    void titledInstances(const Recurrence& recurrence, int year) {
        instances_.clear();
        if (year == 0) return;
        for (int y = settings_.firstTitledYear; y < settings_.firstTitledYear + settings_.titledYears; ++y) {
            const int years = y - year;
            if (years < 1 || y < recurrence.start.year || y > 9999) continue;
            if (!shown(settings_.milestones, years, kind_ == OccasionKind::Wedding)) continue;
            instances_.push_back({instanceIn(recurrence, y), years});
        }
    }


    // The UID: the kind, the RIN where the file's order gives the
    // identity, and the digest.
    void makeUid(const run::EventRecord& event, const Digest& digest) {
        uid_.assign(uidKind());
        uid_ += '-';
        // A GEDCOM tree's UIDs name no RIN: the file's order gives those.
        if (treeIdentity(event) == nullptr) {
            uid_ += std::to_string(event.number);
            uid_ += '-';
        }
        char hex[16];
        uid_.append(hex, digest.putHex(hex));
    }

    // BEGIN, UID (with `suffix` before its domain) and DTSTAMP. The UID
    // is letters, digits, '-' and '@', in a line short of the fold.
    void begin(ContentLines& lines, std::string_view suffix) {
        lines.composed(eventBegin_);
        char* at = put(lines.room(kUid.size() + uid_.size() + 1 + suffix.size() + kDomain.size() + kCrLf.size()), kUid);
        at = put(at, uid_);
        if (!suffix.empty()) at = put(put(at, "-"), suffix);
        lines.commit(put(put(at, kDomain), kCrLf));
        lines.composed(stamp_);
    }

    static void dates(ContentLines& lines, const Day& day) {
        char date[3 * kNumberOctets];
        lines.property("DTSTART;VALUE=DATE", std::string_view(date, putDate(date, day)));
        lines.property("DTEND;VALUE=DATE", std::string_view(date, putDate(date, nextDay(day))));
    }

    // The summary, the description and the other properties, the alarm
    // and the end.
    void finish(ContentLines& lines) {
        lines.textProperty("SUMMARY", summary_);
        lines.composed(description_.held());
        lines.composed(eventProperties_);
        if (!alarmBegin_.empty()) {
            lines.composed(alarmBegin_);
            lines.textProperty("DESCRIPTION", summary_);
            lines.composed(alarmEnd_);
        }
        lines.composed(eventEnd_);
    }

    // The year the ages count from, and where the event comes from, for
    // each of the event's components. No line when there is neither.
    void makeDescription(int year) {
        description_.clear();
        if (year == 0 && origin_.empty()) return;
        char* const start = description_.room(lineRoom(kDescription.size() + kYearOctets + origin_.size()));
        char* at = put(start, kDescription);
        if (year != 0) {
            at = put(at, kind_ == OccasionKind::Birthday ? "Born in " : kind_ == OccasionKind::Wedding ? "Married in " : "Died in ");
            at = putDigits(at, year, 1);
            *at++ = '.';
            if (!origin_.empty()) *at++ = ' ';
        }
        description_.commit(description_.endLine(start, put(at, origin_)));
    }

    static constexpr std::string_view kUid = "UID:", kDomain = "@talverine";
    // The description before the origin: "Married in YEAR. ".
    static constexpr std::size_t kYearOctets = std::string_view("Married in . ").size() + kNumberOctets;
    static constexpr std::string_view kDescription = "DESCRIPTION:";

    struct Instance {
        Day day;
        int years = 0;
    };

    run::Run& run_;
    const IcsSettings& settings_;
    const NameLookup lookup_;
    SummaryWords words_;
    const OccasionKind kind_;
    const bool birthdays_;
    const std::string sign_;
    LineOptions options_;
    PersonWords person_;
    std::optional<PersonWords> husband_;
    std::optional<PersonWords> wife_;
    bool living_ = true;
    bool divorced_ = false;
    std::string names_;
    std::string wifeName_;
    std::string summary_;
    std::string uid_;
    std::string exdates_;
    std::vector<Instance> instances_;
    ContentLines description_;  // of the event's components
    // "From the family tree NAME.", escaped once for all descriptions.
    std::string origin_;
    // The lines that are the same for every event, composed once.
    std::string eventBegin_;
    std::string stamp_;
    std::string yearly_;
    std::string lastDayOfFebruary_;
    std::string eventProperties_;
    std::string eventEnd_;
    std::string alarmBegin_;  // empty without an alarm
    std::string alarmEnd_;
};

}  // namespace

void IcsCalendar::add(run::Run& run, const run::SortedEvents& events) {
    if (events.count == 0) return;
    EventPass pass(run);
    CalendarWriter writer(run, settings_, pass.names());
    ContentLines lines(*out_);
    pass.forEach(events, [&](const run::EventRecord& event) { writer.writeEvent(lines, event); });
    lines.flush();
    count_ += events.count;
}

// The events as the runs' titles name them ("All birthdays" gives
// "Birthdays"), then the database.
std::string IcsCalendar::calendarName() const {
    std::vector<std::string> titles;
    for (std::string_view title : settings_.titles) {
        if (title.starts_with("All ")) title.remove_prefix(4);
        titles.push_back(platform::toUtf8(title));
    }
    std::string name = inOnePhrase(titles);
    if (!settings_.databaseName.empty()) name += (name.empty() ? "" : " - ") + settings_.databaseName;
    return name;
}

bool IcsCalendar::write(run::Run& run, const std::function<void()>& runs) {
    count_ = 0;
    return writeOutputFile(run, [&](platform::BufferedWriter& out) -> std::optional<std::string> {
        ContentLines lines(out);
        lines.property("BEGIN", "VCALENDAR");
        lines.property("VERSION", "2.0");
        lines.textProperty("PRODID", "-//talverine//talverine " + settings_.productVersion + "//EN");
        lines.property("CALSCALE", "GREGORIAN");
        // A file to import, not a scheduling message: no METHOD.
        const std::string name = calendarName();
        lines.textProperty("NAME", name);
        lines.textProperty("X-WR-CALNAME", name);
        lines.flush();
        out_ = &out;
        struct Forget {
            platform::BufferedWriter*& out;
            ~Forget() { out = nullptr; }
        } forget{out_};
        runs();
        lines.property("END", "VCALENDAR");
        lines.flush();
        return std::nullopt;
    });
}

bool writeCalendarIcs(run::Run& run, const run::SortedEvents& events, const IcsSettings& settings) {
    IcsSettings named = settings;
    named.titles = {events.title};
    IcsCalendar calendar(named);
    return calendar.write(run, [&] { calendar.add(run, events); });
}

}  // namespace talverine::report
