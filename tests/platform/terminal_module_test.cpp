#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/screen.hpp"
#include "platform/terminal_module.hpp"

namespace talverine::platform {
namespace {

// The built module loads, and its terminal refuses input and output that
// are not a terminal (as under the test runner) with a sentence, rather
// than taking them over. The real terminal is driven in tests/tty.
TEST(TerminalModule, LoadsAndRefusesWhatIsNotATerminal) {
    if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1) GTEST_SKIP() << "run in a terminal";
    TerminalModuleLoader loader(TALVERINE_TERMINAL_MODULE_FILE);
    const TerminalModule* module = loader.module();
    ASSERT_NE(module, nullptr) << loader.problem();
    const Screen screen;
    try {
        const std::unique_ptr<Terminal> terminal = module->terminal(screen);
        ADD_FAILURE() << "a terminal was made without one";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "talverine runs in a terminal: its input and output must not be redirected.");
    }
}

}  // namespace
}  // namespace talverine::platform
