/*
 * Restores the signal's default action and raises it; _exit covers a raise that returns.
 */
#include "host/end_by_signal.hpp"

#include <unistd.h>

#include <csignal>

namespace talverine::platform {

void endBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    _exit(128 + signal);
}

}  // namespace talverine::platform
