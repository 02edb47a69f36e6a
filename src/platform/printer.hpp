#pragma once
// The printer on the first parallel port: a sink for the bytes of one
// printed output at a time (plain text, CR LF line ends and the control
// bytes 15, 18 and 12).

#include <filesystem>
#include <string>
#include <string_view>

namespace talverine::platform {

class Printer {
public:
    virtual ~Printer() = default;
    // Starts one printed output; false when the printer cannot be reached.
    virtual bool begin() = 0;
    // Sends bytes of the output begun; false when the printer takes no more.
    virtual bool send(std::string_view bytes) = 0;
    // Ends the output; false when it did not reach the printer whole (a
    // print command that failed, a device that refused the rest). After a
    // failed begin or send, end is still called, and gives false.
    virtual bool end() = 0;
    // What went wrong last, in plain words for the user ("lp ended with
    // status 1"); empty when nothing did.
    virtual std::string problem() const = 0;
    // True when the last output was given up at the user's wish while the
    // printer would not take it.
    virtual bool cancelled() const { return false; }
    // The file or device the outputs are written to; empty when they go to
    // a print command.
    virtual std::filesystem::path file() const { return {}; }
};

}  // namespace talverine::platform
