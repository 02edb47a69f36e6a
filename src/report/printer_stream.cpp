#include "report/printer_stream.hpp"

namespace talverine::report {

namespace {

// Bytes are held until there are this many, then sent at once.
constexpr std::size_t kSendSize = 4096;

}  // namespace

void PrinterStream::put(std::string_view bytes) {
    for (char byte : bytes) putByte(byte);
}

void PrinterStream::tab(int column) {
    while (column_ + 1 < column) putByte(' ');
}

void PrinterStream::endLine() {
    pending_ += "\r\n";
    column_ = 0;
    if (pending_.size() >= kSendSize) flush();
}

bool PrinterStream::flush() {
    if (!failed_ && !pending_.empty()) failed_ = !printer_.send(pending_);
    pending_.clear();
    return !failed_;
}

void PrinterStream::putByte(char byte) {
    if (column_ >= width_) endLine();
    pending_ += byte;
    ++column_;
}

}  // namespace talverine::report
