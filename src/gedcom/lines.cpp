#include "gedcom/lines.hpp"

#include "platform/ascii.hpp"

namespace talverine::gedcom {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

struct Line {
    int level = 0;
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
    for (std::size_t k = levelStart; k < i; ++k) line.level = line.level * 10 + (text[k] - '0');
    if (i == text.size() || !isSpace(text[i])) return false;
    skipSpaces();
    if (i < text.size() && text[i] == '@') {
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

}  // namespace

const Node* Node::child(std::string_view childTag) const {
    for (const Node& node : children) {
        if (node.tag == childTag) return &node;
    }
    return nullptr;
}

ParsedLines parseLines(std::string_view bytes) {
    ParsedLines parsed;
    // The open lines, one per level; a new line goes below stack[level - 1].
    std::vector<Node*> stack;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        const std::string_view text = bytes.substr(start, end - start);
        start = end + 1;
        bool blank = true;
        for (const char c : text) blank = blank && isSpace(c);
        if (blank) continue;

        Line line;
        if (!splitLine(text, line) || static_cast<std::size_t>(line.level) > stack.size()) {
            ++parsed.linesSkipped;
            continue;
        }
        const std::size_t level = static_cast<std::size_t>(line.level);
        std::string tag = platform::upperCased(line.tag);
        if (tag == "CONC" || tag == "CONT") {
            if (level == 0) {
                ++parsed.linesSkipped;
                continue;
            }
            // The continued line stays open: its next CONC goes to it too.
            stack.resize(level);
            Node& continued = *stack[level - 1];
            if (tag == "CONT") continued.value.push_back('\n');
            continued.value += line.value;
            continue;
        }
        // The trailer ends the file; a DOS end-of-file mark may follow it.
        if (level == 0 && tag == "TRLR") break;
        stack.resize(level);
        Node node{std::string(line.xref), std::move(tag), std::string(line.value), {}};
        std::vector<Node>& siblings = level == 0 ? parsed.records : stack[level - 1]->children;
        siblings.push_back(std::move(node));
        stack.push_back(&siblings.back());
    }
    return parsed;
}

}  // namespace talverine::gedcom
