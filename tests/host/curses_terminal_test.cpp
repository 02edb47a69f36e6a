#include "host/curses_terminal.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "platform/screen.hpp"

namespace talverine::platform {
namespace {

// The terminal refuses input and output that are not a terminal (as under
// the test runner) with a sentence, rather than taking them over. The real
// terminal is driven in tests/tty.
TEST(CursesTerminal, RefusesWhatIsNotATerminal) {
    if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1) GTEST_SKIP() << "run in a terminal";
    const Screen screen;
    try {
        const CursesTerminal terminal(screen);
        ADD_FAILURE() << "a terminal was made without one";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "talverine runs in a terminal: its input and output must not be redirected.");
    }
}

}  // namespace
}  // namespace talverine::platform
