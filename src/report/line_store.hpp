#pragma once
// The stores of 120-character lines that the report and the name index are
// kept in while they go out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "run/run.hpp"
#include "store/held_store.hpp"

namespace talverine::report {

inline constexpr std::size_t kLineSize = 120;
// A line of UTF-8 text (run.unicodeText) takes up to three bytes for each
// of its characters, as every character of the PC set does in UTF-8.
inline constexpr std::size_t kUnicodeLineBytes = 3 * kLineSize;

// The bytes of one line of the run's stores: 120 for PC text.
inline std::size_t lineBytes(const run::Run& run) { return run.unicodeText ? kUnicodeLineBytes : kLineSize; }

// What ends a line of a report file: CR LF in PC text, LF in UTF-8.
inline std::string_view lineEnd(const run::Run& run) { return run.unicodeText ? "\n" : "\r\n"; }

// A text as LineStore::line would give it back once stored by put.
std::string_view asStoredLine(const run::Run& run, std::string_view text);

// Room for one line, for reading many without a string for each.
using LineText = std::array<char, kUnicodeLineBytes>;

// Lines 1 to count in a store of the record store, which is released when
// the LineStore goes (or on release()).
class LineStore {
public:
    LineStore() = default;
    // A store of count + 1 blank lines of the run's width. Throws
    // run::RunStop (the end of the program) when it cannot be created.
    LineStore(run::Run& run, std::int32_t count);

    std::int32_t count() const { return count_; }
    // Line k, cut after 120 characters (never inside one), padded with blanks.
    void put(std::int32_t k, std::string_view text);
    // Line k without its trailing blanks.
    std::string line(std::int32_t k) const;
    // Line k without its trailing blanks, read into `held`.
    std::string_view line(std::int32_t k, LineText& held) const;
    // The sort store's handle, for sorting the lines in place.
    std::int16_t handle() const { return held_.handle(); }

    void release() {
        held_.release();
        count_ = 0;
    }

private:
    store::RecordStore* records_ = nullptr;
    store::HeldStore held_;
    std::int32_t count_ = 0;
    bool unicode_ = false;
};

}  // namespace talverine::report
