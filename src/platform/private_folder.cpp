/*
 * Creates a uniquely named folder and ties its removal to one owning object. A non-empty host_
 * marks ownership, so moves must empty the source.
 */
#include "platform/private_folder.hpp"

#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace talverine::platform {

namespace fs = std::filesystem;

std::optional<PrivateFolder> PrivateFolder::create(const fs::path& base) {
    // mkdtemp makes the folder with mode 0700 under a name no other process
    // can have taken.
    std::string pattern = (base / "talverine-XXXXXX").string();
    // The X's are overwritten in place, so afterwards pattern holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    return PrivateFolder(fs::path(pattern));
}

// A moved-from path need not be empty; exchange makes sure the source's destructor does not delete
// the folder.
PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : host_(std::exchange(other.host_, {})), dosName_(std::move(other.dosName_)) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    if (this != &other) {
        // The folder held so far goes first, or its path would be lost and it would stay on disk.
        removeNow();
        host_ = std::exchange(other.host_, {});
        dosName_ = std::move(other.dosName_);
    }
    return *this;
}

PrivateFolder::~PrivateFolder() { removeNow(); }

void PrivateFolder::removeNow() noexcept {
    if (host_.empty()) return;
    std::error_code ignored;
    fs::remove_all(host_, ignored);
    host_.clear();
}

}  // namespace talverine::platform
