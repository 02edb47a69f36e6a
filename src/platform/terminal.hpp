#pragma once
// The real keyboard, display and speaker of the menus: the program's
// virtual screen shown in a Unix terminal, and the terminal's key
// sequences read as PC key codes. ncurses draws it (host/curses_terminal.hpp).

#include "platform/display.hpp"
#include "platform/keyboard.hpp"
#include "platform/speaker.hpp"

namespace talverine::platform {

// Thrown out of the terminal's waits when SIGTERM, SIGHUP, SIGINT or SIGQUIT
// arrived, or the terminal went away, so that the program unwinds and
// cleans up. The catcher ends the process by that signal once the terminal
// is restored (host/end_by_signal.hpp).
struct TerminalSignal {
    int signal = 0;
};

// Made, the terminal is taken over; destroyed, it is given back exactly as
// it was.
class Terminal : public Keyboard, public Display, public Speaker {
public:
    ~Terminal() override = default;

    // True once an ending signal has arrived, for the waits that are not
    // the terminal's own (a printer that takes no more): they give up, and
    // the next look at the terminal throws TerminalSignal.
    virtual bool endingSignalArrived() const = 0;
};

}  // namespace talverine::platform
