#pragma once
// Upper-casing as DOS and the PAF files do it: only the letters a to z
// change; every other byte, accented letters included, stays as it is.

#include <string>
#include <string_view>
#include <vector>

namespace talverine::platform {

constexpr char upperCased(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upperCased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperCased(c);
    return out;
}

// The words of the text between any of the separators, upper-cased.
inline std::vector<std::string> upperCasedWords(std::string_view text, std::string_view separators) {
    std::vector<std::string> words;
    for (std::size_t from = text.find_first_not_of(separators); from != std::string_view::npos;) {
        const std::size_t end = text.find_first_of(separators, from);
        words.push_back(upperCased(text.substr(from, end == std::string_view::npos ? end : end - from)));
        from = end == std::string_view::npos ? end : text.find_first_not_of(separators, end);
    }
    return words;
}

}  // namespace talverine::platform
