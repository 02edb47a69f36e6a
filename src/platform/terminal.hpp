#pragma once
// The real keyboard, display and speaker: the program's virtual screen shown
// in a Unix terminal through ncurses, and the terminal's key sequences read
// as PC key codes. Building a Terminal takes over the terminal; destroying it
// gives the terminal back exactly as it was.

#include <array>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/display.hpp"
#include "platform/key_decoder.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"
#include "platform/speaker.hpp"

namespace talverine::platform {

// Thrown out of the terminal's waits when SIGTERM, SIGHUP, SIGINT or SIGQUIT
// arrived, or the terminal went away, so that the program unwinds and
// cleans up. The catcher ends the process by that signal once the terminal
// is restored (see endBySignal).
struct TerminalSignal {
    int signal = 0;
};

// Ends the process as the signal would have ended it.
[[noreturn]] void endBySignal(int signal);

class Terminal final : public Keyboard, public Display, public Speaker {
public:
    // Fails with std::runtime_error when standard input or output is not a
    // terminal, or the terminal cannot be set up.
    explicit Terminal(const Screen& screen);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // True once an ending signal has arrived, for the waits that are not
    // the terminal's own (a printer that takes no more): they give up, and
    // the next look at the terminal throws TerminalSignal.
    static bool endingSignalArrived();

    std::optional<KeyCode> poll(std::chrono::milliseconds wait) override;
    void present() override;
    void presentSoon() override;
    void beep() override;
    void tone(int hertz, int ticks) override;

private:
    struct Curses;  // the ncurses session and the saved terminal modes

    void checkSignals();
    void readInput();
    void draw();
    void drawTooSmall(int rows, int cols);

    const Screen& screen_;
    std::unique_ptr<Curses> curses_;
    KeyDecoder decoder_;
    std::chrono::steady_clock::time_point heldSince_{};
    std::chrono::steady_clock::time_point lastPresent_{};
    std::optional<std::uint64_t> shownGeneration_;  // empty: redraw everything
    std::array<Cell, kScreenRows * kScreenCols> shown_{};
    bool tooSmall_ = false;
};

}  // namespace talverine::platform
