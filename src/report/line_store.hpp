#pragma once
// The stores of 120-character lines that the report and the name index are
// kept in while they go out, and the end of the program when one cannot be
// made.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "run/run.hpp"

namespace talverine::report {

inline constexpr std::size_t kLineSize = 120;
// A line of UTF-8 text (run.unicodeText) takes up to three bytes for each
// of its characters, as every character of the PC set does in UTF-8.
inline constexpr std::size_t kUnicodeLineBytes = 3 * kLineSize;

// The bytes of one line of the run's stores: 120 for PC text.
inline std::size_t lineBytes(const run::Run& run) { return run.unicodeText ? kUnicodeLineBytes : kLineSize; }

// What ends a line of a report file: CR LF in PC text, LF in UTF-8.
inline std::string_view lineEnd(const run::Run& run) { return run.unicodeText ? "\n" : "\r\n"; }

// Creates a store of count + 1 blank lines and makes it run.handle. A store
// that cannot be created ends the program (platform::ProgramEnd) after the
// message.
void createLineStore(run::Run& run, std::int32_t count);

// Line k, cut after 120 characters (never inside one), padded with blanks.
void putLine(run::Run& run, std::int32_t k, std::string_view text);
// Line k without its trailing blanks.
std::string lineAt(const run::Run& run, std::int32_t k);
// A text as lineAt would give it back once stored by putLine.
std::string_view asStoredLine(const run::Run& run, std::string_view text);

// Room for one line, for reading many without a string for each.
using LineText = std::array<char, kUnicodeLineBytes>;
// Line k without its trailing blanks, read into `held`.
std::string_view lineAt(const run::Run& run, std::int32_t k, LineText& held);

// Releases the store the run holds, if any.
void releaseStore(run::Run& run);

}  // namespace talverine::report
