#pragma once
// A user who reads the screen at every key wait of a whole run: first the
// keys that set the run up, then whatever the screen asks for, noting what
// it saw. A failure anywhere in a run may bring up a message at any wait,
// so the keys of the rest of a session cannot be scripted in advance.

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keyboard.hpp"
#include "platform/screen.hpp"
#include "support/fake_platform.hpp"
#include "ui/furniture.hpp"

namespace talverine::testing {

// The session met a screen the user does not know, or went on for far
// longer than a run takes.
struct LostUser : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ReadingUser final : public platform::Keyboard {
public:
    ReadingUser(const platform::Screen& screen, std::vector<platform::KeyCode> setup)
        : screen_(screen), setup_(std::move(setup)) {}

    // What the user saw after the set-up, one entry per wait: "Main Menu",
    // "Run Again Options", and the whole screen of every message and report
    // page.
    std::vector<std::string> transcript;
    int messages = 0;

    std::optional<platform::KeyCode> poll(std::chrono::milliseconds) override {
        if (next_ < setup_.size()) return setup_[next_++];
        if (++waits_ > kMostWaits) throw LostUser("the session does not end:\n" + wholeScreen());
        return answer();
    }

private:
    static constexpr int kRuns = 2;
    static constexpr int kMostWaits = 100;

    platform::KeyCode answer() {
        // An answer, not a problem: the run found nothing to report.
        if (trimmedRow(screen_, 18).find("No events found.") != std::string::npos) {
            transcript.push_back("No events found");
            return ' ';
        }
        if (shown("Hit any key to continue")) {
            ++messages;
            transcript.push_back("message\n" + wholeScreen());
            return ' ';
        }
        // The question is not noted: whether it comes depends on what an
        // earlier session left, not on this one.
        if (trimmedRow(screen_, 18).find("Overwrite it? (Y/N)") != std::string::npos) return 'Y';
        if (trimmedRow(screen_, 25) == ui::KeyHint) {
            transcript.push_back("page\n" + wholeScreen());
            return platform::key::Esc;
        }
        const std::string row = trimmedRow(screen_, 8);
        const std::string menu = row.size() > 19 ? row.substr(19) : std::string();
        // Two runs, so that whatever a failed run leaves in the program is
        // met by the next one; each sends its output twice.
        if (menu == "Main Menu") {
            transcript.push_back("Main Menu");
            runAgain_ = 0;
            return executed_++ < kRuns ? 'E' : '0';
        }
        if (menu == "Run Again Options") {
            transcript.push_back("Run Again Options");
            return runAgain_++ == 0 ? 'C' : 'D';
        }
        throw LostUser("a key is asked for on an unknown screen:\n" + wholeScreen());
    }

    bool shown(std::string_view text) const {
        for (int row = 1; row <= platform::kScreenRows; ++row)
            if (screen_.rowText(row).find(text) != std::string::npos) return true;
        return false;
    }

    // The rows that hold anything, without trailing blanks and the clock.
    std::string wholeScreen() const {
        std::string text = messageRow(screen_, 1);
        for (int row = 2; row <= platform::kScreenRows; ++row) {
            const std::string shown = trimmedRow(screen_, row);
            if (!shown.empty()) (text += '\n') += shown;
        }
        return text;
    }

    const platform::Screen& screen_;
    std::vector<platform::KeyCode> setup_;
    std::size_t next_ = 0;
    int waits_ = 0;
    int executed_ = 0;
    int runAgain_ = 0;
};

}  // namespace talverine::testing
