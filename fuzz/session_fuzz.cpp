// The whole program, headless, over a damaged database with a script of
// keys: whatever the session does, it ends cleanly, leaves the PAF files as
// they were and leaves no work file behind.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "session_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = talverine::fuzz::checkSession(std::span<const std::uint8_t>(data, size));
    if (!failure.empty()) {
        std::fprintf(stderr, "session check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
