#pragma once
// The 42-byte record of the event work file TEMP.FIL and of the sorted
// event file TEMP.DAT: eight 32-bit little-endian numbers and a 10-byte ID.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace talverine::run {

inline constexpr std::size_t kEventRecordSize = 42;
using EventBytes = std::array<std::byte, kEventRecordSize>;

// Where each field of EventRecord starts in the record's bytes.
namespace event_offset {
inline constexpr std::size_t EventKey = 0;
inline constexpr std::size_t Number = 4;
inline constexpr std::size_t Given1 = 8;
inline constexpr std::size_t Given2 = 12;
inline constexpr std::size_t Given3 = 16;
inline constexpr std::size_t Surname = 20;
inline constexpr std::size_t Title = 24;
inline constexpr std::size_t SexOrMarriedSurname = 28;
inline constexpr std::size_t IdNumber = 32;
}  // namespace event_offset

// Field by field in the order stored. A marriage keeps other things in the
// same places: see the accessors below.
struct EventRecord {
    std::int32_t eventKey = 0;  // month x 1000000 + day x 10000 + year
    std::int32_t number = 0;    // RIN, or MRIN for a marriage
    std::int32_t given1 = 0;    // marriage: husband RIN
    std::int32_t given2 = 0;    // marriage: wife RIN
    std::int32_t given3 = 0;    // marriage: 1 when divorced
    std::int32_t surname = 0;   // marriage: 0
    std::int32_t title = 0;     // marriage: the record's own number in TEMP.FIL
    // TEMP.FIL: 0 for a man, 1 otherwise. TEMP.DAT: the name number of the
    // married surname, or 0. Always 0 for a marriage.
    std::int32_t sexOrMarriedSurname = 0;
    std::array<char, 10> idNumber{};  // as stored; 10 blanks for a marriage

    std::int32_t husband() const { return given1; }
    std::int32_t wife() const { return given2; }
    std::int32_t divorced() const { return given3; }
};

// The 32-bit little-endian signed numbers of the program's work files, in
// the first four bytes of the span. The host is little-endian too, so each
// is one copy; they are here to be inlined, as every record holds eight.
static_assert(std::endian::native == std::endian::little);

inline void putNumber32(std::span<std::byte> out, std::int32_t value) {
    std::memcpy(out.first(4).data(), &value, sizeof value);
}

inline std::int32_t number32(std::span<const std::byte> in) {
    std::int32_t value;
    std::memcpy(&value, in.first(4).data(), sizeof value);
    return value;
}

EventBytes encodeEvent(const EventRecord& record);
EventRecord decodeEvent(std::span<const std::byte, kEventRecordSize> bytes);

}  // namespace talverine::run
