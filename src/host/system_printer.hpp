#pragma once
// The printer of the real program, chosen by the TALVERINE_PRINTER setting:
// a file or device path to write to, or "|command" to pipe each printed
// output to. Unset, each output is piped to `lp` when that command exists,
// else appended to LPT1.PRN in the working folder.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/descriptor.hpp"
#include "platform/printer.hpp"

namespace talverine::platform {

class SystemPrinter final : public Printer {
public:
    // `setting` is the value of TALVERINE_PRINTER (empty when unset);
    // `searchPath` is PATH, where `lp` is looked for. `endWanted` tells,
    // when a signal interrupts a wait for the printer or an output is ended
    // while unwinding, whether the program is ending: the output then stops
    // at once and its print command is stopped, so that no half output is
    // printed.
    SystemPrinter(std::string_view setting, std::string_view searchPath, std::filesystem::path workingFolder,
                  std::function<bool()> endWanted = {});
    ~SystemPrinter() override;
    SystemPrinter(const SystemPrinter&) = delete;
    SystemPrinter& operator=(const SystemPrinter&) = delete;

    bool begin() override;
    bool send(std::string_view bytes) override;
    bool end() override;
    std::string problem() const override { return problem_; }
    bool cancelled() const override { return cancelled_; }
    std::filesystem::path file() const override { return kind_ == Kind::File ? path_ : std::filesystem::path(); }

    // Asked again and again, a few times a second, while an output waits
    // for a print command that takes nothing or has not ended: true gives
    // the output up. The command is then stopped (killed when asked once
    // more), and the output fails as cancelled. Without it the printer
    // waits as long as it takes.
    void cancelWhen(std::function<bool()> wanted) { cancelWanted_ = std::move(wanted); }

    // Where the output goes, for the help text and messages: a path, or a
    // command line.
    std::string destination() const;

private:
    enum class Kind { File, Command, Lp };
    bool startCommand();
    bool ending() const { return endWanted_ && endWanted_(); }
    // One look at whether the user gives the output up; stops the command
    // when so. True once the output is given up.
    bool checkCancel();
    // Waits a moment for the command to take more bytes.
    bool waitWhileFull();
    // Stops the print command and whatever it started, before it takes
    // what it was sent as a whole output.
    void stopCommand();
    // Closes the output and waits for its command, noting what went wrong.
    void finish();
    void finishCommand();
    // Notes a problem; gives false for the caller to pass on.
    bool fail(std::string problem);
    std::string commandName() const;

    Kind kind_ = Kind::File;
    std::filesystem::path path_;  // File: where to write; Lp: the lp program
    std::string command_;         // Command: the shell command line
    FileDescriptor out_;
    FileDescriptor errors_;       // what the running command says
    pid_t child_ = -1;  // also the number of its process group
    bool childStopped_ = false;
    std::function<bool()> endWanted_;
    std::function<bool()> cancelWanted_;
    bool cancelled_ = false;
    bool failed_ = false;
    std::string problem_;
};

}  // namespace talverine::platform
