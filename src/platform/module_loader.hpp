#pragma once
// The program's modules (print_module.hpp, terminal_module.hpp,
// treecache/gedcom_module.hpp): libraries of its own, each loaded from its
// file when it is first needed, and kept loaded. A module's interface class names what is
// looked for: its file (kFile), what it is called in a problem (kName),
// the one function it exports (kEntry) and the interface version it is
// given (kInterface).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace talverine::platform {

// The type of a module's exported function: its Module, or nullptr when it
// was built for another interface version than the one it is given.
template <class Module>
using ModuleEntry = const Module*(int interfaceVersion);

// The library of a module, opened at the first look-up.
class ModuleLibrary {
public:
    // `file` is the module, by an absolute path.
    explicit ModuleLibrary(std::filesystem::path file) : file_(std::move(file)) {}

    // The function `entry` of the library; nullptr when the library cannot
    // be loaded or lacks it, and problem() then tells why, `name` saying
    // what the library should have been ("print module").
    void* entry(const char* entry, std::string_view name);
    // The module refused this program: it was built for another version.
    void refused();

    // What kept the module from loading, in plain words; empty when nothing.
    const std::string& problem() const { return problem_; }

private:
    struct Unload {
        void operator()(void* handle) const;
    };

    std::filesystem::path file_;
    std::unique_ptr<void, Unload> library_;
    std::string problem_;
};

template <class Module>
class ModuleLoader {
public:
    // `file` is the module, by an absolute path.
    explicit ModuleLoader(std::filesystem::path file) : library_(std::move(file)) {}

    // The module, loaded at the first call; nullptr when it cannot be had,
    // and problem() then tells why.
    const Module* module() {
        if (tried_) return module_;
        tried_ = true;
        if (void* entry = library_.entry(Module::kEntry, Module::kName)) {
            module_ = reinterpret_cast<ModuleEntry<Module>*>(entry)(Module::kInterface);
            if (module_ == nullptr) library_.refused();
        }
        return module_;
    }
    const std::string& problem() const { return library_.problem(); }

private:
    ModuleLibrary library_;
    bool tried_ = false;
    const Module* module_ = nullptr;
};

// A module of the program's own: in the folder that the build gives
// relative to the program's (lib/talverine beside bin/ as installed), found
// from the program's real path, never from anything outside it.
std::filesystem::path programModule(std::string_view file);

}  // namespace talverine::platform
