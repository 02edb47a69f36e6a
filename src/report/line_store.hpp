#pragma once
// The stores of 120-byte lines that the report and the name index are kept
// in while they go out, and the end of the program when one cannot be made.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "run/run.hpp"

namespace talverine::report {

inline constexpr std::size_t kLineSize = 120;

// Creates a store of count + 1 blank lines and makes it run.handle. A store
// that cannot be created ends the program (platform::ProgramEnd) after the
// message.
void createLineStore(run::Run& run, std::int32_t count);

// Line k, cut or padded to 120 characters.
void putLine(run::Run& run, std::int32_t k, std::string_view text);
// Line k without its trailing blanks.
std::string lineAt(const run::Run& run, std::int32_t k);

// Room for one line, for reading many without a string for each.
using LineText = std::array<char, kLineSize>;
// Line k without its trailing blanks, read into `held`.
std::string_view lineAt(const run::Run& run, std::int32_t k, LineText& held);

// Releases the store the run holds, if any.
void releaseStore(run::Run& run);

}  // namespace talverine::report
