#include "platform/module_loader.hpp"

#include <dlfcn.h>

#include <system_error>

namespace talverine::platform {

void ModuleLibrary::Unload::operator()(void* handle) const { ::dlclose(handle); }

void* ModuleLibrary::entry(const char* entry, std::string_view name) {
    // A name without a folder would be looked for along LD_LIBRARY_PATH.
    if (!file_.is_absolute()) {
        problem_ = "the folder of the program cannot be told";
        return nullptr;
    }
    // Every symbol bound at once, so that a module that does not fit this
    // program fails here rather than at its first call; kept in memory after
    // the handle goes, since cairo, glib, libcups and ICU leave thread and
    // exit handlers behind that must not outlive their code.
    library_.reset(::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (!library_) {
        const char* error = ::dlerror();
        problem_ = error != nullptr ? error : "cannot load " + file_.string();
        return nullptr;
    }
    void* found = ::dlsym(library_.get(), entry);
    if (found == nullptr) problem_ = file_.string() + " is not a talverine " + std::string(name);
    return found;
}

void ModuleLibrary::refused() { problem_ = file_.string() + " was built for another version of talverine"; }

std::filesystem::path programModule(std::string_view file) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return {};
    return (program.parent_path() / TALVERINE_MODULE_DIR / file).lexically_normal();
}

}  // namespace talverine::platform
