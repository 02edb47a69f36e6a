#include "batch/headless.hpp"

#include <unistd.h>

#include <string_view>

#include "batch/delivery.hpp"
#include "platform/cp437.hpp"

namespace talverine::batch {

namespace {

volatile std::sig_atomic_t gCaught = 0;

void onSignal(int signal) {
    if (gCaught == 0) gCaught = signal;
}

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The stage's progress is written at most this often.
constexpr std::chrono::milliseconds kProgressInterval{100};

// Progress that cannot be shown is no reason to stop the run.
void showOnStandardError(std::string_view bytes) { writeStream(STDERR_FILENO, bytes.data(), bytes.size()); }

}  // namespace

SignalWatch::SignalWatch() {
    gCaught = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndingSignals) {
        struct sigaction before {};
        if (sigaction(signal, &action, &before) == 0) previous_.emplace_back(signal, before);
    }
}

SignalWatch::~SignalWatch() {
    for (auto& [signal, before] : previous_) sigaction(signal, &before, nullptr);
    // A signal this watch caught is its run's alone: a later run in the
    // same process starts clean.
    gCaught = 0;
}

int SignalWatch::caught() { return gCaught; }

void SignalWatch::check() {
    if (gCaught != 0) throw EndingSignal{gCaught};
}

std::optional<platform::KeyCode> BatchKeyboard::poll(std::chrono::milliseconds) {
    SignalWatch::check();
    throw KeyAwaited{};
}

void BatchDisplay::present() {
    SignalWatch::check();
    if (!showProgress_) return;
    // The stage label on row 22, its percentage at the start of row 25.
    const std::string label(trimmed(screen_.rowText(22)));
    std::string percent(trimmed(screen_.rowText(25).substr(0, 5)));
    if (percent.find_first_not_of("0123456789") != std::string::npos) percent.clear();
    if (label.empty()) return;
    std::string line = "talverine: " + label + (percent.empty() ? "" : " " + percent + "%");
    line = platform::toUtf8(line);
    if (line == shown_) return;
    std::string bytes = "\r" + line;
    if (line.size() < shown_.size()) bytes += std::string(shown_.size() - line.size(), ' ');
    showOnStandardError(bytes);
    shown_ = std::move(line);
}

void BatchDisplay::presentSoon() {
    SignalWatch::check();
    if (!showProgress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastShown_ < kProgressInterval) return;
    lastShown_ = now;
    present();
}

void BatchDisplay::clear() {
    if (shown_.empty()) return;
    // Blanks over the line, between two carriage returns.
    std::string bytes(shown_.size() + 2, ' ');
    bytes.front() = bytes.back() = '\r';
    showOnStandardError(bytes);
    shown_.clear();
}

}  // namespace talverine::batch
