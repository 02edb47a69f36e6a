/*
 * Turns an event record into its 42 stored bytes and back, field by field at the named offsets, so
 * padding in the struct never reaches the bytes. Both directions must change together.
 */
#include "run/event_record.hpp"

namespace talverine::run {

EventBytes encodeEvent(const EventRecord& record) {
    EventBytes out{};
    // The order here must follow the offsets, since the loop places number i at byte 4 * i: the
    // last, i = 7, lands at 28.
    const std::int32_t numbers[] = {record.eventKey, record.number,  record.given1,
                                    record.given2,   record.given3,  record.surname,
                                    record.title,    record.sexOrMarriedSurname};
    // The eight numbers lie one after another from the event key on.
    for (std::size_t i = 0; i < 8; ++i) putNumber32(std::span(out).subspan(event_offset::EventKey + 4 * i), numbers[i]);
    // The ten ID characters fill bytes 32 to 41, with no closing zero.
    for (std::size_t i = 0; i < record.idNumber.size(); ++i)
        out[event_offset::IdNumber + i] = static_cast<std::byte>(record.idNumber[i]);
    return out;
}

EventRecord decodeEvent(std::span<const std::byte, kEventRecordSize> bytes) {
    const auto at = [&](std::size_t offset) { return number32(bytes.subspan(offset)); };
    EventRecord r;
    r.eventKey = at(event_offset::EventKey);
    r.number = at(event_offset::Number);
    r.given1 = at(event_offset::Given1);
    r.given2 = at(event_offset::Given2);
    r.given3 = at(event_offset::Given3);
    r.surname = at(event_offset::Surname);
    r.title = at(event_offset::Title);
    r.sexOrMarriedSurname = at(event_offset::SexOrMarriedSurname);
    for (std::size_t i = 0; i < r.idNumber.size(); ++i)
        r.idNumber[i] = static_cast<char>(bytes[event_offset::IdNumber + i]);
    return r;
}

}  // namespace talverine::run
