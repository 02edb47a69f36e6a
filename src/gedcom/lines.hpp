#pragma once
// The lines of a GEDCOM file gathered into records: each line is a level
// number, an optional cross-reference (@I1@), a tag and a value; a line one
// level deeper belongs to the line above it. CONC and CONT lines are joined
// to the value they continue. Values keep the file's bytes undecoded.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talverine::gedcom {

struct Node {
    std::string xref;  // without the @ signs; empty when the line has none
    std::string tag;   // upper-cased
    std::string value;
    std::vector<Node> children;

    // The first child with this tag, or nullptr.
    const Node* child(std::string_view childTag) const;
};

struct ParsedLines {
    std::vector<Node> records;   // the level-0 lines, in file order
    std::size_t linesSkipped = 0;  // lines that are not GEDCOM lines
};

// Any line ending (CR, LF, CR LF) ends a line; blank lines are passed over,
// and so is everything after the trailer record (TRLR).
// A line without a level number or a tag, or more than one level deeper
// than the line before it, is skipped and counted, with the lines below it.
ParsedLines parseLines(std::string_view bytes);

}  // namespace talverine::gedcom
