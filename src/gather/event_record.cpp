/*
 * Converts an event record to and from its 42 stored bytes; the two functions have to agree on
 * every offset, or files written by one are misread by the other.
 */
#include "gather/event_record.hpp"

namespace talverine::gather {

EventBytes encodeEvent(const EventRecord& record) {
    EventBytes out{};
    const std::int32_t numbers[] = {record.eventKey, record.number,  record.given1,
                                    record.given2,   record.given3,  record.surname,
                                    record.title,    record.sexOrMarriedSurname};
    // The order of the array is the file layout: entry 7 lands at byte 28, where decodeEvent reads
    // it back.
    for (std::size_t i = 0; i < 8; ++i) putNumber32(std::span(out).subspan(4 * i), numbers[i]);
    // The ID fills bytes 32 to 41 unchanged, with no terminating zero added.
    for (std::size_t i = 0; i < record.idNumber.size(); ++i) out[32 + i] = static_cast<std::byte>(record.idNumber[i]);
    return out;
}

EventRecord decodeEvent(std::span<const std::byte, kEventRecordSize> bytes) {
    const auto at = [&](std::size_t offset) { return number32(bytes.subspan(offset)); };
    EventRecord r;
    r.eventKey = at(0);
    r.number = at(4);
    r.given1 = at(8);
    r.given2 = at(12);
    r.given3 = at(16);
    r.surname = at(20);
    r.title = at(24);
    r.sexOrMarriedSurname = at(28);
    for (std::size_t i = 0; i < r.idNumber.size(); ++i) r.idNumber[i] = static_cast<char>(bytes[32 + i]);
    return r;
}

}  // namespace talverine::gather
