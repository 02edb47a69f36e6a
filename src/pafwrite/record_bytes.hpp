#pragma once
// Little helpers that place the fields of PAF records into a file image.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "paf/date.hpp"

namespace talverine::pafwrite {

// A 2-byte little-endian number.
inline void putNumber(std::string& bytes, std::size_t at, std::int32_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
}

inline void putDate(std::string& bytes, std::size_t at, const paf::PafDate& date) {
    for (std::size_t i = 0; i < date.bytes.size(); ++i) bytes[at + i] = static_cast<char>(date.bytes[i]);
}

// The header text at the start of the file image: a blank, then the two
// numbers right-aligned in 10 characters each.
void putHeader(std::string& bytes, std::int32_t highestNumber, std::int32_t firstDeleted);

}  // namespace talverine::pafwrite
