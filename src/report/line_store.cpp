#include "report/line_store.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "platform/cp437.hpp"
#include "ui/furniture.hpp"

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

}  // namespace

std::size_t lineBytes(const run::Run& run) { return run.unicodeText ? kUnicodeLineBytes : kLineSize; }

std::string_view lineEnd(const run::Run& run) { return run.unicodeText ? "\n" : "\r\n"; }

void createLineStore(run::Run& run, std::int32_t count) {
    const LineBytes blank = blankLine();
    run.request.elementSize = static_cast<std::uint16_t>(lineBytes(run));
    run.request.storageKind = 1;
    run.request.count = count + 1;
    const std::int16_t answer = run.store.storeCreate(blank, run.request);
    if (answer > 0) {
        run.handle = answer;
        return;
    }
    ui::endAfterStoreFailure(run.platform, run.context, run.context.AlertColors, answer);
}

void putLine(run::Run& run, std::int32_t k, std::string_view text) {
    LineBytes line;
    const std::size_t size = lineBytes(run);
    const std::size_t length = run.unicodeText ? unicodeCut(text, size) : std::min(text.size(), size);
    std::memcpy(line.data(), text.data(), length);
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(length), line.begin() + static_cast<std::ptrdiff_t>(size),
              std::byte{' '});
    run.store.storePut(run.handle, k, std::span(line).first(size));
}

std::string lineAt(const run::Run& run, std::int32_t k) {
    LineText held;
    return std::string(lineAt(run, k, held));
}

std::string_view lineAt(const run::Run& run, std::int32_t k, LineText& held) {
    // A line that cannot be read is a blank one.
    std::size_t length = lineBytes(run);
    if (run.store.storeGet(run.handle, k, std::as_writable_bytes(std::span(held).first(length))) !=
        store::store_code::Ok)
        return {};
    // The blanks that pad a line are passed over eight at a time.
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
    for (std::uint64_t word; length >= 8; length -= 8) {
        std::memcpy(&word, held.data() + length - 8, sizeof word);
        if (word != kEightBlanks) break;
    }
    while (length > 0 && held[length - 1] == ' ') --length;
    return std::string_view(held.data(), length);
}

void releaseStore(run::Run& run) {
    if (run.handle != 0) run.store.storeRelease(run.handle);
    run.handle = 0;
}

}  // namespace talverine::report
