#include "sort/sort_pass.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/event_record.hpp"
#include "gather/execution.hpp"
#include "gather/qualify.hpp"
#include "platform/memory.hpp"
#include "ui/furniture.hpp"

namespace talverine::sort {

namespace {

// The element of the sort store, three 32-bit little-endian numbers: the
// event key and the RIN or MRIN (bytes 1-8 of the event's record) and the
// number of that record in TEMP.FIL.
constexpr std::size_t kSortEntrySize = 12;
using SortEntry = std::array<std::byte, kSortEntrySize>;
constexpr std::size_t kRecordNumberAt = 8;
// How many records ahead the copy into TEMP.DAT asks for the next one.
constexpr std::int32_t kReadAhead = 8;

run::StageEnd tooLittleMemory(run::Run& run) {
    platform::Platform& platform = run.platform;
    platform::Screen& screen = platform.screen;
    ui::setColors(screen, run.context.NormalColors);
    screen.clear();
    screen.writeAt(1, 1, "there is not enough memory available");
    screen.writeAt(3, 1, "Hit any key to continue");
    ui::getKey(platform);
    ui::setColors(screen, run.context.NormalColors);
    screen.clear();
    ui::drawHeader(platform, run.shownDirectory, run.context);
    return run::StageEnd::BackToMenu;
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

run::StageEnd sortEvents(run::Run& run) {
    run::RunContext& context = run.context;
    platform::Platform& platform = run.platform;
    const std::int32_t n = run.eventCount;
    if (platform.memory.largestFree() < std::uint64_t{kSortEntrySize} * static_cast<std::uint64_t>(n))
        return tooLittleMemory(run);

    const SortEntry blank{};
    const std::int16_t handle = run.store.storeCreate(blank, kSortEntrySize, n + 1);
    if (handle < 0) ui::endAfterStoreFailure(run.platform, run.context, run.context.NormalColors, handle);
    run.handle = handle;

    // A birthday run reads individuals from here on only for the married
    // surnames: without those, the copy of INDIV2.DAT in memory makes room
    // for the events now.
    const bool birthdays = context.EventKind == run::kBirthdays;
    if (birthdays && !context.MarriedNames) context.IndivFile->forgetPreload();

    // TEMP.FIL in memory is read where it lies and takes the sorted records
    // back, to be TEMP.DAT; on disk it is read whole, and TEMP.DAT written
    // in one go.
    const std::size_t eventBytes = static_cast<std::size_t>(n) * run::kEventRecordSize;
    const auto heldEvents = context.EventFile->heldBytes();
    const bool inMemory = heldEvents && heldEvents->size() >= eventBytes;
    platform::LargeBuffer eventsHeld;
    std::span<std::byte> events;
    if (inMemory) {
        events = heldEvents->first(eventBytes);
    } else {
        eventsHeld = platform::LargeBuffer(eventBytes);
        if (eventsHeld.size() != eventBytes) return tooLittleMemory(run);
        events = std::span(eventsHeld.data(), eventBytes);
        if (!context.EventFile->readAt(0, events)) {
            gather::showWorkFileProblem(run, run::kEventWorkFile, gather::WorkFileProblem::CannotRead);
            return run::StageEnd::BackToMenu;
        }
    }
    const auto recordOf = [&](std::span<std::byte> records, std::int32_t number) {
        return records.subspan(static_cast<std::size_t>(number - 1) * run::kEventRecordSize,
                               run::kEventRecordSize);
    };
    for (std::int32_t k = 1; k <= n; ++k) {
        SortEntry entry;
        const auto record = recordOf(events, k);
        std::copy(record.begin(), record.begin() + kRecordNumberAt, entry.begin());
        run::putNumber32(std::span(entry).subspan(kRecordNumberAt), k);
        run.store.storePut(handle, k, entry);
    }

    ui::setColors(platform.screen, context.NormalColors);
    platform.screen.clear();
    ui::drawHeader(platform, run.shownDirectory, context);
    ui::beginStage(platform, context, ui::stage::Sorting);
    // The sort shows nothing while it works; the label must be seen first.
    platform.display.present();

    const store::SortKey eventKey{0, 4, store::kIntegerKey};
    if (const std::int16_t code = run.store.storeSort(handle, 1, n, eventKey); code < 0)
        ui::endAfterSortFailure(run.platform, run.context, code);

    ui::beginStage(platform, context, ui::stage::SavingSorted);
    std::optional<platform::File> sorted;
    if (!inMemory) {
        sorted = gather::openWorkFile(run, run::kSortedEventFile, false);
        if (!sorted) return run::StageEnd::BackToMenu;
    }
    ui::showProgressScale(platform, context);
    // Entry k of the sorted store names the record of TEMP.FIL that comes
    // k-th.
    std::vector<std::int32_t> from(static_cast<std::size_t>(n) + 1);
    for (std::int32_t k = 1; k <= n; ++k) {
        SortEntry entry;
        run.store.storeGet(handle, k, entry);
        from[static_cast<std::size_t>(k)] = run::number32(std::span(entry).subspan(kRecordNumberAt));
    }
    // The records are gathered in order into room of their own: following
    // the cycles of the order in place would wait on each record before
    // the next.
    platform::LargeBuffer sortedHeld(eventBytes);
    if (sortedHeld.size() != eventBytes) return tooLittleMemory(run);
    const std::span sortedEvents(sortedHeld.data(), eventBytes);
    for (std::int32_t k = 1; k <= n; ++k) {
        // The records are taken out of order; the one needed a few steps on
        // is asked of the memory now, so that it is at hand by then.
        if (k + kReadAhead <= n)
            __builtin_prefetch(recordOf(events, from[static_cast<std::size_t>(k + kReadAhead)]).data());
        const auto record = recordOf(events, from[static_cast<std::size_t>(k)]);
        std::copy(record.begin(), record.end(), recordOf(sortedEvents, k).begin());
    }
    // The records stay as they were, but for the married surname put in.
    for (std::int32_t k = 1; k <= n; ++k) {
        ui::showProgress(platform, k, n);
        const auto out = recordOf(sortedEvents, k);
        const auto sexOrMarriedSurname = out.subspan(run::event_offset::SexOrMarriedSurname);
        const bool notMale = run::number32(sexOrMarriedSurname) == 1;
        run::putNumber32(sexOrMarriedSurname, context.MarriedNames && notMale
                                                     ? marriedSurname(context, run::number32(out.subspan(4)))
                                                     : 0);
    }
    ui::setColors(platform.screen, context.NormalColors);
    // In memory, TEMP.FIL takes the sorted records and is TEMP.DAT.
    if (inMemory) std::copy(sortedEvents.begin(), sortedEvents.end(), events.begin());
    if (!inMemory) {
        if (!sorted->writeAt(0, sortedEvents)) {
            gather::showWorkFileProblem(run, run::kSortedEventFile, gather::WorkFileProblem::CannotWrite);
            return run::StageEnd::BackToMenu;
        }
        context.EventFile.reset();
        run.removeWorkFile(run::kEventWorkFile);
        context.EventFile = std::move(sorted);
    }
    // Nor once the married surnames are in: its room goes to the report.
    if (birthdays) context.IndivFile->forgetPreload();
    return run::StageEnd::Continue;
}

}  // namespace talverine::sort
