/*
 * Feeds terminal bytes to a KeyDecoder and compares the keys that come out with PC key codes.
 * Bytes go in through feed(), finished keys come out through next(), and timedOut() tells the
 * decoder that the terminal has gone quiet, which settles an Esc that might have begun a longer
 * sequence. The tables cover the sequences of several terminals, UTF-8 text and broken input.
 * Several tests feed the same bytes whole and in pieces, since a read may end anywhere and the
 * keys must not depend on where.
 */
#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talverine::platform {
namespace {

// Takes keys until next() has none ready; bytes of an unfinished sequence stay in the decoder for
// a later feed.
std::vector<KeyCode> drain(KeyDecoder& decoder) {
    std::vector<KeyCode> keys;
    while (auto key = decoder.next()) keys.push_back(*key);
    return keys;
}

// Everything the bytes give once the terminal has gone quiet.
std::vector<KeyCode> decodeAll(std::string_view bytes, TerminalKind kind = TerminalKind::Emulator) {
    // The timeout comes after all bytes are fed and before the keys are taken, so a trailing Esc
    // counts as a key and an unfinished sequence is given up.
    KeyDecoder decoder(kind);
    decoder.feed(bytes);
    decoder.timedOut();
    return drain(decoder);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct Sequence {
    const char* name;
    std::string bytes;
    KeyCode code;
};

class Sequences : public ::testing::TestWithParam<Sequence> {};

// Comparing whole vectors also catches extra keys, such as the tail of a sequence coming out as
// typed letters.
TEST_P(Sequences, GiveThePcKeyCode) {
    const Sequence& s = GetParam();
    EXPECT_EQ(decodeAll(s.bytes), std::vector<KeyCode>{s.code});
}

// Kept apart from what follows it because a hex escape takes in all hex digits after it: "\x1bA"
// in one literal would not be Esc and then A.
const std::string E = "\x1b";

// Characters are their own code; other keys are a scan code times 256, so Up is 72 * 256 = 18432.
// In the xterm forms the number after the semicolon is 1 plus 1 for Shift, 2 for Alt and 4 for
// Ctrl: "[1;6Q" is 1 + 1 + 4, Ctrl and Shift with F2, and gives the Ctrl code 95. F1 to F10 run on
// from 84 with Shift, 94 with Ctrl and 104 with Alt, so Shift+F10 is 84 + 9 = 93. Shift with an
// arrow has no code of its own and gives the plain arrow.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Sequences,
    ::testing::Values(
        Sequence{"Enter", "\r", 13}, Sequence{"Backspace127", "\x7f", 8}, Sequence{"Backspace8", "\b", 8},
        Sequence{"Tab", "\t", 9}, Sequence{"CtrlQ", "\x11", 17}, Sequence{"CtrlY", "\x19", 25},
        Sequence{"Letter", "q", 'q'}, Sequence{"LoneEsc", E, 27},
        // xterm, tmux and screen
        Sequence{"CsiUp", E + "[A", 72 * 256}, Sequence{"CsiDown", E + "[B", 80 * 256},
        Sequence{"CsiRight", E + "[C", 77 * 256}, Sequence{"CsiLeft", E + "[D", 75 * 256},
        Sequence{"CsiHome", E + "[H", 71 * 256}, Sequence{"CsiEnd", E + "[F", 79 * 256},
        Sequence{"Ss3Up", E + "OA", 72 * 256}, Sequence{"Ss3Home", E + "OH", 71 * 256},
        Sequence{"Ss3End", E + "OF", 79 * 256}, Sequence{"Ss3F1", E + "OP", 59 * 256},
        Sequence{"Ss3F4", E + "OS", 62 * 256}, Sequence{"Home1", E + "[1~", 71 * 256},
        Sequence{"Home7", E + "[7~", 71 * 256}, Sequence{"End4", E + "[4~", 79 * 256},
        Sequence{"End8", E + "[8~", 79 * 256}, Sequence{"Ins", E + "[2~", 82 * 256},
        Sequence{"Del", E + "[3~", 83 * 256}, Sequence{"PgUp", E + "[5~", 73 * 256},
        Sequence{"PgDn", E + "[6~", 81 * 256}, Sequence{"F1Tilde", E + "[11~", 59 * 256},
        Sequence{"F5", E + "[15~", 63 * 256}, Sequence{"F6", E + "[17~", 64 * 256},
        Sequence{"F10", E + "[21~", 68 * 256}, Sequence{"F11", E + "[23~", 133 * 256},
        Sequence{"F12", E + "[24~", 134 * 256}, Sequence{"ShiftTab", E + "[Z", 15 * 256},
        Sequence{"CtrlLeft", E + "[1;5D", 115 * 256}, Sequence{"CtrlRight", E + "[1;5C", 116 * 256},
        Sequence{"CtrlHome", E + "[1;5H", 119 * 256}, Sequence{"CtrlEnd", E + "[1;5F", 117 * 256},
        Sequence{"CtrlPgUp", E + "[5;5~", 132 * 256}, Sequence{"CtrlPgDn", E + "[6;5~", 118 * 256},
        Sequence{"ShiftF1", E + "[1;2P", 84 * 256}, Sequence{"ShiftF10", E + "[21;2~", 93 * 256},
        Sequence{"CtrlF1", E + "[1;5P", 94 * 256}, Sequence{"CtrlF10", E + "[21;5~", 103 * 256},
        Sequence{"AltF1", E + "[1;3P", 104 * 256}, Sequence{"AltF10", E + "[21;3~", 113 * 256},
        Sequence{"CtrlShiftF2TakesCtrl", E + "[1;6Q", 95 * 256},
        Sequence{"ShiftUpIsUp", E + "[1;2A", 72 * 256},
        // rxvt
        Sequence{"RxvtCtrlLeft", E + "Od", 115 * 256}, Sequence{"RxvtCtrlRight", E + "Oc", 116 * 256},
        Sequence{"RxvtShiftLeft", E + "[d", 75 * 256}, Sequence{"RxvtCtrlHome", E + "[7^", 119 * 256},
        Sequence{"RxvtCtrlEnd", E + "[8^", 117 * 256}, Sequence{"RxvtCtrlPgUp", E + "[5^", 132 * 256},
        Sequence{"RxvtCtrlPgDn", E + "[6^", 118 * 256}, Sequence{"RxvtCtrlF1", E + "[11^", 94 * 256},
        Sequence{"RxvtShiftF3", E + "[25~", 86 * 256}, Sequence{"RxvtShiftF10", E + "[34~", 93 * 256},
        Sequence{"RxvtShiftF5Dollar", E + "[15$", 88 * 256}, Sequence{"RxvtAltF1", E + E + "[11~", 104 * 256},
        // Linux console
        Sequence{"LinuxF1", E + "[[A", 59 * 256}, Sequence{"LinuxF5", E + "[[E", 63 * 256},
        // Alt with letters and digits, either case
        Sequence{"AltQ", E + "q", 16 * 256}, Sequence{"AltP", E + "p", 25 * 256},
        Sequence{"AltA", E + "A", 30 * 256}, Sequence{"AltL", E + "l", 38 * 256},
        Sequence{"AltZ", E + "z", 44 * 256}, Sequence{"AltM", E + "M", 50 * 256},
        Sequence{"AltO", E + "O", 24 * 256}, Sequence{"Alt1", E + "1", 120 * 256},
        Sequence{"Alt9", E + "9", 128 * 256}, Sequence{"Alt0", E + "0", 129 * 256},
        // Typed characters of the PC set
        Sequence{"EAcute", "\xc3\xa9", 130}, Sequence{"Pound", "\xc2\xa3", 156},
        Sequence{"Sharp", "\xc3\x9f", 225}),
    [](const auto& info) { return std::string(info.param.name); });

// The same bytes mean different keys by terminal: "[25~" is Shift+F3 (86) in the rxvt rows of the
// table, but Shift+F1 (84) here. "[34~" likewise moves from Shift+F10 (93) to Shift+F8 (91).
TEST(KeyDecoder, LinuxConsoleNumbersShiftedFunctionKeysFromF1) {
    EXPECT_EQ(decodeAll("\x1b[25~", TerminalKind::LinuxConsole), std::vector<KeyCode>{84 * 256});
    EXPECT_EQ(decodeAll("\x1b[34~", TerminalKind::LinuxConsole), std::vector<KeyCode>{91 * 256});
}

TEST(KeyDecoder, EscWaitsForTheTimeoutBeforeItCounts) {
    KeyDecoder decoder;
    decoder.feed("\x1b");
    // A single Esc may be the key or the start of a sequence, so the decoder reports that it is
    // waiting and gives no key yet.
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.next(), std::nullopt);
    decoder.timedOut();
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(drain(decoder), std::vector<KeyCode>{27});

    // Esc pressed twice, and Esc before a letter typed after the pause.
    EXPECT_EQ(decodeAll("\x1b\x1b"), (std::vector<KeyCode>{27, 27}));
    // The timeout between the two feeds separates them; without it Esc and x would be taken
    // together as Alt+X.
    decoder.feed("\x1b");
    decoder.timedOut();
    decoder.feed("x");
    EXPECT_EQ(drain(decoder), (std::vector<KeyCode>{27, 'x'}));
}

TEST(KeyDecoder, SequencesSplitOverReadsComeTogether) {
    // Six keys: a, Ctrl+F10, rxvt's Ctrl+Left, a two-byte letter, the Linux console's F2 and z. It
    // ends in a plain letter so that nothing is left waiting and no timeout is needed.
    const std::string bytes = "a\x1b[21;5~\x1bOd\xc3\xa9\x1b[[Bz";
    const std::vector<KeyCode> expected{'a', 103 * 256, 115 * 256, 130, 60 * 256, 'z'};
    // The cut runs from 1 to one before the end, so neither part is empty and each inner boundary
    // is tried once.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        KeyDecoder decoder;
        decoder.feed(bytes.substr(0, cut));
        // Draining between the parts catches a key given too early. Cut at 2, the first part is
        // "a" and Esc, and must give just 'a'.
        std::vector<KeyCode> keys = drain(decoder);
        decoder.feed(bytes.substr(cut));
        for (KeyCode key : drain(decoder)) keys.push_back(key);
        EXPECT_EQ(keys, expected) << "cut at " << cut;
        EXPECT_FALSE(decoder.pending());
    }
    // One byte at a time.
    KeyDecoder decoder;
    std::vector<KeyCode> keys;
    for (const char c : bytes) {
        decoder.feed(std::string_view(&c, 1));
        for (KeyCode key : drain(decoder)) keys.push_back(key);
    }
    EXPECT_EQ(keys, expected);
}

// The literals are split where the next letter is a hex digit, or the escape would swallow it. A
// character without a PC code is dropped as a whole, so none of its bytes appear as keys.
TEST(KeyDecoder, Utf8OutsideTheSetOrBrokenIsDropped) {
    struct Case {
        std::string bytes;
        std::vector<KeyCode> keys;
    } cases[] = {
        {"a\xe2\x82\xac" "b", {'a', 'b'}},      // euro sign
        {"\xf0\x9f\x98\x80" "c", {'c'}},        // emoji
        {"\xe2\x98\xba" "d", {'d'}},            // the smiling face of byte 1 is no Ctrl+A
        {"\xff\xc3" "e", {'e'}},                // invalid, and a lead byte cut short
        {"\xc3\xa9\xc3", {130}},                // a character cut short at the end
    };
    for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.bytes;
}

// Broken or forbidden UTF-8 gives no key at all: never a control key, a
// separator or a NUL that the bytes do not spell, and never a swallowed
// key that follows them. The same holds when the bytes come one at a time.
TEST(KeyDecoder, MalformedUtf8GivesNoKeyOfItsOwn) {
    // An overlong form spells a character in more bytes than it needs: C0 AF would come out as 2F,
    // a slash, if its bits were simply joined. Where a character is cut short, the byte that
    // interrupts it still counts, so C3 followed by Esc [ A gives Up. An Esc before a broken or
    // accented character goes with it and leaves no 27 behind.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<KeyCode> keys;
    } cases[] = {
        {"LoneContinuationBytes", "\x80\xbf" "a", {'a'}},
        {"OverlongSlash", "\xc0\xaf" "b", {'b'}},
        {"OverlongNul", "\xc0\x80" "c", {'c'}},
        {"OverlongInThreeBytes", "\xe0\x80\xaf" "d", {'d'}},
        {"Surrogate", "\xed\xa0\x80" "e", {'e'}},
        {"BeyondUnicode", "\xf4\x90\x80\x80" "f", {'f'}},
        {"FiveAndSixByteForms", "\xf8\x88\x80\x80\x80\xfc\x84\x80\x80\x80\x80" "g", {'g'}},
        {"FeAndFf", "\xfe\xff" "h", {'h'}},
        {"CutShortByAscii", "\xe2\x82" "i", {'i'}},
        {"CutShortByAKeySequence", "\xc3\x1b[A", {72 * 256}},
        {"CutShortByACharacter", "\xe2\xc3\xa9", {130}},
        {"EightBitCsiAsCharacter", "\xc2\x9b" "[2J", {'[', '2', 'J'}},
        {"EightBitCsiAsByte", "\x9b" "A", {'A'}},
        {"EscBeforeABrokenCharacter", "\x1b\xff" "j", {'j'}},
        {"AltWithAPcLetter", "\x1b\xc3\xa9" "k", {'k'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.name;
        // The second pass drains after each byte, so a decision taken too early shows even where
        // the whole string decodes correctly.
        KeyDecoder decoder;
        std::vector<KeyCode> keys;
        for (const char byte : c.bytes) {
            decoder.feed(std::string_view(&byte, 1));
            for (KeyCode key : drain(decoder)) keys.push_back(key);
        }
        // The case that ends with a character unfinished or an Esc waiting is settled here, as
        // decodeAll() does for the first pass.
        decoder.timedOut();
        for (KeyCode key : drain(decoder)) keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << c.name << ", a byte at a time";
    }
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    // The letter after each sequence shows where the decoder thinks it ended: it must be neither
    // swallowed nor preceded by leftovers. With "[12;" there is no final byte, and the timeout
    // discards the part without turning it into typed characters or an Esc.
    struct Case {
        std::string bytes;
        std::vector<KeyCode> keys;
    } cases[] = {
        {"\x1b[99~x", {'x'}},
        {"\x1b[?1;2cx", {'x'}},               // a device attributes report
        {"\x1b[200~y", {'y'}},                 // bracketed paste marker
        {"\x1b[1;5Xz", {'z'}},
        {"\x1bOzq", {'q'}},
        {"\x1b[[Zq", {'q'}},
        {"\x1b[12;", {}},                      // cut off, then the terminal went quiet
        {"\x1b" "[" + std::string(100, '1') + "~w", {'w'}},
        {"\x1b!k", {'k'}},                     // Alt with a key the PC has no code for
    };
    for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.bytes;
}

TEST(KeyDecoder, AnEndlessSequenceDoesNotGrowWithoutBound) {
    KeyDecoder decoder;
    decoder.feed("\x1b[");
    // These are 2000 bytes of parameters with no final byte to end them.
    for (int i = 0; i < 1000; ++i) decoder.feed("1;");
    // The decoder no longer holds the sequence as pending, yet it remembers being inside one: the
    // A below still ends it and gives no Up key, and x is the first key to come through.
    EXPECT_FALSE(decoder.pending());
    decoder.feed("Ax");
    EXPECT_EQ(drain(decoder), std::vector<KeyCode>{'x'});
}

}  // namespace
}  // namespace talverine::platform
