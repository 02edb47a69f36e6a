#pragma once
// The print module (print_module.hpp), loaded from a file of the program's
// own at the first run that prints or draws a PDF, and kept loaded.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/print_module.hpp"

namespace talverine::platform {

class PrintModuleLoader {
public:
    // `file` is the module, by an absolute path.
    explicit PrintModuleLoader(std::filesystem::path file) : file_(std::move(file)) {}

    // The module, loaded at the first call; nullptr when it cannot be had,
    // and problem() then tells why.
    const PrintModule* module();
    // What kept the module from loading, in plain words; empty when nothing.
    const std::string& problem() const { return problem_; }

private:
    struct Unload {
        void operator()(void* handle) const;
    };

    std::filesystem::path file_;
    bool tried_ = false;
    std::unique_ptr<void, Unload> library_;
    const PrintModule* module_ = nullptr;
    std::string problem_;
};

// The program's own module: in the folder that the build gives relative to
// the program's (lib/talverine beside bin/ as installed), found from the
// program's real path, never from anything outside it.
std::filesystem::path programPrintModule();

}  // namespace talverine::platform
