/*
 * Makes a File around a memfd descriptor, which MFD_CLOEXEC closes on an exec.
 */
#include "platform/memory_file.hpp"

#include <sys/mman.h>

namespace talverine::platform {

std::optional<File> memoryFile(const std::string& name) {
    const int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return File(fd);
}

}  // namespace talverine::platform
