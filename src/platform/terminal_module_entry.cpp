// The terminal module's entry: the TerminalModule of ncurses, for the
// program to load.

#include <type_traits>

#include "platform/curses_terminal.hpp"
#include "platform/terminal_module.hpp"

namespace talverine::platform {

namespace {

class CursesTerminalModule final : public TerminalModule {
public:
    std::unique_ptr<Terminal> terminal(const Screen& screen) const override {
        return std::make_unique<CursesTerminal>(screen);
    }
};

}  // namespace

}  // namespace talverine::platform

// C linkage keeps the name unmangled, so that a lookup by kEntry finds it. A caller passing 2
// while kInterface is 1 gets nullptr.
extern "C" __attribute__((visibility("default"))) const talverine::platform::TerminalModule* talverine_terminal_module(
    int interfaceVersion) {
    // Static, so the pointer handed out outlives the call; the caller must not delete it.
    static const talverine::platform::CursesTerminalModule module;
    return interfaceVersion == talverine::platform::TerminalModule::kInterface ? &module : nullptr;
}

// A symbol looked up by name carries no type, so a changed signature has to be caught here, at
// compile time.
static_assert(std::is_same_v<decltype(talverine_terminal_module),
                             talverine::platform::ModuleEntry<talverine::platform::TerminalModule>>,
              "the entry is what the program looks it up as");
