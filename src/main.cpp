// talverine: birthdays and wedding anniversaries from a PAF 2 database, in
// calendar order, in an 80 x 25 text screen.
//
// The program's start: it answers --help and --version itself and loads the
// program proper (program_module.hpp) for every other command line. It is
// linked as C and uses the C library alone, because loading the C++ runtime
// costs more than a millisecond at each start, more than the answer itself.

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <span>
#include <string_view>

#include "program_module.hpp"
#include "usage.hpp"

namespace {

constexpr int kFailed = 1;

// --help and --version are answered wherever they stand before a "--".
bool asked(std::span<char* const> options, std::string_view wanted) {
    for (const char* option : options) {
        if (option == std::string_view("--")) return false;
        if (option == wanted) return true;
    }
    return false;
}

// Written straight to the descriptor: standard output's buffer would be
// the only memory the answer needs.
int answer(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            fprintf(stderr, "talverine: cannot write to the standard output: %s\n", strerror(errno));
            return kFailed;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

int cannotStart(const char* problem) {
    fprintf(stderr, "talverine: the program cannot start: %s\n", problem);
    return kFailed;
}

// Appends `relative` (folders, "." and ".." among them) to the folder
// `path`, and then "/" and `file`; false when the result does not fit.
bool appendPath(char (&path)[PATH_MAX], std::string_view relative, std::string_view file) {
    size_t length = strlen(path);
    const auto append = [&](std::string_view part) {
        if (length + 1 + part.size() >= sizeof path) return false;
        path[length++] = '/';
        memcpy(path + length, part.data(), part.size());
        length += part.size();
        path[length] = '\0';
        return true;
    };
    while (!relative.empty()) {
        const size_t slash = std::min(relative.find('/'), relative.size());
        const std::string_view part(relative.data(), slash);
        relative.remove_prefix(std::min(slash + 1, relative.size()));
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            while (length > 1 && path[length - 1] != '/') --length;
            if (length > 1) --length;
            path[length] = '\0';
        } else if (!append(part)) {
            return false;
        }
    }
    return append(file);
}

// The program proper: in the folder that the build gives relative to the
// program's own (lib/talverine beside bin/ as installed), found from the
// program's real path, never from anything outside it; the path that
// platform::programModule gives the other modules, made without the C++
// library.
bool programLibrary(char (&path)[PATH_MAX]) {
    if (realpath("/proc/self/exe", path) == nullptr) return false;
    char* lastSlash = strrchr(path, '/');
    if (lastSlash == nullptr) return false;
    lastSlash[lastSlash == path ? 1 : 0] = '\0';
    return appendPath(path, TALVERINE_MODULE_DIR, talverine::ProgramModule::kFile);
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<char* const> options(argv + (argc > 0 ? 1 : 0), static_cast<size_t>(argc > 1 ? argc - 1 : 0));
    if (asked(options, "--help")) return answer(talverine::kUsage);
    if (asked(options, "--version")) return answer("talverine " TALVERINE_VERSION "\n");

    char library[PATH_MAX];
    if (!programLibrary(library)) return cannotStart("the folder of the program cannot be told");
    // Never unloaded: the program ends from inside it. The library binds its
    // own symbols at once (it is linked with -z now); RTLD_LAZY leaves the
    // C++ runtime's to their own flags, as at the start of any program.
    void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* problem = dlerror();
        return cannotStart(problem != nullptr ? problem : library);
    }
    void* entry = dlsym(handle, talverine::ProgramModule::kEntry);
    if (entry == nullptr) {
        fprintf(stderr, "talverine: the program cannot start: %s is not talverine's program library\n", library);
        return kFailed;
    }
    return reinterpret_cast<talverine::ProgramEntry*>(entry)(talverine::ProgramModule::kInterface, argc, argv);
}
