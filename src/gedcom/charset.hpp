#pragma once
// The character sets GEDCOM files come in, and their decoding into Unicode.

#include <optional>
#include <string>
#include <string_view>

namespace talverine::gedcom {

enum class Charset {
    Utf8,     // also the choice when the header names none
    Ansel,    // combining diacritics before their base letter
    Ascii,
    Windows,  // "ANSI": Windows code page 1252
    Ibmpc,    // the PC character set itself
    Cp850,    // the PC's Western European code page
    MacRoman, // "MACINTOSH"
};

// The character set a HEAD CHAR value names; nothing for an unknown name.
std::optional<Charset> charsetNamed(std::string_view name);

std::string_view charsetName(Charset charset);

// Whether the bytes are UTF-8 throughout.
bool isValidUtf8(std::string_view bytes);

// Decodes the bytes of one text. Bytes that are not valid UTF-8 in a UTF-8
// text, and bytes above 127 in an ASCII text, are taken as code page 1252,
// the usual mistake of the programs that write them. Combining marks come
// after their base letter in the result, as Unicode has them.
std::u32string decodeText(std::string_view bytes, Charset charset);

// A UTF-16 file (told by its byte order mark, or by the zero bytes around
// its first "0") turned into UTF-8; nothing when the bytes are not UTF-16.
// Any UTF-8 byte order mark is removed by `withoutUtf8Mark`.
std::optional<std::string> utf16ToUtf8(std::string_view bytes);
std::string_view withoutUtf8Mark(std::string_view bytes);

}  // namespace talverine::gedcom
