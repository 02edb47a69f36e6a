#pragma once
// The lines of a GEDCOM file, read as a stream and gathered into records
// one record at a time: each line is a level number, an optional
// cross-reference (@I1@), a tag and a value; a line one level deeper
// belongs to the line above it. CONC and CONT lines are joined to the value
// they continue. Values keep the file's bytes undecoded.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talverine::gedcom {

// Where the bytes come from: a file, or bytes in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to buffer.size() bytes; 0 at the end (or on a read error, which
    // `failed` tells).
    virtual std::size_t read(std::span<char> buffer) = 0;
    // Back to the first byte; false when that is not possible.
    virtual bool rewind() = 0;
    virtual bool failed() const { return false; }
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t read(std::span<char> buffer) override;
    bool rewind() override {
        position_ = 0;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

// No GEDCOM line comes near this; a longer one is cut here, so that a file
// of one endless line is never held whole. A value joined from CONC and
// CONT lines stops growing here too.
inline constexpr std::size_t kMaxLineBytes = 65536;

// Any line ending (CR, LF, CR LF) ends a line.
class LineReader {
public:
    explicit LineReader(ByteSource& source) : source_(source) {}
    // The next line without its ending, valid until the next call; false
    // at the end of the bytes.
    bool next(std::string_view& line);
    std::size_t linesCut() const { return linesCut_; }
    std::size_t bytesRead() const { return bytesRead_; }

private:
    bool fill();

    ByteSource& source_;
    std::vector<char> buffer_ = std::vector<char>(kMaxLineBytes * 2);
    std::size_t begin_ = 0, end_ = 0;
    bool atEnd_ = false;
    bool skipping_ = false;  // in the rest of a line cut at the bound
    std::size_t linesCut_ = 0;
    std::size_t bytesRead_ = 0;
};

struct Node {
    std::string xref;  // without the @ signs; empty when the line has none
    std::string tag;   // upper-cased
    std::string value;
    std::vector<Node> children;

    // The first child with this tag, or nullptr.
    const Node* child(std::string_view childTag) const;
};

// Which lines a reader keeps: a line with `tag` below a line with
// `parentTag` (empty for a record's own line). A line not kept is passed
// over with the lines below it; a record not kept comes with its tag and
// ID alone.
using KeepLine = bool (*)(std::string_view parentTag, std::string_view tag);

// Blank lines are passed over, and so is everything after the trailer
// record (TRLR). A line without a level number or a tag, or more than one
// level deeper than the line before it, is skipped and counted, with the
// lines below it. A level-0 line that cannot be read is a record that
// cannot be read: its lines go with it, counted apart, and are never given
// to the record before.
class RecordReader {
public:
    RecordReader(LineReader& lines, KeepLine keep) : lines_(lines), keep_(keep) {}
    // The next record; false after the last.
    bool next(Node& record);
    std::size_t linesSkipped() const { return linesSkipped_; }
    std::size_t recordsUnreadable() const { return recordsUnreadable_; }
    std::size_t linesOfUnreadableRecords() const { return linesOfUnreadableRecords_; }

private:
    struct Pending {
        std::size_t level = 0;
        std::string xref, tag, value;
    };
    bool readLine(Pending& line);
    void add(std::vector<Node*>& open, Pending& line);

    LineReader& lines_;
    KeepLine keep_;
    Pending pending_;  // the first line of the next record, once read
    bool hasPending_ = false, ended_ = false;
    // Below a line that could not be read, until a line of its level or
    // above: the level, and whether it began a record.
    std::optional<std::size_t> skippedLevel_;
    std::size_t linesSkipped_ = 0;
    std::size_t recordsUnreadable_ = 0, linesOfUnreadableRecords_ = 0;
};

}  // namespace talverine::gedcom
