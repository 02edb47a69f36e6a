#pragma once
// What the program has from ncurses: the terminal of the menus. Linked into
// the program, ncurses and its terminfo library would cost every start,
// batch runs and --version included, so they live in a module of their
// own, talverine-terminal.so, loaded when the menus start
// (module_loader.hpp).

#include <memory>
#include <string_view>

#include "platform/module_loader.hpp"
#include "platform/screen.hpp"
#include "platform/terminal.hpp"

namespace talverine::platform {

class TerminalModule {
public:
    // The module's file, and the one function it exports, by this name: its
    // TerminalModule, or nullptr when it was built for another version of
    // this interface than the one it is given. The version changes with
    // every change to this class or to Terminal, so that a module left from
    // another build is refused, not called.
    static constexpr std::string_view kFile = "talverine-terminal.so";
    static constexpr std::string_view kName = "terminal module";
    static constexpr const char* kEntry = "talverine_terminal_module";
    static constexpr int kInterface = 1;

    // The terminal of standard input and output, showing `screen`. Fails
    // with std::runtime_error when they are not a terminal, or the terminal
    // cannot be set up.
    virtual std::unique_ptr<Terminal> terminal(const Screen& screen) const = 0;

protected:
    ~TerminalModule() = default;
};

using TerminalModuleLoader = ModuleLoader<TerminalModule>;

}  // namespace talverine::platform
