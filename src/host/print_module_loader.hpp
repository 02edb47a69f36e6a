#pragma once
// The print module (platform/print_module.hpp), loaded from its file when it
// is first needed and kept loaded.
//
// Loading a library runs its code, so the module is loaded only from a
// folder that belongs to root or to the user running the program, and that
// no one else may write to, and only when the file itself is such a file
// too (an ordinary file, not a link). The checks are made on the folder and
// the file as opened, and the library is loaded from that open file, so
// nothing can be put in their place between the check and the load.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/print_module.hpp"

namespace talverine::platform {

class PrintModuleLoader {
public:
    // `file` is the module, by an absolute path.
    explicit PrintModuleLoader(std::filesystem::path file) : file_(std::move(file)) {}

    // The module, loaded at the first call; nullptr when it cannot be had,
    // and problem() then tells why.
    const PrintModule* module();

    // What kept the module from loading, in plain words, the path refused
    // among them; empty when nothing.
    const std::string& problem() const { return problem_; }

private:
    struct Unload {
        void operator()(void* handle) const;
    };

    const PrintModule* load();

    std::filesystem::path file_;
    bool tried_ = false;
    const PrintModule* module_ = nullptr;
    std::unique_ptr<void, Unload> library_;
    std::string problem_;
};

// The print module of this program: in the folder that the build gives
// relative to the program's (lib/talverine beside bin/ as installed,
// TALVERINE_MODULE_DIR), found from the program's real path, never from
// anything outside it, the environment included.
std::filesystem::path installedPrintModule();

}  // namespace talverine::platform
