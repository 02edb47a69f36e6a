/*
 * Stands in for the platform in tests: keys are queued ahead and polled one by one, and printed
 * bytes gather in one open output until it is ended. The free functions read rows, files and
 * descriptors back as text to compare. A FakePlatform builds its disk on its own temporary folder
 * and hands its doubles out together.
 */
#include "support/fake_platform.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talverine::testing {

ScriptedKeyboard& ScriptedKeyboard::press(KeyCode key) {
    keys_.push_back(key);
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::press(std::initializer_list<KeyCode> keys) {
    keys_.insert(keys_.end(), keys);
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::type(std::string_view text) {
    // Without the cast a byte above 127 could turn negative where char is signed, and 0xFF would
    // equal kNoKey.
    for (char c : text) keys_.push_back(static_cast<unsigned char>(c));
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::idle(int polls) {
    keys_.insert(keys_.end(), static_cast<std::size_t>(polls), kNoKey);
    return *this;
}

// Ignores the wait and answers at once. The poll that finds the script empty is counted before it
// throws.
std::optional<KeyCode> ScriptedKeyboard::poll(std::chrono::milliseconds) {
    ++polls_;
    if (keys_.empty()) throw ScriptExhausted{};
    const KeyCode key = keys_.front();
    keys_.pop_front();
    if (key == kNoKey) return std::nullopt;
    return key;
}

bool CapturingPrinter::begin() {
    current_.clear();
    failed_ = refuseBegin;
    open_ = !refuseBegin;
    problem_ = refuseBegin ? "the printer is not ready" : "";
    return open_;
}

bool CapturingPrinter::send(std::string_view bytes) {
    if (!open_ || failed_) return false;
    // With acceptBytes 10 and 8 bytes held, a send of 5 keeps 2 and fails. The comparison keeps
    // the unsigned subtraction from wrapping.
    const std::size_t room = acceptBytes > current_.size() ? acceptBytes - current_.size() : 0;
    current_ += bytes.substr(0, room);
    if (bytes.size() > room) {
        failed_ = true;
        problem_ = "the printer takes no more";
    }
    return !failed_;
}

bool CapturingPrinter::end() {
    // An output cut short by a failed send is still kept; one refused at begin is not.
    if (open_) outputs.push_back(current_);
    open_ = false;
    if (failEnd && !failed_) {
        failed_ = true;
        problem_ = "the print command ended with status 1";
    }
    return !failed_;
}

std::string textAt(const platform::Screen& screen, int row, int col, std::size_t length) {
    return screen.rowText(row).substr(static_cast<std::size_t>(col - 1), length);
}

std::string trimmedRow(const platform::Screen& screen, int row) {
    std::string text = screen.rowText(row);
    // On a blank row npos + 1 wraps to 0, so everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string messageRow(const platform::Screen& screen, int row) {
    std::string text = screen.rowText(row).substr(0, 72);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Moves the descriptor's own offset and leaves it where reading stopped, at the end or at an
// error.
std::string descriptorText(int fd) {
    std::string text;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

platform::DriveMap FakePlatform::driveMapFor(const std::filesystem::path& c) {
    platform::DriveMap drives;
    drives.map('C', c);
    return drives;
}

FakePlatform::FakePlatform() : disk(driveMapFor(root_.path()), root_.path(), root_.path()) {}

// Only the drive map changes: the other two paths, and driveC(), stay with the temporary folder.
FakePlatform::FakePlatform(platform::DriveMap drives) : disk(std::move(drives), root_.path(), root_.path()) {}

platform::Platform FakePlatform::services() {
    return platform::Platform{screen, keyboard, display, clock, disk, speaker, printer, memory};
}

}  // namespace talverine::testing
