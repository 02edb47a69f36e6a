#pragma once
// Folder permissions bind every user but root, and the tests may run as
// root (as in CI): a case about a folder that cannot be written to runs as
// an ordinary user in a child process.

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace talverine::testing {

// The uid and gid of "nobody", which no test folder belongs to.
inline constexpr uid_t kUnprivilegedUser = 65534;

// Called in a child process: gives up root, if the test has it. False when
// that fails.
inline bool becomeUnprivileged() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kUnprivilegedUser) == 0 && ::setuid(kUnprivilegedUser) == 0;
}

}  // namespace talverine::testing
