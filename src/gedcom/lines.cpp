/*
 * Turns a stream of bytes into trees of tagged lines, one record at a time. LineReader cuts the
 * bytes into views of its own buffer; RecordReader::readLine splits a view and copies its parts
 * into a Pending; next() hangs the lines under their record through add(). A record's end shows
 * only in the level-0 line after it, so that line stays in pending_ with hasPending_ set, and the
 * following call to next() starts from it. Unusable lines are counted and passed over, so one of
 * them does not stop the reading.
 */
#include "gedcom/lines.hpp"

#include <algorithm>
#include <cstring>

#include "platform/ascii.hpp"

namespace talverine::gedcom {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

struct Line {
    std::size_t level = 0;
    std::string_view xref, tag, value;
};

// Splits one line; false when it is not a GEDCOM line.
bool splitLine(std::string_view text, Line& line) {
    std::size_t i = 0;
    const auto skipSpaces = [&] {
        while (i < text.size() && isSpace(text[i])) ++i;
    };
    skipSpaces();
    const std::size_t levelStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == levelStart || i - levelStart > 2) return false;
    line.level = 0;
    for (std::size_t k = levelStart; k < i; ++k) line.level = line.level * 10 + static_cast<std::size_t>(text[k] - '0');
    if (i == text.size() || !isSpace(text[i])) return false;
    skipSpaces();
    if (i < text.size() && text[i] == '@') {
        // "@I1@" gives the xref "I1". An unclosed mark or an empty "@@" makes the line unreadable,
        // and so does a closing mark with no blank after it.
        const std::size_t close = text.find('@', i + 1);
        if (close == std::string_view::npos || close == i + 1) return false;
        line.xref = text.substr(i + 1, close - i - 1);
        i = close + 1;
        if (i == text.size() || !isSpace(text[i])) return false;
        skipSpaces();
    } else {
        line.xref = {};
    }
    const std::size_t tagStart = i;
    while (i < text.size() && !isSpace(text[i])) {
        const char c = text[i];
        const bool tagChar = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!tagChar) return false;
        ++i;
    }
    if (i == tagStart) return false;
    line.tag = text.substr(tagStart, i - tagStart);
    // One delimiter before the value; further blanks belong to it, which
    // matters for CONC.
    line.value = i < text.size() ? text.substr(i + 1) : std::string_view{};
    return true;
}

// The level number a line begins with, when it begins with one.
std::optional<std::size_t> levelOf(std::string_view text) {
    // Needs no more than the number to be sound, so that readLine can tell what lies below a bad
    // line: "2 D?TE x" gives 2 though splitLine refuses it. "123 X" gives nothing, since the loop
    // stops after two digits and the third is no blank.
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    const std::size_t start = i;
    std::size_t level = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 2; ++i)
        level = level * 10 + static_cast<std::size_t>(text[i] - '0');
    if (i == start || (i < text.size() && !isSpace(text[i]))) return std::nullopt;
    return level;
}

void appendBounded(std::string& value, std::string_view more) {
    if (value.size() < kMaxLineBytes) value.append(more.substr(0, kMaxLineBytes - value.size()));
}

}  // namespace

std::size_t MemorySource::read(std::span<char> buffer) {
    const std::size_t n = std::min(buffer.size(), bytes_.size() - position_);
    std::memcpy(buffer.data(), bytes_.data() + position_, n);
    position_ += n;
    return n;
}

// Moves the unread bytes to the front and reads behind them, which invalidates the view given out
// before. next() calls it with fewer than kMaxLineBytes unread in a buffer of twice that size, so
// there is always room, and a count of 0 means the end of the source rather than a full buffer.
bool LineReader::fill() {
    if (atEnd_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t n = source_.read(std::span(buffer_).subspan(end_));
    bytesRead_ += n;
    end_ += n;
    atEnd_ = n == 0;
    return n > 0;
}

bool LineReader::next(std::string_view& line) {
    // What is left of a line cut at the bound is passed over.
    while (skipping_) {
        const auto stop = std::find_if(buffer_.begin() + begin_, buffer_.begin() + end_, isLineEnd);
        begin_ = static_cast<std::size_t>(stop - buffer_.begin());
        if (begin_ < end_) {
            skipping_ = false;
            ++begin_;
        } else if (!fill()) {
            return false;
        }
    }
    while (true) {
        const auto stop = std::find_if(buffer_.begin() + begin_, buffer_.begin() + end_, isLineEnd);
        const auto found = static_cast<std::size_t>(stop - buffer_.begin());
        if (found < end_) {
            const std::size_t length = found - begin_;
            line = std::string_view(buffer_.data() + begin_, std::min(length, kMaxLineBytes));
            linesCut_ += length > kMaxLineBytes ? 1 : 0;
            // Steps over a single character. After CR LF the LF is still unread and gives an empty
            // line on the next call, which readLine passes over as blank.
            begin_ = found + 1;
            return true;
        }
        // No line end within the bound: the first kMaxLineBytes are given out, whatever else is
        // buffered is dropped, and skipping_ makes the next call discard the rest. The buffer is
        // not refilled before then, so the view holds.
        if (end_ - begin_ >= kMaxLineBytes) {
            line = std::string_view(buffer_.data() + begin_, kMaxLineBytes);
            begin_ = end_;
            skipping_ = true;
            ++linesCut_;
            return true;
        }
        if (!fill()) {
            if (begin_ == end_) return false;
            line = std::string_view(buffer_.data() + begin_, end_ - begin_);
            begin_ = end_;
            return true;
        }
    }
}

const Node* Node::child(std::string_view childTag) const {
    for (const Node& node : children) {
        if (node.tag == childTag) return &node;
    }
    return nullptr;
}

bool RecordReader::readLine(Pending& pending) {
    std::string_view text;
    while (lines_.next(text)) {
        if (std::all_of(text.begin(), text.end(), isSpace)) continue;
        Line line;
        const bool read = splitLine(text, line);
        const std::optional<std::size_t> level = levelOf(text);
        // A line below one that could not be read goes with it; so does one
        // whose level cannot be told.
        if (skippedLevel_ && (!level || *level > *skippedLevel_)) {
            ++(*skippedLevel_ == 0 ? linesOfUnreadableRecords_ : linesSkipped_);
            continue;
        }
        skippedLevel_.reset();
        if (!read) {
            skippedLevel_ = level;
            // An empty optional does not equal 0, so a line whose level cannot be told counts as a
            // skipped line, not as an unreadable record. It also leaves skippedLevel_ empty.
            ++(level == 0 ? recordsUnreadable_ : linesSkipped_);
            continue;
        }
        pending.level = line.level;
        // Copied, because the views last only until the next call to lines_.next.
        pending.xref.assign(line.xref);
        pending.tag = platform::upperCased(line.tag);
        pending.value.assign(line.value.substr(0, kMaxLineBytes));
        return true;
    }
    return false;
}

bool RecordReader::next(Node& record) {
    if (ended_) return false;
    // A record begins at a level-0 line; lines above the first, and CONC or
    // CONT at level 0, are skipped.
    while (true) {
        if (!hasPending_ && !readLine(pending_)) {
            ended_ = true;
            return false;
        }
        hasPending_ = false;
        if (pending_.level == 0 && pending_.tag != "CONC" && pending_.tag != "CONT") break;
        ++linesSkipped_;
    }
    // The trailer ends the file; a DOS end-of-file mark may follow it.
    if (pending_.tag == "TRLR") {
        ended_ = true;
        return false;
    }
    record = Node{std::move(pending_.xref), std::move(pending_.tag), {}, {}};
    const bool kept = keep_({}, record.tag);
    if (kept) record.value = std::move(pending_.value);
    // The open lines, one per level; nullptr for a line passed over.
    std::vector<Node*> open{kept ? &record : nullptr};
    while ((hasPending_ = readLine(pending_)) && pending_.level != 0) add(open, pending_);
    return true;
}

// open[k] is the open line at level k, the record itself being open[0], so a line at level n hangs
// under open[n - 1]. next() passes no level-0 line here, which keeps that index valid.
void RecordReader::add(std::vector<Node*>& open, Pending& line) {
    const std::size_t level = line.level;
    // With the record and one level-1 line open the size is 2: level 2 fits, level 3 is skipped.
    // open is left unchanged, so level-3 lines that follow directly are skipped too.
    if (level > open.size()) {
        ++linesSkipped_;
        return;
    }
    // Closes the lines at this level and deeper. That also drops the pointers to earlier siblings,
    // which the push_back below may move when the vector grows; the pointers that remain are to
    // ancestors, which stay where they are.
    open.resize(level);
    Node* parent = open[level - 1];
    if (line.tag == "CONC" || line.tag == "CONT") {
        // The continued line stays open: its next CONC goes to it too.
        if (parent != nullptr) {
            if (line.tag == "CONT") appendBounded(parent->value, "\n");
            appendBounded(parent->value, line.value);
        }
        return;
    }
    if (parent == nullptr || !keep_(parent->tag, line.tag)) {
        // The nullptr keeps positions and levels in step: lines below find no parent and are
        // dropped without being counted.
        open.push_back(nullptr);
        return;
    }
    parent->children.push_back(Node{std::move(line.xref), std::move(line.tag), std::move(line.value), {}});
    open.push_back(&parent->children.back());
}

}  // namespace talverine::gedcom
