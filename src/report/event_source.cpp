/*
 * Reads the sorted events in blocks and turns the record numbers in them into names. EventPass
 * checks that the events are open, opens the name file and hands each decoded event to a callback;
 * NameLookup fills a person or a couple from such an event. Texts are kept per name number, so the
 * same name is not read twice. A failed name read shows on the way only as an empty text, which is
 * why a pass asks for failures at its end.
 */
#include "report/event_source.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/cp437.hpp"
#include "run/run_stop.hpp"
#include "ui/furniture.hpp"

namespace talverine::report {

namespace {

// TEMP.DAT is read this many records at a time.
constexpr std::int32_t kRecordsPerRead = 1024;

// A text of the database on one line: a carriage return or line feed in a
// damaged name would split the line in the files that hold it.
void keepOnOneLine(std::string& text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
}

}  // namespace

// The tree is used for UTF-8 names only. Both caches get their full size here and must not be
// resized later, since the views handed out point into their strings. capitals_ takes its size
// from texts_, so it has to stay declared after it.
NameLookup::NameLookup(const paf::NameFile& names, const run::RunContext& context, bool unicode,
                       const paf::PersonTable* tree)
    : names_(names), context_(context), unicode_(unicode), tree_(unicode ? tree : nullptr),
      texts_(static_cast<std::size_t>(names.numbersHeld())), capitals_(texts_.size()) {
    // Without this table each spouse lookup comes back empty and both people of a couple are left
    // unset.
    if (context.EventKind == run::kMarriages && context.IndivFile)
        spouses_.emplace(*context.IndivFile, context.IndivHeader.highestNumber);
}

// The married surname and the ID number come from the event record even when the tree gives the
// rest of the name.
void NameLookup::birthday(const run::EventRecord& event, PersonName& person) const {
    named(event.number, event.given1, event.given2, event.given3, event.surname, event.title, person);
    person.hasMarriedSurname = event.sexOrMarriedSurname != 0;
    person.marriedSurname = text(event.sexOrMarriedSurname);
    person.marriedSurnameCapitals = capitals(event.sexOrMarriedSurname);
    person.idNumber.assign(event.idNumber.begin(), event.idNumber.end());
    keepOnOneLine(person.idNumber);
    if (unicode_) person.idNumber = platform::textToUtf8(person.idNumber);
}

void NameLookup::marriage(const run::EventRecord& event, Couple& couple) const {
    couple.mrin = event.number;
    couple.divorced = event.divorced();
    spouse(event.husband(), couple.husband);
    spouse(event.wife(), couple.wife);
}

// A name number is 16 bits; the same few thousand names come back for event
// after event, so each is read once a pass.
std::string_view NameLookup::text(paf::RecordNumber number) const {
    // Number 0 stands for no name, so slot 0 stays unused and a number serves directly as its
    // index.
    if (number <= 0 || static_cast<std::size_t>(number) >= texts_.size()) return {};
    std::optional<std::string>& text = texts_[static_cast<std::size_t>(number)];
    // An unset slot means not read yet; a text that came out empty is kept too and not asked for
    // again.
    if (!text) {
        text = names_.text(number);
        keepOnOneLine(*text);
        if (unicode_) text = platform::textToUtf8(*text);
    }
    return *text;
}

// Always a view with data, as PersonName's capitals given are.
std::string_view NameLookup::capitals(paf::RecordNumber number) const {
    // The non-null pointer tells inCapitals that the capitals are known and empty; a null view
    // would make it build them anew.
    if (number <= 0 || static_cast<std::size_t>(number) >= capitals_.size()) return std::string_view("", 0);
    std::optional<std::string>& capitals = capitals_[static_cast<std::size_t>(number)];
    if (!capitals) appendUpperCased(capitals.emplace(), text(number), unicode_);
    return *capitals;
}

void NameLookup::named(std::int32_t rin, paf::RecordNumber given1, paf::RecordNumber given2,
                       paf::RecordNumber given3, paf::RecordNumber surname, paf::RecordNumber title,
                       PersonName& person) const {
    person.rin = rin;
    // A tree entry with neither a given name nor a surname is passed over, and the name numbers
    // serve instead.
    if (const paf::TreePerson* written = tree_ ? tree_->person(rin) : nullptr) {
        if (!written->given.empty() || !written->surname.empty()) {
            treeNamed(*written, person);
            return;
        }
    }
    person.given[0] = text(given1);
    person.given[1] = text(given2);
    person.given[2] = text(given3);
    person.surname = text(surname);
    person.surnameCapitals = capitals(surname);
    person.title = text(title);
}

// The name as the GEDCOM file writes it, every letter kept: the first and
// second given names, then the rest together, as the PAF fields hold them.
void NameLookup::treeNamed(const paf::TreePerson& written, PersonName& person) {
    // The given names become views into the tree's own text, so the tree must outlive their use. A
    // suffix takes the single title field ahead of a title.
    person.given = givenFields(written.given);
    person.surname = written.surname;
    person.surnameCapitals = written.surnameCapitals;
    person.title = written.suffix.empty() ? std::string_view(written.title) : std::string_view(written.suffix);
}

// Splits at single blanks: "Anna Maria Luise Sophie" gives "Anna", "Maria" and "Luise Sophie". Two
// blanks in a row leave a field empty: "Anna", then nothing, then the rest.
std::array<std::string_view, 3> givenFields(std::string_view given) {
    std::array<std::string_view, 3> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t blank = i + 1 < fields.size() ? given.find(' ') : std::string_view::npos;
        fields[i] = given.substr(0, blank);
        given.remove_prefix(blank == std::string_view::npos ? given.size() : blank + 1);
    }
    return fields;
}

// A spouse is recorded only by a RIN that INDIV2.DAT holds.
std::optional<paf::IndividualNames> NameLookup::spouseNames(paf::RecordNumber rin) const {
    // The range is checked before the table is asked, so a damaged RIN counts as a spouse that is
    // not recorded.
    if (rin < 1 || rin > context_.IndivHeader.highestNumber || !spouses_) return std::nullopt;
    return spouses_->names(rin);
}

void NameLookup::spouse(paf::RecordNumber rin, std::optional<PersonName>& person) const {
    const auto record = spouseNames(rin);
    if (!record) {
        person.reset();
        return;
    }
    // An existing person is filled again rather than replaced, which keeps its buffers; named()
    // does not touch its married surname or ID number.
    if (!person) person.emplace();
    named(rin, record->given1, record->given2, record->given3, record->surname, record->title, *person);
}

LineOptions namesOnlyOptions(const run::RunContext& context, bool unicode) {
    LineOptions options;
    options.identifier = run::kShowNothing;
    options.marriedNames = context.MarriedNames != run::kFalse;
    options.showDivorced = context.ShowDivorced != run::kFalse;
    // With no identifier the width is 68 for birthdays and marriages alike.
    options.nameWidth = columnLayout(context.EventKind, run::kShowNothing).nameWidth;
    options.unicode = unicode;
    return options;
}

// Expects k from 1 to count. A k outside the loaded block loads a new one starting at k: with 2500
// events, k = 1 loads 1024 records, k = 1025 the next 1024, and k = 2049 the last 452.
std::optional<run::EventRecord> EventReader::record(std::int32_t k, std::int32_t count) {
    if (k < first_ || k >= first_ + loaded_) {
        const std::int32_t records = std::min(kRecordsPerRead, count - k + 1);
        buffer_.resize(static_cast<std::size_t>(records) * run::kEventRecordSize);
        const std::uint64_t offset = static_cast<std::uint64_t>(k - 1) * run::kEventRecordSize;
        // The block must lie wholly within the file, so a file shorter than count promises fails
        // at the block that reaches past its end.
        if (offset + buffer_.size() > file_.size() || !file_.readAt(offset, buffer_)) return std::nullopt;
        first_ = k;
        loaded_ = records;
    }
    const auto at = static_cast<std::size_t>(k - first_) * run::kEventRecordSize;
    return run::decodeEvent(
        std::span<const std::byte, run::kEventRecordSize>(buffer_.data() + at, run::kEventRecordSize));
}

// The comma operator makes the check run before the name file is opened. Either may throw, and
// then the screen stage has not begun.
EventPass::EventPass(run::Run& run) : run_(run), names_((requireSortedEvents(run), openNames(run))) {
    ui::beginStage(run.platform, run.context.NormalColors, run.context.AlertColors, ui::stage::PrintingToFile);
    ui::showProgressScale(run.platform, run.context.ProgressColors);
}

void EventPass::forEach(const run::SortedEvents& events, const std::function<void(const run::EventRecord&)>& take) {
    EventReader reader(*run_.context.EventFile);
    const std::int32_t n = events.count;
    for (std::int32_t k = 1; k <= n; ++k) {
        ui::showProgress(run_.platform, k, n);
        const auto event = reader.record(k, n);
        if (!event) throw run::dataProblem({eventsUnreadableMessage(run_)});
        // The event lives only for this turn of the loop, so a callback that needs it later must
        // copy it.
        take(*event);
    }
    // By now the callback has had every event, so what it made is complete only once forEach
    // returns without throwing.
    if (auto unread = namesUnreadMessage(run_, names_)) throw run::dataProblem({*unread});
}

paf::NameFile openNames(const run::Run& run) {
    auto names = paf::NameFile::open(run.platform.disk, run.dataDirectory);
    if (!names) throw run::dataProblem({"The names could not be read from " + run.databaseFile("NAME2.DAT") + "."});
    return std::move(*names);
}

void requireSortedEvents(const run::Run& run) {
    if (!run.context.EventFile) throw run::dataProblem({"The sorted events are no longer open."});
}

// Only one message is given: a failure of the name file hides one of the individuals.
std::optional<std::string> namesUnreadMessage(const run::Run& run, const paf::NameFile& names) {
    if (names.failed()) return "The names could not be read from " + run.databaseFile("NAME2.DAT") + ".";
    if (run.context.IndivFile && run.context.IndivFile->failed())
        return "The individuals could not be read from " + run.databaseFile("INDIV2.DAT") + ".";
    return std::nullopt;
}

std::string eventsUnreadableMessage(const run::Run& run) {
    return "The sorted events could not be read from " + run.workFile(run::kSortedEventFile) + ".";
}

}  // namespace talverine::report
