#include "sort/sort_pass.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "gather/qualify.hpp"
#include "platform/memory.hpp"
#include "run/event_record.hpp"
#include "run/events.hpp"
#include "run/run_stop.hpp"
#include "run/work_files.hpp"
#include "store/held_store.hpp"
#include "ui/furniture.hpp"

namespace talverine::sort {

namespace {

// The element of the sort store, three 32-bit little-endian numbers: the
// event key and the RIN or MRIN, copied from the start of the event's
// record, and the number of that record in TEMP.FIL.
constexpr std::size_t kSortEntrySize = 12;
using SortEntry = std::array<std::byte, kSortEntrySize>;
constexpr std::size_t kKeyAndNumberBytes = run::event_offset::Number + 4;
constexpr std::size_t kRecordNumberAt = kKeyAndNumberBytes;
static_assert(run::event_offset::EventKey == 0 && kRecordNumberAt + 4 == kSortEntrySize);
// The event key is the first four bytes of an entry, a 32-bit integer.
constexpr store::SortKey kByEventKey{0, 4, store::kIntegerKey};
// How many records ahead the copy into TEMP.DAT asks for the next one.
constexpr std::int32_t kReadAhead = 8;

std::size_t eventBytes(std::int32_t count) { return static_cast<std::size_t>(count) * run::kEventRecordSize; }

std::span<std::byte> recordOf(std::span<std::byte> records, std::int32_t number) {
    return records.subspan(eventBytes(number - 1), run::kEventRecordSize);
}

// The events of TEMP.FIL where the sort pass works on them: where they lie
// when TEMP.FIL is in memory (it then takes the sorted records back, to be
// TEMP.DAT), else read whole into room of their own.
struct EventsInHand {
    std::span<std::byte> records;
    platform::LargeBuffer held;
    bool inMemory = false;
};

EventsInHand takeEvents(run::Run& run, std::int32_t n) {
    platform::File& eventFile = *run.context.EventFile;
    const std::size_t size = eventBytes(n);
    EventsInHand events;
    if (const auto heldEvents = eventFile.heldBytes(); heldEvents && heldEvents->size() >= size) {
        events.records = heldEvents->first(size);
        events.inMemory = true;
        return events;
    }
    events.held = platform::LargeBuffer(size);
    if (events.held.size() != size) throw run::RunStop{run::StopKind::TooLittleMemory};
    events.records = std::span(events.held.data(), size);
    if (!eventFile.readAt(0, events.records))
        throw run::workFileStop(run, run::kEventWorkFile, run::WorkFileProblem::CannotRead);
    return events;
}

store::HeldStore createSortStore(run::Run& run, std::int32_t n) {
    const SortEntry blank{};
    const std::int16_t handle = run.store.storeCreate(blank, kSortEntrySize, n + 1);
    if (handle < 0)
        throw run::storeFailed(run::StoreFailure::Operation::Create, handle, run.context.NormalColors);
    return store::HeldStore(run.store, handle);
}

// Entry k: the key and number of event k, and k.
void fillSortStore(run::Run& run, std::int16_t handle, std::span<std::byte> records, std::int32_t n) {
    for (std::int32_t k = 1; k <= n; ++k) {
        SortEntry entry;
        const auto record = recordOf(records, k);
        std::copy_n(record.begin(), kKeyAndNumberBytes, entry.begin());
        run::putNumber32(std::span(entry).subspan(kRecordNumberAt), k);
        run.store.storePut(handle, k, entry);
    }
}

void sortByEventKey(run::Run& run, std::int16_t handle, std::int32_t n) {
    platform::Platform& platform = run.platform;
    ui::setColors(platform.screen, run.context.NormalColors);
    platform.screen.clear();
    ui::drawHeader(platform, run.shownDirectory, run.context);
    ui::beginStage(platform, run.context.NormalColors, run.context.AlertColors, ui::stage::Sorting);
    // The sort shows nothing while it works; the label must be seen first.
    platform.display.present();
    if (const std::int16_t code = run.store.storeSort(handle, 1, n, kByEventKey); code < 0)
        throw run::storeFailed(run::StoreFailure::Operation::Sort, code, run.context.NormalColors);
}

// Entry k of the sorted store names the record of TEMP.FIL that comes
// k-th.
std::vector<std::int32_t> sortedOrder(const run::Run& run, std::int16_t handle, std::int32_t n) {
    std::vector<std::int32_t> from(static_cast<std::size_t>(n) + 1);
    for (std::int32_t k = 1; k <= n; ++k) {
        SortEntry entry;
        run.store.storeGet(handle, k, entry);
        from[static_cast<std::size_t>(k)] = run::number32(std::span(entry).subspan(kRecordNumberAt));
    }
    return from;
}

// The records gathered in order into room of their own: following the
// cycles of the order in place would wait on each record before the next.
platform::LargeBuffer inSortedOrder(std::span<std::byte> records, std::span<const std::int32_t> from,
                                    std::int32_t n) {
    platform::LargeBuffer sortedHeld(eventBytes(n));
    if (sortedHeld.size() != eventBytes(n)) throw run::RunStop{run::StopKind::TooLittleMemory};
    const std::span sorted(sortedHeld.data(), eventBytes(n));
    for (std::int32_t k = 1; k <= n; ++k) {
        // The records are taken out of order; the one needed a few steps on
        // is asked of the memory now, so that it is at hand by then.
        if (k + kReadAhead <= n)
            __builtin_prefetch(recordOf(records, from[static_cast<std::size_t>(k + kReadAhead)]).data());
        const auto record = recordOf(records, from[static_cast<std::size_t>(k)]);
        std::copy(record.begin(), record.end(), recordOf(sorted, k).begin());
    }
    return sortedHeld;
}

// The records stay as they were, but for the married surname put in where
// the sex was.
void putMarriedSurnames(run::Run& run, std::span<std::byte> sorted, std::int32_t n) {
    const run::RunContext& context = run.context;
    for (std::int32_t k = 1; k <= n; ++k) {
        ui::showProgress(run.platform, k, n);
        const auto record = recordOf(sorted, k);
        const auto sexOrMarriedSurname = record.subspan(run::event_offset::SexOrMarriedSurname);
        const bool notMale = run::number32(sexOrMarriedSurname) == 1;
        run::putNumber32(sexOrMarriedSurname,
                         context.MarriedNames && notMale
                             ? marriedSurname(context, run::number32(record.subspan(run::event_offset::Number)))
                             : 0);
    }
}

// TEMP.DAT takes the sorted records and is the run's EventFile from here
// on; in memory, TEMP.FIL takes them and is TEMP.DAT.
void keepSorted(run::Run& run, EventsInHand& events, std::optional<platform::File>& sortedFile,
                std::span<const std::byte> sorted) {
    if (events.inMemory) {
        std::copy(sorted.begin(), sorted.end(), events.records.begin());
        return;
    }
    if (!sortedFile->writeAt(0, sorted))
        throw run::workFileStop(run, run::kSortedEventFile, run::WorkFileProblem::CannotWrite);
    run.context.EventFile.reset();
    run.removeWorkFile(run::kEventWorkFile);
    run.context.EventFile = std::move(sortedFile);
}

}  // namespace

paf::RecordNumber marriedSurname(const run::RunContext& context, paf::RecordNumber rin) {
    const paf::FileHeader& marriages = context.MarrHeader;
    std::optional<paf::PafDate> latest;
    paf::RecordNumber husband = 0;
    // The chain of a damaged file may lead back into itself. A marriage of
    // the chain is kept aside after 1, 2, 4, 8 ... steps, and meeting it
    // again ends the walk: by then every marriage of the chain has been
    // read, each a few times at most, and reading one again changes nothing.
    paf::RecordNumber keptAside = 0;
    std::int32_t stepsSinceKept = 0;
    std::int32_t stepsToKeep = 1;
    for (paf::RecordNumber m = paf::readIndividual(*context.IndivFile, rin).firstMarriage;
         gather::isLink(m, marriages) && m != keptAside;) {
        const paf::MarriageRecord marriage = paf::readMarriage(*context.MarrFile, m);
        if (!latest || marriage.marriageDate > *latest) {
            latest = marriage.marriageDate;
            husband = marriage.husband;
        }
        if (++stepsSinceKept == stepsToKeep) {
            keptAside = m;
            stepsSinceKept = 0;
            stepsToKeep *= 2;
        }
        m = marriage.wifeNextMarriage;
    }
    if (!gather::isLink(husband, context.IndivHeader)) return 0;
    return paf::readIndividual(*context.IndivFile, husband).surname;
}

run::SortedEvents sortEvents(run::Run& run, const run::GatheredEvents& gathered) {
    run::RunContext& context = run.context;
    platform::Platform& platform = run.platform;
    const std::int32_t n = gathered.count;
    if (platform.memory.largestFree() < std::uint64_t{kSortEntrySize} * static_cast<std::uint64_t>(n))
        throw run::RunStop{run::StopKind::TooLittleMemory};
    store::HeldStore sortStore = createSortStore(run, n);
    const std::int16_t handle = sortStore.handle();

    // A birthday run reads individuals from here on only for the married
    // surnames: without those, the copy of INDIV2.DAT in memory makes room
    // for the events now.
    const bool birthdays = context.EventKind == run::kBirthdays;
    if (birthdays && !context.MarriedNames) context.IndivFile->forgetPreload();

    EventsInHand events = takeEvents(run, n);
    fillSortStore(run, handle, events.records, n);
    sortByEventKey(run, handle, n);

    ui::beginStage(platform, context.NormalColors, context.AlertColors, ui::stage::SavingSorted);
    std::optional<platform::File> sortedFile;
    if (!events.inMemory) sortedFile = run::openWorkFileOrStop(run, run::kSortedEventFile, false);
    ui::showProgressScale(platform, context.ProgressColors);
    const std::vector<std::int32_t> from = sortedOrder(run, handle, n);
    // The order is all the store had to give.
    sortStore.release();
    const platform::LargeBuffer sortedHeld = inSortedOrder(events.records, from, n);
    const std::span sorted(sortedHeld.data(), eventBytes(n));
    putMarriedSurnames(run, sorted, n);
    ui::setColors(platform.screen, context.NormalColors);
    keepSorted(run, events, sortedFile, sorted);
    // Nor once the married surnames are in: its room goes to the report.
    if (birthdays) context.IndivFile->forgetPreload();
    return {n, gathered.title};
}

}  // namespace talverine::sort
