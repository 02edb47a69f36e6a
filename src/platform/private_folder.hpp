#pragma once
// A folder of this process alone, for the files a run keeps while it lasts;
// it goes, with everything in it, when the object goes.

#include <filesystem>
#include <optional>
#include <string>

namespace talverine::platform {

class PrivateFolder {
public:
    // Makes a new folder, readable by this user only, under base.
    static std::optional<PrivateFolder> create(const std::filesystem::path& base);

    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    const std::filesystem::path& hostPath() const { return host_; }
    // How the program names it: a drive letter and a path ending in "\".
    const std::string& dosName() const { return dosName_; }
    void setDosName(std::string name) { dosName_ = std::move(name); }

private:
    explicit PrivateFolder(std::filesystem::path host) : host_(std::move(host)) {}
    void removeNow() noexcept;

    std::filesystem::path host_;
    std::string dosName_;
};

}  // namespace talverine::platform
