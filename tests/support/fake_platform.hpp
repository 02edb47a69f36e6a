#pragma once
// Test doubles of every platform service, and a whole platform built of
// them: a scripted keyboard, a fixed clock, a speaker that counts, a display
// that only counts its frames, and a disk whose drive C: is a fresh
// temporary folder.

#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_disk.hpp"
#include "platform/platform.hpp"
#include "support/temp_folder.hpp"

namespace talverine::testing {

using platform::KeyCode;

// Thrown when the program asks for a key and the script has none left: the
// session ends there, and the test reads what the screen shows at that wait.
struct ScriptExhausted {};

class ScriptedKeyboard final : public platform::Keyboard {
public:
    ScriptedKeyboard& press(KeyCode key);
    ScriptedKeyboard& press(std::initializer_list<KeyCode> keys);
    // Each character of the text as an ordinary key.
    ScriptedKeyboard& type(std::string_view text);
    // Polls that find no key, as while the user thinks.
    ScriptedKeyboard& idle(int polls);

    std::optional<KeyCode> poll(std::chrono::milliseconds wait) override;
    std::size_t pending() const { return keys_.size(); }
    std::size_t polls() const { return polls_; }

private:
    static constexpr KeyCode kNoKey = -1;
    std::deque<KeyCode> keys_;
    std::size_t polls_ = 0;
};

class FixedClock final : public platform::Clock {
public:
    explicit FixedClock(platform::DateTime time = {2026, 3, 5, 14, 7, 9}) : time_(time) {}
    platform::DateTime now() const override { return time_; }
    void set(platform::DateTime time) { time_ = time; }

private:
    platform::DateTime time_;
};

class CountingSpeaker final : public platform::Speaker {
public:
    void beep() override { ++beeps; }
    void tone(int hertz, int ticks) override {
        ++tones;
        lastHertz = hertz;
        lastTicks = ticks;
    }
    int beeps = 0;
    int tones = 0;
    int lastHertz = 0;
    int lastTicks = 0;
};

class CountingDisplay final : public platform::Display {
public:
    void present() override { ++presents; }
    void presentSoon() override { ++soonRequests; }
    int presents = 0;
    int soonRequests = 0;
};

// A printer that keeps each printed output; it can be told to refuse.
class CapturingPrinter final : public platform::Printer {
public:
    bool begin() override;
    bool send(std::string_view bytes) override;
    bool end() override;
    std::string problem() const override { return problem_; }

    // The bytes of every output ended, whole or not, in order.
    std::vector<std::string> outputs;
    // How the next outputs fail: at begin, after `acceptBytes` bytes, or
    // at end.
    bool refuseBegin = false;
    std::size_t acceptBytes = static_cast<std::size_t>(-1);
    bool failEnd = false;

private:
    std::string current_;
    bool open_ = false;
    bool failed_ = false;
    std::string problem_;
};

// Screen text as tests read it back: `length` characters from a position,
// and a whole row without its trailing blanks.
std::string textAt(const platform::Screen& screen, int row, int col, std::size_t length);
std::string trimmedRow(const platform::Screen& screen, int row);
// Row 1 left of the clock that runs in its columns 73-80 while a key is
// awaited, without trailing blanks.
std::string messageRow(const platform::Screen& screen, int row = 1);

// Writes a file with the given bytes, creating the folders on the way.
void writeFile(const std::filesystem::path& file, std::string_view bytes);
std::string readFile(const std::filesystem::path& file);
// Everything an open descriptor's file holds, read from its start.
std::string descriptorText(int fd);

// A complete platform of test doubles. Drive C: is the temporary folder and
// also the working folder.
class FakePlatform {
    TempFolder root_;  // first: the disk is built on it

public:
    FakePlatform();
    explicit FakePlatform(platform::DriveMap drives);

    platform::Platform services();
    const std::filesystem::path& driveC() const { return root_.path(); }

    platform::Screen screen;
    ScriptedKeyboard keyboard;
    CountingDisplay display;
    FixedClock clock;
    CountingSpeaker speaker;
    CapturingPrinter printer;
    // Small, so that tests reach the paths where memory runs out.
    platform::Memory memory{kMemoryBudget};
    platform::HostDisk disk;

    static constexpr std::uint64_t kMemoryBudget = 64 * 1024 * 1024;

private:
    static platform::DriveMap driveMapFor(const std::filesystem::path& c);
};

}  // namespace talverine::testing
