#pragma once

namespace talverine::platform {

// Ends the process as the signal would have ended it.
[[noreturn]] void endBySignal(int signal);

}  // namespace talverine::platform
