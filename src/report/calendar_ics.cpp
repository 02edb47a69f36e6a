#include "report/calendar_ics.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paf/date.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/cp437.hpp"
#include "report/event_source.hpp"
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

// A number of at least `width` digits, zeros in front.
void appendDigits(std::string& out, int value, std::size_t width) {
    char digits[12];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    if (length < width) out.append(width - length, '0');
    out.append(digits, end);
}

// YYYYMMDD.
void appendDate(std::string& out, const Day& d) {
    // The dates of a calendar's years, by hand: two of them an event.
    if (d.year >= 0 && d.year <= 9999 && d.month >= 0 && d.month <= 99 && d.day >= 0 && d.day <= 99) {
        const char text[] = {static_cast<char>('0' + d.year / 1000),     static_cast<char>('0' + d.year / 100 % 10),
                             static_cast<char>('0' + d.year / 10 % 10),   static_cast<char>('0' + d.year % 10),
                             static_cast<char>('0' + d.month / 10),       static_cast<char>('0' + d.month % 10),
                             static_cast<char>('0' + d.day / 10),         static_cast<char>('0' + d.day % 10)};
        out.append(text, sizeof text);
        return;
    }
    appendDigits(out, d.year, 4);
    appendDigits(out, d.month, 2);
    appendDigits(out, d.day, 2);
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

// A TEXT value: backslash, semicolon, comma and line break escaped; other
// control characters, which the value may not hold, left out.
void appendText(std::string& out, std::string_view text) {
    // The characters that stand for themselves are copied a run at a time.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0; c < 256; ++c) {
            const bool printable = (c >= 0x20 || c == '\t') && c != 0x7F;
            plain[static_cast<std::size_t>(c)] = printable && c != '\\' && c != ';' && c != ',';
        }
        return plain;
    }();
    const auto plain = [](char c) { return kPlain[static_cast<unsigned char>(c)]; };
    for (auto at = text.begin(); at != text.end();) {
        const auto end = std::find_if_not(at, text.end(), plain);
        out.append(at, end);
        if (end == text.end()) break;
        switch (*end) {
            case '\\': out += "\\\\"; break;
            case ';': out += "\\;"; break;
            case ',': out += "\\,"; break;
            case '\n': out += "\\n"; break;
            default: break;
        }
        at = end + 1;
    }
}

// One person of an event by the name numbers.
struct NamedPerson {
    std::int32_t rin = 0;
    paf::IndividualNames names;
    paf::RecordNumber marriedSurname = 0;  // 0 for a spouse
};

// What the summaries make of each name number, worked out the first time
// the number comes: the same few thousand names return event after event.
// A number keeps its text as a given name or title and, apart, as a surname
// in capitals, so one that serves as both is shown right either way.
class SummaryWords {
public:
    SummaryWords(const NameLookup& lookup, paf::RecordNumber numbersHeld)
        : lookup_(lookup), entries_(static_cast<std::size_t>(std::max<paf::RecordNumber>(numbersHeld, 1))) {}

    const MeasuredWord& word(paf::RecordNumber number) { return measured(number).word; }
    const MeasuredWord& initial(paf::RecordNumber number) { return measured(number).initial; }
    const MeasuredWord& surname(paf::RecordNumber number) {
        Entry& entry = measured(number);
        if (!entry.upperCased) {
            appendUpperCased(entry.upperText, entry.word.text, true);
            entry.upper = {entry.upperText, charactersOf(entry.upperText, true)};
            entry.upperCased = true;
        }
        return entry.upper;
    }

    // The words of a person's fitted name, in `words`; a married surname
    // that is shown is composed in `surnameText`, which must outlive them.
    void fill(const NamedPerson& person, bool marriedNames, NameWords& words, std::string& surnameText) {
        const paf::RecordNumber given[] = {person.names.given1, person.names.given2, person.names.given3};
        for (std::size_t i = 0; i < words.given.size(); ++i) {
            words.given[i] = word(given[i]);
            words.initials[i] = initial(given[i]);
        }
        words.title = word(person.names.title);
        if (marriedNames && !word(person.marriedSurname).text.empty()) {
            const MeasuredWord& own = surname(person.names.surname);
            const MeasuredWord& married = surname(person.marriedSurname);
            surnameText.clear();
            appendMarriedSurname(surnameText, own.text, married.text);
            words.surname = {surnameText, charactersOf(surnameText, true)};
        } else {
            words.surname = surname(person.names.surname);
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
            const std::string_view text = at == 0 ? std::string_view() : std::string_view(lookup_.text(number));
            entry.word = {text, charactersOf(text, true)};
            const std::string_view first = report::initial(text, true);
            entry.initial = {first, charactersOf(first, true)};
            entry.known = true;
        }
        return entry;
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
        char digits[12];
        add(std::string_view(digits, std::to_chars(std::begin(digits), std::end(digits), number).ptr));
    }
    // A person by the texts of the name numbers, as the names are stored.
    void add(const NamedPerson& person, const NameLookup& lookup) {
        add(person.rin);
        add(lookup.text(person.names.given1));
        add(lookup.text(person.names.given2));
        add(lookup.text(person.names.given3));
        add(lookup.text(person.names.surname));
        add(lookup.text(person.names.title));
    }
    // A spouse that is not recorded counts as RIN 0.
    void add(const std::optional<NamedPerson>& spouse, const NameLookup& lookup) {
        if (spouse)
            add(*spouse, lookup);
        else
            add(0);
    }
    // Sixteen lower-case hexadecimal digits.
    void appendHex(std::string& out) const {
        char digits[16];
        for (std::size_t i = 0; i < sizeof digits; ++i) digits[i] = "0123456789abcdef"[(hash_ >> (60 - 4 * i)) & 0xF];
        out.append(digits, sizeof digits);
    }

private:
    void step(unsigned char byte) {
        hash_ ^= byte;
        hash_ *= 1099511628211ull;
    }
    std::uint64_t hash_ = 14695981039346656037ull;
};

// Writes the content lines of the calendar, each folded at 75 octets
// between whole UTF-8 characters and ended by CR LF.
class ContentLines {
public:
    explicit ContentLines(platform::BufferedWriter& out) : out_(&out) {}
    // Lines held rather than written, for lines that every event repeats:
    // held() gives them, to be written as they are through composed().
    ContentLines() = default;

    // Each line is written straight behind the one before, in a buffer
    // handed to the file a large piece at a time.
    void property(std::string_view name, std::string_view value) {
        begin(name);
        pending_ += value;
        end();
    }
    void textProperty(std::string_view name, std::string_view text) {
        begin(name);
        appendText(pending_, text);
        end();
    }

    // A line composed in place: begun by its name, its value appended to
    // value() (escaped where it is text), then ended.
    void begin(std::string_view name) {
        lineStart_ = pending_.size();
        pending_ += name;
        pending_ += ':';
    }
    std::string& value() { return pending_; }
    void end() {
        if (pending_.size() - lineStart_ > kLineOctets) fold(lineStart_);
        pending_ += kCrLf;
        if (pending_.size() >= kPieceSize) flush();
    }
    // Lines another ContentLines composed.
    void composed(std::string_view lines) {
        pending_ += lines;
        if (pending_.size() >= kPieceSize) flush();
    }

    const std::string& held() const { return pending_; }

    // Hands what is held to the file, if there is one.
    void flush() {
        if (out_ == nullptr) return;
        out_->write(pending_);
        pending_.clear();
    }

private:
    static constexpr std::size_t kPieceSize = 64 * 1024;

    // Breaks the line that begins at `start` after 75 octets, and after
    // every 74 more, between whole UTF-8 characters.
    void fold(std::size_t start) {
        line_.assign(pending_, start);
        pending_.resize(start);
        std::string_view rest = line_;
        std::size_t room = kLineOctets;
        while (rest.size() > room) {
            std::size_t cut = room;
            while (cut > 0 && platform::continuesUtf8(rest[cut])) --cut;
            // Bytes that are not UTF-8 are cut anywhere.
            if (cut == 0) cut = room;
            pending_ += rest.substr(0, cut);
            pending_ += kCrLf;
            pending_ += ' ';
            rest.remove_prefix(cut);
            room = kLineOctets - 1;
        }
        pending_ += rest;
    }

    platform::BufferedWriter* out_ = nullptr;
    std::string pending_;
    std::size_t lineStart_ = 0;
    std::string line_;
};

class CalendarWriter {
public:
    CalendarWriter(run::Run& run, const IcsSettings& settings, const paf::NameFile& names)
        : run_(run), settings_(settings), lookup_(names, run.context, true), words_(lookup_, names.numbersHeld()),
          birthdays_(run.context.EventKind == run::kBirthdays), options_(namesOnlyOptions(run.context, true)) {
        // As wide as the screen report's names beside their identifier.
        options_.nameWidth = columnLayout(run.context.EventKind, run.context.Identifier).nameWidth;

        const auto composed = [](auto write) {
            ContentLines lines;
            write(lines);
            return lines.held();
        };
        if (!settings_.databaseName.empty())
            appendText(origin_, "From the family tree " + settings_.databaseName + '.');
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
    }

    std::optional<std::string> write(platform::BufferedWriter& out) {
        platform::Platform& platform = run_.platform;
        ui::beginStage(platform, run_.context, ui::stage::PrintingToFile);
        ui::showProgressScale(platform, run_.context);

        ContentLines lines(out);
        lines.property("BEGIN", "VCALENDAR");
        lines.property("VERSION", "2.0");
        lines.textProperty("PRODID", "-//talverine//talverine " + settings_.productVersion + "//EN");
        lines.property("CALSCALE", "GREGORIAN");
        // A file to import, not a scheduling message: no METHOD.
        const std::string name = calendarName();
        lines.textProperty("NAME", name);
        lines.textProperty("X-WR-CALNAME", name);

        const std::int32_t n = run_.eventCount;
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
        std::string_view events = run_.eventTitle;
        std::string name;
        if (events.starts_with("All ") && events.size() > 4) {
            name += platform::upperCasedPc(events[4]);
            events.remove_prefix(5);
        }
        name += events;
        if (!settings_.databaseName.empty()) name += (name.empty() ? "" : " - ") + settings_.databaseName;
        return name;
    }

    // The event's UID, appended to out.
    void appendUid(std::string& out, const gather::EventRecord& event) const {
        Digest digest;
        digest.add(birthdays_ ? "birth" : "marriage");
        digest.add(event.eventKey);
        if (birthdays_) {
            digest.add(person_, lookup_);
        } else {
            digest.add(event.number);
            digest.add(husband_, lookup_);
            digest.add(wife_, lookup_);
        }
        out += birthdays_ ? "birth-" : "marriage-";
        appendDigits(out, event.number, 1);
        out += '-';
        digest.appendHex(out);
        out += "@talverine";
    }

    // The fitted name of a person, as the report lines give it.
    void appendName(const NamedPerson& person) {
        words_.fill(person, options_.marriedNames, nameWords_, surnameText_);
        appendFittedWords(summary_, nameWords_, options_.nameWidth);
    }
    void appendSpouse(const std::optional<NamedPerson>& spouse) {
        if (spouse)
            appendName(*spouse);
        else
            summary_ += "Unknown";
    }

    void spouse(paf::RecordNumber rin, std::optional<NamedPerson>& person) const {
        const auto names = lookup_.spouseNames(rin);
        if (names)
            person = NamedPerson{rin, *names, 0};
        else
            person.reset();
    }

    void writeEvent(ContentLines& lines, const gather::EventRecord& event) {
        const int year = event.eventKey % 10000;
        // The texts are built in buffers kept from event to event.
        if (birthdays_) {
            person_ = NamedPerson{event.number,
                                  {event.surname, event.given1, event.given2, event.given3, event.title},
                                  event.sexOrMarriedSurname};
            summary_.assign("Birthday: ");
            appendName(person_);
        } else {
            spouse(event.husband(), husband_);
            spouse(event.wife(), wife_);
            summary_.assign("Anniversary: ");
            appendSpouse(husband_);
            summary_ += " and ";
            appendSpouse(wife_);
        }
        if (year != 0) {
            summary_ += " (";
            appendDigits(summary_, year, 1);
            summary_ += ')';
        }
        if (!birthdays_ && options_.showDivorced && event.divorced() > 0) summary_ += " (divorced)";

        const Recurrence recurrence = recurrenceOf(event.eventKey);

        lines.composed(eventBegin_);
        // The UID and the dates are letters, digits, '-' and '@': nothing
        // in them is escaped.
        lines.begin("UID");
        appendUid(lines.value(), event);
        lines.end();
        lines.composed(stamp_);
        lines.begin("DTSTART;VALUE=DATE");
        appendDate(lines.value(), recurrence.start);
        lines.end();
        lines.begin("DTEND;VALUE=DATE");
        appendDate(lines.value(), nextDay(recurrence.start));
        lines.end();
        lines.composed(recurrence.lastDayOfFebruary ? lastDayOfFebruary_ : yearly_);
        lines.textProperty("SUMMARY", summary_);
        writeDescription(lines, year);
        lines.composed(eventEnd_);
    }

    // The year the ages count from, and where the event comes from: a
    // calendar shows the event again each year, so the age is the reader's
    // to count. No line when there is neither.
    void writeDescription(ContentLines& lines, int year) const {
        if (year == 0 && origin_.empty()) return;
        lines.begin("DESCRIPTION");
        std::string& text = lines.value();
        if (year != 0) {
            text += birthdays_ ? "Born in " : "Married in ";
            appendDigits(text, year, 1);
            text += '.';
            if (!origin_.empty()) text += ' ';
        }
        text += origin_;
        lines.end();
    }

    run::Run& run_;
    const IcsSettings& settings_;
    const NameLookup lookup_;
    SummaryWords words_;
    const bool birthdays_;
    LineOptions options_;
    NamedPerson person_;
    std::optional<NamedPerson> husband_;
    std::optional<NamedPerson> wife_;
    NameWords nameWords_;
    std::string surnameText_;
    std::string summary_;
    // "From the family tree NAME.", escaped once for all descriptions.
    std::string origin_;
    // The lines that are the same for every event, composed once.
    std::string eventBegin_;
    std::string stamp_;
    std::string yearly_;
    std::string lastDayOfFebruary_;
    std::string eventEnd_;
};

}  // namespace

bool writeCalendarIcs(run::Run& run, const IcsSettings& settings) {
    if (run.eventCount > 0 && !sortedEventsOpen(run)) return false;
    const auto names = openNames(run);
    if (!names) return false;
    CalendarWriter calendar(run, settings, *names);
    return writeOutputFile(run, [&](platform::BufferedWriter& out) {
        if (auto unreadable = calendar.write(out)) return unreadable;
        return namesUnreadMessage(run, *names);
    });
}

}  // namespace talverine::report
