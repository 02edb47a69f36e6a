#pragma once
// The PC character set (code page 437) and its Unicode counterparts. The
// program keeps every text as bytes of this set; the terminal shows them as
// Unicode, typed characters and host file names come in as UTF-8.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace talverine::platform {

// The character the PC shows for a byte. Byte 0 shows as a blank, bytes 1 to
// 31 and 127 as the PC's symbols (1 is U+263A, 127 U+2302).
char32_t cp437ToUnicode(std::uint8_t byte);

// The byte of the PC character set for a Unicode character, or nothing when
// the set has no such character. ASCII (control characters included) maps to
// itself; the PC's symbols for 1-31 and 127 map back to those bytes.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

namespace detail {

constexpr std::array<std::uint8_t, 256> pcUpperCase() {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i);
    for (std::size_t c = 'a'; c <= 'z'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
    constexpr std::pair<std::uint8_t, std::uint8_t> kAccented[] = {
        {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
        {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
    };
    for (const auto& [lower, upper] : kAccented) table[lower] = upper;
    return table;
}

// Looked up for every letter of every surname shown, so kept where the
// look-up can be inlined.
inline constexpr std::array<std::uint8_t, 256> kPcUpperCase = pcUpperCase();

}  // namespace detail

// A letter in upper case as the PC character set has it: a to z, and the
// eight accented letters whose capitals the set holds (\x87 c cedilla,
// \x81 u, \x82 e acute, \x84 a and \x86 a ring, \x91 ae, \x94 o and \xA4 n
// tilde). Letters without a capital in the set, and every other byte, stay
// as they are. Names are shown this way; look-ups in NAME2.DAT and the
// search form fold a to z only (ascii.hpp), as the stored name tree does.
constexpr char upperCasedPc(char c) { return static_cast<char>(detail::kPcUpperCase[static_cast<std::uint8_t>(c)]); }

// UTF-8 of one character (nothing for surrogates or values past U+10FFFF).
void appendUtf8(std::string& out, char32_t ch);

// A byte that continues a UTF-8 character rather than starting one.
constexpr bool continuesUtf8(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// How one UTF-8 character at the start of some bytes reads.
struct Utf8Step {
    enum class Kind {
        Character,   // `ch` holds it, `length` bytes long
        Incomplete,  // a valid beginning that needs more bytes
        Invalid,     // not UTF-8: skip `length` (1) bytes
    };
    Kind kind = Kind::Invalid;
    char32_t ch = 0;
    std::size_t length = 1;
};
Utf8Step decodeUtf8(std::string_view bytes);

// PC text as UTF-8, byte for byte as the PC shows it.
std::string toUtf8(std::string_view cp437);

// The text of a PC file as UTF-8: its letters converted, its ASCII (line
// ends and other control bytes included) kept as it is.
std::string textToUtf8(std::string_view cp437);

// UTF-8 text in the PC character set. Host file names come through here:
// a name that is not valid UTF-8 or that holds a character the PC set lacks
// gives nothing, so it can be reported as unmappable instead of being taken
// for some other name.
std::optional<std::string> fromUtf8(std::string_view utf8);

}  // namespace talverine::platform
