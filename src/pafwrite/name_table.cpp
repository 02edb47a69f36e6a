/*
 * Collects texts under ids that stay fixed, then turns them into the numbered search tree of
 * NAME2.DAT. The calls run in order: add for each text, layOut once, then numberOf and fileBytes.
 * Ids follow the order of registration and record numbers the shape of the tree, so numberOf
 * translates between them and gives 0 until layOut has run.
 */
#include "pafwrite/name_table.hpp"

#include <algorithm>
#include <deque>
#include <utility>

#include "pafwrite/record_bytes.hpp"
#include "platform/ascii.hpp"

namespace talverine::pafwrite {

std::string nameKey(std::string_view text) { return platform::upperCased(text); }

namespace {

bool hasSmallLetters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

NameTable::Id NameTable::add(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    // Blanks go before the length is measured, so trailing ones never count as a cut.
    text = trimTrailingBlanks(text);
    if (text.size() > kMaxNameText) {
        ++textsCut_;
        // The cut may leave a blank at the end, so the text is trimmed again.
        text = trimTrailingBlanks(text.substr(0, kMaxNameText));
    }
    if (text.empty()) return kNone;
    std::string key = nameKey(text);
    if (const auto found = byKey_.find(key); found != byKey_.end()) {
        // A spelling with small letters wins over one in capitals alone: the
        // place "Paris" stays so when a surname PARIS came first.
        std::string& kept = entries_[found->second - 1].text;
        // The key stays valid, as both spellings have the same upper-cased form.
        if (!hasSmallLetters(kept) && hasSmallLetters(text)) kept = std::string(text);
        return found->second;
    }
    entries_.push_back(Entry{std::string(text), key});
    const Id id = static_cast<Id>(entries_.size());
    byKey_.emplace(std::move(key), id);
    return id;
}

void NameTable::layOut() {
    std::vector<Id> sorted(entries_.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = static_cast<Id>(i + 1);
    std::sort(sorted.begin(), sorted.end(), [this](Id a, Id b) {
        return std::string_view(entries_[a - 1].key) < std::string_view(entries_[b - 1].key);
    });

    // The median of each range is its subtree's root; numbering the roots
    // breadth first makes the root of the whole tree name number 1.
    struct Range {
        std::size_t begin, end;
        paf::RecordNumber* link;  // where the parent records this subtree
    };
    byNumber_.clear();
    byNumber_.reserve(sorted.size());
    std::deque<Range> pending;
    if (!sorted.empty()) pending.push_back({0, sorted.size(), nullptr});
    while (!pending.empty()) {
        const Range range = pending.front();
        pending.pop_front();
        // With five sorted texts, 0 to 4, the root is 2 and gets number 1; texts 1 and 4 get 2 and
        // 3, and texts 0 and 3 get 4 and 5.
        const std::size_t middle = range.begin + (range.end - range.begin) / 2;
        Entry& entry = entries_[sorted[middle] - 1];
        byNumber_.push_back(sorted[middle]);
        entry.number = static_cast<paf::RecordNumber>(byNumber_.size());
        if (range.link != nullptr) *range.link = entry.number;
        // The link points into entries_, which must not grow during this loop. An empty side is
        // not queued and its link stays 0.
        if (range.begin < middle) pending.push_back({range.begin, middle, &entry.left});
        if (middle + 1 < range.end) pending.push_back({middle + 1, range.end, &entry.right});
    }
}

paf::RecordNumber NameTable::numberOf(Id id) const {
    return id == kNone ? 0 : entries_[id - 1].number;
}

std::string NameTable::fileBytes() const {
    std::string bytes((byNumber_.size() + 1) * paf::kNameSize, '\0');
    putHeader(bytes, static_cast<std::int32_t>(byNumber_.size()), 0);
    for (std::size_t n = 1; n <= byNumber_.size(); ++n) {
        const Entry& entry = entries_[byNumber_[n - 1] - 1];
        const std::size_t at = n * paf::kNameSize;
        putNumber(bytes, at, entry.left);
        // Replaces as many bytes as it inserts, so later records keep their offsets; the zeros
        // behind the text end it.
        bytes.replace(at + 2, entry.text.size(), entry.text);
        putNumber(bytes, at + 2 + paf::kNameTextSize, entry.right);
    }
    return bytes;
}

}  // namespace talverine::pafwrite
