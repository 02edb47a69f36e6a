#pragma once
// A temporary folder that lives as long as the fuzzing process: one folder
// reused by every input keeps each run fast, and it goes when the process
// ends normally.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace talverine::fuzz {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "talverine-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace talverine::fuzz
