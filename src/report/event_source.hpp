#pragma once
// The events of TEMP.DAT with the names of their people, for the passes
// that turn the sorted events into report texts.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/event_record.hpp"
#include "run/events.hpp"
#include "paf/records.hpp"
#include "platform/work_file.hpp"
#include "report/line_forms.hpp"
#include "run/run.hpp"

namespace talverine::report {

// Looks up the names of the people of each event, into the same person or
// couple event after event, so their texts reuse their buffers. Texts come
// as stored (PC character set), or in UTF-8 when `unicode`; a line break in
// a damaged name made a blank.
class NameLookup {
public:
    // With a person table, the names in UTF-8 are the table's, as the
    // GEDCOM file writes them.
    NameLookup(const paf::NameFile& names, const run::RunContext& context, bool unicode,
               const paf::PersonTable* tree = nullptr);

    void birthday(const run::EventRecord& event, PersonName& person) const;
    void marriage(const run::EventRecord& event, Couple& couple) const;

    // For a pass that keeps what it makes of each name number: the text of
    // a number (empty for 0 and for numbers the file lacks), and the name
    // numbers of a spouse, nothing for one that is not recorded.
    std::string_view text(paf::RecordNumber number) const;
    std::optional<paf::IndividualNames> spouseNames(paf::RecordNumber rin) const;

private:
    std::string_view capitals(paf::RecordNumber number) const;
    void named(std::int32_t rin, paf::RecordNumber given1, paf::RecordNumber given2, paf::RecordNumber given3,
               paf::RecordNumber surname, paf::RecordNumber title, PersonName& person) const;
    void spouse(paf::RecordNumber rin, std::optional<PersonName>& person) const;
    static void treeNamed(const paf::TreePerson& written, PersonName& person);

    const paf::NameFile& names_;
    const run::RunContext& context_;
    const bool unicode_;
    const paf::PersonTable* tree_;
    // One text for each name number the file holds, made when first
    // asked for and kept in place for the views given of it; and the same
    // as a surname shows it, in capitals.
    mutable std::vector<std::optional<std::string>> texts_;
    mutable std::vector<std::optional<std::string>> capitals_;
    // A marriage run's spouses, looked up in no order.
    std::optional<paf::IndividualNameTable> spouses_;
};

// A GEDCOM tree's given names as the PAF fields hold them: the first, the
// second, then the rest together.
std::array<std::string_view, 3> givenFields(std::string_view given);

// The options of the forms that name people as a person would, without an
// identifier before them (the reminder and the calendars): the run's
// married names and divorce marks, in names as wide as the screen report
// gives them without an identifier.
LineOptions namesOnlyOptions(const run::RunContext& context, bool unicode);

// Reads the records of TEMP.DAT in order, many at a time.
class EventReader {
public:
    explicit EventReader(const platform::File& file) : file_(file) {}

    // Record k (1-based) of count; nothing when it cannot be read.
    std::optional<run::EventRecord> record(std::int32_t k, std::int32_t count);

private:
    const platform::File& file_;
    std::vector<std::byte> buffer_;
    std::int32_t first_ = 0;
    std::int32_t loaded_ = 0;
};

// A pass of a form written from the sorted events of a run: NAME2.DAT
// open for the names, the stage of writing a file on the screen. Throws
// run::RunStop unless TEMP.DAT is open and NAME2.DAT can be opened.
class EventPass {
public:
    explicit EventPass(run::Run& run);

    const paf::NameFile& names() const { return names_; }

    // Gives `take` the events (records 1 to events.count of EventFile) in
    // order, with the progress. Throws run::RunStop when an event cannot be
    // read, or a name or a spouse could not be on the way.
    void forEach(const run::SortedEvents& events, const std::function<void(const run::EventRecord&)>& take);

private:
    run::Run& run_;
    paf::NameFile names_;
};

// NAME2.DAT of the run's data directory; throws run::RunStop when it
// cannot be opened.
paf::NameFile openNames(const run::Run& run);

// Throws run::RunStop unless TEMP.DAT is open on EventFile.
void requireSortedEvents(const run::Run& run);

// What the user is told when a record of TEMP.DAT cannot be read.
std::string eventsUnreadableMessage(const run::Run& run);

// After a pass: what the user is told when a read of NAME2.DAT or of the
// spouses in INDIV2.DAT failed on the way (their names came out empty),
// else nothing.
std::optional<std::string> namesUnreadMessage(const run::Run& run, const paf::NameFile& names);

}  // namespace talverine::report
