#pragma once
// The terminal (platform/terminal.hpp) through ncurses: the
// virtual screen drawn with ncurses' diffing, the terminal's key sequences
// read as PC key codes.

#include <array>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/key_decoder.hpp"
#include "platform/screen.hpp"
#include "platform/terminal.hpp"

namespace talverine::platform {

class CursesTerminal final : public Terminal {
public:
    // Fails with std::runtime_error when standard input or output is not a
    // terminal, or the terminal cannot be set up.
    explicit CursesTerminal(const Screen& screen);
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    bool endingSignalArrived() const override;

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
