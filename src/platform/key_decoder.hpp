#pragma once
// Turns the bytes a terminal sends for keys into the PC's key codes. It is
// fed whatever arrives, in pieces of any size; a sequence split over several
// reads is put back together. Unknown escape sequences are swallowed whole.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.hpp"

namespace talverine::platform {

// The Linux console numbers its shifted function keys unlike the terminal
// emulators (25~ is Shift+F1 there, Shift+F3 in rxvt).
enum class TerminalKind { Emulator, LinuxConsole };

class KeyDecoder {
public:
    explicit KeyDecoder(TerminalKind kind = TerminalKind::Emulator) : kind_(kind) {}

    void feed(std::string_view bytes);
    // The next key decoded so far, oldest first.
    std::optional<KeyCode> next();
    // Bytes are held that may begin a longer sequence (a lone ESC above all).
    // The caller waits a short while for more and calls timedOut() if none
    // came.
    bool pending() const { return !held_.empty(); }
    // How many bytes are held: never more than one sequence can be long.
    std::size_t heldBytes() const { return held_.size(); }
    // Nothing more came: a lone ESC is the Esc key; any other incomplete
    // sequence is dropped.
    void timedOut();

private:
    void decode(bool atEnd);

    TerminalKind kind_;
    std::string held_;
    bool skipping_ = false;  // inside a sequence too long to be a key
    std::deque<KeyCode> keys_;
};

}  // namespace talverine::platform
