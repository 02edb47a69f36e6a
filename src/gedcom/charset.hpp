#pragma once
// The character sets GEDCOM files come in, and their decoding into Unicode.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gedcom/lines.hpp"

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

// Decodes the bytes of one text. Bytes that are not valid UTF-8 in a UTF-8
// text, and bytes above 127 in an ASCII text, are taken as code page 1252,
// the usual mistake of the programs that write them. Combining marks come
// after their base letter in the result, as Unicode has them.
std::u32string decodeText(std::string_view bytes, Charset charset);

// The bytes of a GEDCOM file as its lines are read: a UTF-16 file (told by
// its byte order mark, or by the zero byte beside its first "0") turned into
// UTF-8, and a UTF-8 byte order mark left out.
class TextSource final : public ByteSource {
public:
    enum class Form { Bytes, Utf8Marked, Utf16Little, Utf16Big };

    explicit TextSource(ByteSource& raw) : raw_(raw) { start(); }
    Form form() const { return form_; }
    std::size_t read(std::span<char> buffer) override;
    bool rewind() override;
    bool failed() const override { return raw_.failed(); }

private:
    void start();
    void decodeUtf16();

    ByteSource& raw_;
    Form form_ = Form::Bytes;
    std::string carry_;  // bytes read but not yet decoded or handed on
    std::string out_;    // UTF-8 decoded from UTF-16, not yet handed on
    std::size_t outStart_ = 0;
    bool rawEnded_ = false;
};

// Whether the rest of the bytes are UTF-8 throughout.
bool isValidUtf8(ByteSource& source);

}  // namespace talverine::gedcom
