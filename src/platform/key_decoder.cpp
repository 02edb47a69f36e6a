#include "platform/key_decoder.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/cp437.hpp"

namespace talverine::platform {
namespace {

constexpr char kEsc = '\x1b';
// A sequence that runs on longer than this is not a key; it is dropped.
constexpr std::size_t kMaxSequence = 32;

// The scan codes a key gives alone and with each modifier.
struct Scans {
    int plain = 0;
    int shift = 0;
    int ctrl = 0;
    int alt = 0;
};

constexpr Scans kUp{72, 72, 141, 152};
constexpr Scans kDown{80, 80, 145, 160};
constexpr Scans kLeft{75, 75, 115, 155};
constexpr Scans kRight{77, 77, 116, 157};
constexpr Scans kHome{71, 71, 119, 151};
constexpr Scans kEnd{79, 79, 117, 159};
constexpr Scans kPgUp{73, 73, 132, 153};
constexpr Scans kPgDn{81, 81, 118, 161};
constexpr Scans kIns{82, 82, 146, 162};
constexpr Scans kDel{83, 83, 147, 163};

constexpr Scans functionKey(int n) {
    if (n == 11) return {133, 135, 137, 139};
    if (n == 12) return {134, 136, 138, 140};
    return {58 + n, 83 + n, 93 + n, 103 + n};
}

enum class Modifier { None, Shift, Alt, Ctrl };

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta). The PC
// knows one modifier per key, so Ctrl wins over Alt and Alt over Shift.
Modifier xtermModifier(int parameter) {
    const int bits = parameter - 1;
    if (bits <= 0) return Modifier::None;
    if (bits & 4) return Modifier::Ctrl;
    if (bits & (2 | 8)) return Modifier::Alt;
    return Modifier::Shift;
}

Modifier strongest(Modifier a, Modifier b) { return a > b ? a : b; }

KeyCode withModifier(const Scans& scans, Modifier modifier) {
    switch (modifier) {
    case Modifier::Shift: return scanKey(scans.shift);
    case Modifier::Ctrl: return scanKey(scans.ctrl);
    case Modifier::Alt: return scanKey(scans.alt);
    case Modifier::None: break;
    }
    return scanKey(scans.plain);
}

// Alt with a letter or digit: the scan code of that key on the PC keyboard.
std::optional<KeyCode> altKey(char c) {
    static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr int kRowStart[] = {16, 30, 44};
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (int row = 0; row < 3; ++row) {
        const auto at = kRows[row].find(c);
        if (at != std::string_view::npos) return scanKey(kRowStart[row] + static_cast<int>(at));
    }
    if (c >= '1' && c <= '9') return scanKey(120 + (c - '1'));
    if (c == '0') return scanKey(129);
    if (c == '-') return scanKey(130);
    if (c == '=') return scanKey(131);
    return std::nullopt;
}

// The key of a final letter shared by CSI and SS3 forms.
std::optional<Scans> letterKey(char final) {
    switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return functionKey(1);
    case 'Q': return functionKey(2);
    case 'R': return functionKey(3);
    case 'S': return functionKey(4);
    default: return std::nullopt;
    }
}

// The key of a numbered CSI form such as ESC [ 5 ~.
std::optional<Scans> numberedKey(int number, TerminalKind kind) {
    switch (number) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return functionKey(number - 10);
    case 17: case 18: case 19: case 20: case 21: return functionKey(number - 11);
    case 23: return functionKey(11);
    case 24: return functionKey(12);
    default: break;
    }
    // Shifted function keys sent as keys of their own.
    static constexpr std::array<int, 8> kShifted = {25, 26, 28, 29, 31, 32, 33, 34};
    for (std::size_t i = 0; i < kShifted.size(); ++i) {
        if (kShifted[i] != number) continue;
        const int first = kind == TerminalKind::LinuxConsole ? 1 : 3;
        const Scans f = functionKey(first + static_cast<int>(i));
        return Scans{f.shift, f.shift, f.ctrl, f.alt};
    }
    return std::nullopt;
}

// What one step of decoding found: `used` bytes make up one key (or one
// swallowed sequence, when `key` is empty). A `used` of 0 asks for more.
struct Step {
    std::size_t used = 0;
    std::optional<KeyCode> key;
    bool overlong = false;  // the rest of the sequence is to be skipped as it comes
};

constexpr Step kNeedMore{};

std::vector<int> parameters(std::string_view text) {
    std::vector<int> out{0};
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (out.back() < 10000) out.back() = out.back() * 10 + (c - '0');
        } else {
            out.push_back(0);
        }
    }
    return out;
}

std::optional<KeyCode> resolveCsi(char final, std::string_view params, bool alt, TerminalKind kind) {
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return std::nullopt;  // private forms
    const std::vector<int> p = parameters(params);
    Modifier modifier = p.size() >= 2 ? xtermModifier(p[1]) : Modifier::None;
    if (alt) modifier = strongest(modifier, Modifier::Alt);
    if (final == 'Z') return key::ShiftTab;
    if (final >= 'a' && final <= 'd') {  // rxvt: Shift with an arrow
        const Scans arrows[] = {kUp, kDown, kRight, kLeft};
        return withModifier(arrows[final - 'a'], strongest(modifier, Modifier::Shift));
    }
    if (auto scans = letterKey(final)) return withModifier(*scans, modifier);
    // rxvt marks modified keys by the final byte instead of a parameter.
    if (final == '^' || final == '@') modifier = strongest(modifier, Modifier::Ctrl);
    if (final == '$') modifier = strongest(modifier, Modifier::Shift);
    if (final == '~' || final == '^' || final == '@' || final == '$') {
        if (auto scans = numberedKey(p[0], kind)) return withModifier(*scans, modifier);
    }
    return std::nullopt;
}

std::optional<KeyCode> resolveSs3(char final, std::string_view params, bool alt) {
    const std::vector<int> p = parameters(params);
    Modifier modifier = params.empty() ? Modifier::None : xtermModifier(p.back());
    if (alt) modifier = strongest(modifier, Modifier::Alt);
    if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl with an arrow
        const Scans arrows[] = {kUp, kDown, kRight, kLeft};
        return withModifier(arrows[final - 'a'], strongest(modifier, Modifier::Ctrl));
    }
    if (auto scans = letterKey(final)) return withModifier(*scans, modifier);
    // The numeric keypad in its application mode.
    if (final == 'M') return key::Enter;
    if (final == 'X') return '=';
    if (final >= 'j' && final <= 'y') {
        static constexpr std::string_view kKeypad = "*+,-./0123456789";
        return static_cast<unsigned char>(kKeypad[final - 'j']);
    }
    return std::nullopt;
}

// ESC [ ... final, starting at `at` just past the '['.
Step decodeCsi(std::string_view s, std::size_t at, bool alt, bool atEnd, TerminalKind kind) {
    if (at < s.size() && s[at] == '[') {  // Linux console F1-F5: ESC [ [ A..E
        if (at + 1 >= s.size()) return atEnd ? Step{s.size(), {}} : kNeedMore;
        const char final = s[at + 1];
        std::optional<KeyCode> key;
        if (final >= 'A' && final <= 'E')
            key = withModifier(functionKey(final - 'A' + 1), alt ? Modifier::Alt : Modifier::None);
        return {at + 2, key};
    }
    std::size_t i = at;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    const std::size_t paramsEnd = i;
    // rxvt ends Shift forms with '$', which CSI otherwise takes as an
    // intermediate byte.
    const bool rxvtShift = i < s.size() && s[i] == '$' && i > at;
    if (!rxvtShift) {
        while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
    }
    if (i >= s.size()) {
        if (s.size() > kMaxSequence) return {s.size(), {}, !atEnd};
        return atEnd ? Step{s.size(), {}} : kNeedMore;
    }
    const char final = s[i];
    if (!rxvtShift && (final < 0x40 || final > 0x7E)) return {i, {}};  // broken off: drop what came
    return {i + 1, resolveCsi(final, s.substr(at, paramsEnd - at), alt, kind)};
}

// ESC O ... final, starting at `at` just past the 'O'.
Step decodeSs3(std::string_view s, std::size_t at, bool alt, bool atEnd) {
    std::size_t i = at;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i >= s.size()) {
        if (atEnd && i == at && !alt) return {s.size(), altKey('o')};  // ESC O alone is Alt+O
        if (s.size() > kMaxSequence) return {s.size(), {}, !atEnd};
        return atEnd ? Step{s.size(), {}} : kNeedMore;
    }
    const char final = s[i];
    if (final < 0x40 || final > 0x7E) return {i, {}};
    return {i + 1, resolveSs3(final, s.substr(at, i - at), alt)};
}

// One UTF-8 character at `at`, as the PC byte it stands for.
Step decodeCharacter(std::string_view s, std::size_t at, bool atEnd) {
    const Utf8Step step = decodeUtf8(s.substr(at));
    switch (step.kind) {
    case Utf8Step::Kind::Incomplete: return atEnd ? Step{s.size(), {}} : kNeedMore;
    case Utf8Step::Kind::Invalid: return {at + 1, {}};
    case Utf8Step::Kind::Character: break;
    }
    std::optional<KeyCode> key;
    // Only the PC's own letters and signs: a typed symbol that the PC draws
    // for a control code must not act as that control key.
    if (const auto byte = unicodeToCp437(step.ch); byte && *byte >= 0x80) key = *byte;
    return {at + step.length, key};
}

Step decodeOne(std::string_view s, bool atEnd, TerminalKind kind) {
    const auto first = static_cast<unsigned char>(s[0]);
    if (first != kEsc) {
        if (first == 127) return {1, key::Backspace};
        if (first == 0) return {1, scanKey(3)};  // Ctrl+@
        if (first < 0x80) return {1, first};
        return decodeCharacter(s, 0, atEnd);
    }
    if (s.size() == 1) return atEnd ? Step{1, key::Esc} : kNeedMore;
    const char second = s[1];
    if (second == '[') return decodeCsi(s, 2, false, atEnd, kind);
    if (second == 'O') return decodeSs3(s, 2, false, atEnd);
    if (second == kEsc) {
        // rxvt sends Alt with a key as ESC before the key's own sequence;
        // otherwise this is Esc pressed twice.
        if (s.size() == 2) return atEnd ? Step{1, key::Esc} : kNeedMore;
        if (s[2] == '[') return decodeCsi(s, 3, true, atEnd, kind);
        if (s[2] == 'O') return decodeSs3(s, 3, true, atEnd);
        return {1, key::Esc};
    }
    if (static_cast<unsigned char>(second) >= 0x80) {  // Alt with a non-ASCII character
        const Step character = decodeCharacter(s, 1, atEnd);
        return character.used == 0 ? kNeedMore : Step{character.used, {}};
    }
    return {2, altKey(second)};
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
    held_.append(bytes);
    decode(false);
}

std::optional<KeyCode> KeyDecoder::next() {
    if (keys_.empty()) return std::nullopt;
    const KeyCode key = keys_.front();
    keys_.pop_front();
    return key;
}

void KeyDecoder::timedOut() { decode(true); }

void KeyDecoder::decode(bool atEnd) {
    std::size_t start = 0;
    while (skipping_ && start < held_.size()) {
        const auto c = static_cast<unsigned char>(held_[start]);
        if (c < 0x20 || c > 0x7E) {
            skipping_ = false;
        } else {
            ++start;
            skipping_ = c < 0x40;
        }
    }
    while (start < held_.size()) {
        const Step step = decodeOne(std::string_view(held_).substr(start), atEnd, kind_);
        if (step.used == 0) break;
        if (step.key) keys_.push_back(*step.key);
        skipping_ = step.overlong;
        start += step.used;
    }
    held_.erase(0, start);
}

}  // namespace talverine::platform
