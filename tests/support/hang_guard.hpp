#pragma once
// Ends the test program if something waits for ever (an open of a pipe
// without a reader, a printer that never takes its bytes) instead of
// leaving the test run hanging.

#include <unistd.h>

namespace talverine::testing {

class HangGuard {
public:
    HangGuard() { ::alarm(20); }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

}  // namespace talverine::testing
