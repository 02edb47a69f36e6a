#pragma once
// The texts of names and places as NAME2.DAT holds them: each text once,
// in one binary search tree whose root is name number 1.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "paf/records.hpp"

namespace talverine::pafwrite {

// The longest text a name record holds with its ending zero byte.
inline constexpr std::size_t kMaxNameText = paf::kNameTextSize - 1;

// Texts are compared as the reader's name search compares them: a-z
// upper-cased, then byte by byte as unsigned, a prefix first.
std::string nameKey(std::string_view text);

class NameTable {
public:
    using Id = std::uint32_t;  // 0 stands for no name
    static constexpr Id kNone = 0;

    // Registers a text and returns its id. The text ends at its first zero
    // byte, loses its trailing blanks (the reader strips them when it shows
    // a name, so a name search could never find them) and is cut to 16
    // bytes. Texts left empty are no name. Texts equal when upper-cased are
    // one name, spelt as first given with small letters in it.
    Id add(std::string_view text);

    std::size_t size() const { return entries_.size(); }
    std::size_t textsCut() const { return textsCut_; }

    // Lays out the balanced tree and numbers its records; call once, after
    // the last add.
    void layOut();
    paf::RecordNumber numberOf(Id id) const;

    // The whole of NAME2.DAT, header record first.
    std::string fileBytes() const;

private:
    struct Entry {
        std::string text;
        std::string key;
        paf::RecordNumber number = 0;
        paf::RecordNumber left = 0;
        paf::RecordNumber right = 0;
    };
    std::vector<Entry> entries_;  // id - 1
    std::unordered_map<std::string, Id> byKey_;
    std::vector<Id> byNumber_;    // number - 1 -> id
    std::size_t textsCut_ = 0;
};

}  // namespace talverine::pafwrite
