#pragma once
// The services a batch run gives the stages in place of the terminal: a
// screen that is never shown, a keyboard that is never read, progress on
// standard error, and the ending signals turned into an unwinding.

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"
#include "platform/speaker.hpp"

namespace talverine::batch {

// A stage waited for a key, which a batch run has none to give: a fault
// of the program, never the way a stage tells what happened.
struct KeyAwaited {};

// SIGTERM, SIGHUP or SIGINT arrived; thrown where the stages next show
// their progress, so that unwinding removes what the run made.
struct EndingSignal {
    int signal = 0;
};

// Catches the ending signals while it lives and puts back the handlers
// that were there before.
class SignalWatch {
public:
    SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;
    ~SignalWatch();

    // The first signal caught, or 0.
    static int caught();
    // Throws EndingSignal when one was caught.
    static void check();

private:
    std::vector<std::pair<int, struct sigaction>> previous_;
};

class BatchKeyboard final : public platform::Keyboard {
public:
    // Never gives a key: throws KeyAwaited (or EndingSignal).
    std::optional<platform::KeyCode> poll(std::chrono::milliseconds wait) override;
};

// Shows the stage and its percentage on one line of standard error when
// that is a terminal; nothing otherwise.
class BatchDisplay final : public platform::Display {
public:
    BatchDisplay(const platform::Screen& screen, bool showProgress) : screen_(screen), showProgress_(showProgress) {}
    BatchDisplay(const BatchDisplay&) = delete;
    BatchDisplay& operator=(const BatchDisplay&) = delete;
    ~BatchDisplay() override { clear(); }

    void present() override;
    void presentSoon() override;
    bool showsProgress() const override { return showProgress_; }
    // Takes the progress line away.
    void clear();

private:
    const platform::Screen& screen_;
    bool showProgress_;
    std::string shown_;
    std::chrono::steady_clock::time_point lastShown_{};
};

class SilentSpeaker final : public platform::Speaker {
public:
    void beep() override {}
    void tone(int, int) override {}
};

}  // namespace talverine::batch
