#include "report/line_store.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "platform/cp437.hpp"
#include "run/run_stop.hpp"

namespace talverine::report {

namespace {

using LineBytes = std::array<std::byte, kUnicodeLineBytes>;

LineBytes blankLine() {
    LineBytes line;
    line.fill(std::byte{' '});
    return line;
}

// The bytes of the first 120 characters of a UTF-8 text, within `room`.
std::size_t unicodeCut(std::string_view text, std::size_t room) {
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = at + 1;
        while (next < text.size() && platform::continuesUtf8(text[next])) ++next;
        if (characters == kLineSize || next > room) break;
        ++characters;
        at = next;
    }
    return at;
}

// Stores the first `length` bytes of text as line k of `size` bytes.
template <std::size_t size>
void storedLine(store::RecordStore& records, std::int16_t handle, std::int32_t k, std::string_view text,
                std::size_t length) {
    std::array<std::byte, size> line;
    std::memcpy(line.data(), text.data(), length);
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(length), line.end(), std::byte{' '});
    records.storePut(handle, k, line);
}

// Line k of `size` bytes read into held, without its trailing blanks.
template <std::size_t size>
std::string_view heldLine(const store::RecordStore& records, std::int16_t handle, std::int32_t k, LineText& held) {
    // A line that cannot be read is a blank one.
    if (records.storeGet(handle, k, std::as_writable_bytes(std::span(held).template first<size>())) !=
        store::store_code::Ok)
        return {};
    // The blanks that pad a line are passed over eight at a time.
    std::size_t length = size;
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
    for (std::uint64_t word; length >= 8; length -= 8) {
        std::memcpy(&word, held.data() + length - 8, sizeof word);
        if (word != kEightBlanks) break;
    }
    while (length > 0 && held[length - 1] == ' ') --length;
    return std::string_view(held.data(), length);
}

// The bytes of text that a line of the store keeps.
std::size_t keptLength(bool unicode, std::string_view text) {
    return unicode ? unicodeCut(text, kUnicodeLineBytes) : std::min(text.size(), kLineSize);
}

}  // namespace

LineStore::LineStore(run::Run& run, std::int32_t count)
    : records_(&run.store), count_(count), unicode_(run.unicodeText) {
    const LineBytes blank = blankLine();
    const std::int16_t answer = run.store.storeCreate(blank, static_cast<std::uint16_t>(lineBytes(run)), count + 1);
    if (answer <= 0) throw run::storeFailed(run::StoreFailure::Operation::Create, answer, run.context.AlertColors);
    held_ = store::HeldStore(run.store, answer);
}

void LineStore::put(std::int32_t k, std::string_view text) {
    if (unicode_) {
        storedLine<kUnicodeLineBytes>(*records_, handle(), k, text, keptLength(unicode_, text));
    } else {
        storedLine<kLineSize>(*records_, handle(), k, text, keptLength(unicode_, text));
    }
}

std::string LineStore::line(std::int32_t k) const {
    LineText held;
    return std::string(line(k, held));
}

std::string_view LineStore::line(std::int32_t k, LineText& held) const {
    if (records_ == nullptr) return {};
    // A size known when compiled lets the scan of the blanks unroll.
    return unicode_ ? heldLine<kUnicodeLineBytes>(*records_, handle(), k, held)
                    : heldLine<kLineSize>(*records_, handle(), k, held);
}

std::string_view asStoredLine(const run::Run& run, std::string_view text) {
    std::size_t length = keptLength(run.unicodeText, text);
    while (length > 0 && text[length - 1] == ' ') --length;
    return text.substr(0, length);
}

}  // namespace talverine::report
