#include "host/print_module_loader.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/descriptor.hpp"

namespace talverine::platform {

namespace {

namespace fs = std::filesystem;

// Why the program would not load code from what `info` describes; empty
// when it may. `what` names it: "the folder /usr/lib/talverine".
std::string refusal(const struct stat& info, const std::string& what) {
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return "refused " + what + ": it belongs to neither root nor the user running talverine";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "refused " + what + ": others than its owner may write to it";
    return {};
}

// Why `path`, named `what`, could not be opened, the system's `error` given.
std::string openProblem(const fs::path& path, const std::string& what, int error) {
    struct stat info {};
    if ((error == ELOOP || error == ENOTDIR) && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        return "refused " + what + ": it is a link";
    return what + " cannot be opened: " + std::strerror(error);
}

// The module's file opened for loading, once it and its folder pass the
// checks; an empty descriptor and `problem` set otherwise.
FileDescriptor openChecked(const fs::path& file, std::string& problem) {
    const std::string folderName = "the folder " + file.parent_path().string();
    const FileDescriptor folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder.isOpen() || ::fstat(folder.get(), &info) != 0) {
        const int error = errno;
        problem = openProblem(file.parent_path(), folderName, error);
        return {};
    }
    if (problem = refusal(info, folderName); !problem.empty()) return {};
    // Not blocking, should a named pipe stand under the name.
    FileDescriptor opened(
        ::openat(folder.get(), file.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!opened.isOpen() || ::fstat(opened.get(), &info) != 0) {
        const int error = errno;
        problem = openProblem(file, file.string(), error);
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        problem = "refused " + file.string() + ": it is not an ordinary file";
        return {};
    }
    if (problem = refusal(info, file.string()); !problem.empty()) return {};
    return opened;
}

}  // namespace

void PrintModuleLoader::Unload::operator()(void* handle) const { ::dlclose(handle); }

const PrintModule* PrintModuleLoader::module() {
    if (!tried_) {
        tried_ = true;
        module_ = load();
    }
    return module_;
}

const PrintModule* PrintModuleLoader::load() {
    // A name without a folder would be looked for along LD_LIBRARY_PATH.
    if (!file_.is_absolute()) {
        problem_ = "the folder of the program cannot be told";
        return nullptr;
    }
    FileDescriptor file = openChecked(file_, problem_);
    if (!file.isOpen()) return nullptr;
    // Loaded from the descriptor checked, through its name in /proc. Every
    // symbol bound at once, so that a module that does not fit this program
    // fails here rather than at its first call; kept in memory after the
    // handle goes, since cairo, glib and libcups leave thread and exit
    // handlers behind that must not outlive their code.
    const std::string opened = "/proc/self/fd/" + std::to_string(file.get());
    library_.reset(::dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    // A loaded library stays until the process ends, known to the dynamic
    // linker by that name, which it would give for a later load under the
    // same name: the descriptor stays open with it, so that its number is
    // never another file's.
    if (library_) file.release();
    if (!library_) {
        const char* error = ::dlerror();
        std::string_view why = error != nullptr ? error : "it cannot be loaded";
        if (why.starts_with(opened + ": ")) why.remove_prefix(opened.size() + 2);
        problem_ = file_.string() + " is not a library the program can load: " + std::string(why);
        return nullptr;
    }
    const auto* identity = static_cast<const char*>(::dlsym(library_.get(), PrintModule::kIdentitySymbol));
    void* entry = ::dlsym(library_.get(), PrintModule::kEntry);
    if (identity == nullptr || entry == nullptr) {
        problem_ = file_.string() + " is not a talverine print module";
        return nullptr;
    }
    if (std::string_view(identity) != TALVERINE_PRINT_MODULE_IDENTITY) {
        problem_ = file_.string() + " was built for another version of talverine";
        return nullptr;
    }
    return reinterpret_cast<PrintModuleEntry*>(entry)();
}

fs::path installedPrintModule() {
    std::error_code error;
    const fs::path program = fs::canonical("/proc/self/exe", error);
    if (error) return {};
    return (program.parent_path() / TALVERINE_MODULE_DIR / PrintModule::kFile).lexically_normal();
}

}  // namespace talverine::platform
