// Any byte stream from the terminal, fed in pieces of any size with pauses
// between them: the decoder never holds more than one sequence's worth of
// bytes and gives only PC key codes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.hpp"

namespace {

using talverine::platform::KeyCode;
using talverine::platform::KeyDecoder;
using talverine::platform::TerminalKind;

// The longest escape sequence the decoder waits for, plus the few bytes of
// one UTF-8 character after it.
constexpr std::size_t kMostHeld = 40;

void drain(KeyDecoder& decoder) {
    while (const auto key = decoder.next()) {
        const KeyCode code = *key;
        const bool character = code >= 1 && code <= 255;
        const bool scan = code % 256 == 0 && code / 256 >= 1 && code / 256 <= 255;
        if (!character && !scan) std::abort();
    }
}

}  // namespace

// The first byte picks the terminal; then each control byte is followed by
// a piece of (control & 0x1f) bytes, and a control byte with its top bit
// set ends the piece with a pause.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    KeyDecoder decoder(data[0] & 1 ? TerminalKind::LinuxConsole : TerminalKind::Emulator);
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    while (!rest.empty()) {
        const auto control = static_cast<std::uint8_t>(rest[0]);
        rest.remove_prefix(1);
        const std::size_t length = std::min<std::size_t>(control & 0x1f, rest.size());
        decoder.feed(rest.substr(0, length));
        rest.remove_prefix(length);
        if (decoder.heldBytes() > kMostHeld) std::abort();
        if (control & 0x80) {
            decoder.timedOut();
            if (decoder.pending()) std::abort();
        }
        if (control & 0x40) drain(decoder);
    }
    decoder.timedOut();
    if (decoder.pending()) std::abort();
    drain(decoder);
    return 0;
}
