#pragma once
// Reads a PDF back with poppler's command-line tools (poppler-utils), as a
// person would see it: its text page by page, its page count and sizes, a
// page as an image.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace talverine::testing {

// What a shell command writes to its standard output; nothing when it
// cannot be run or fails.
inline std::optional<std::string> commandOutput(const std::string& command) {
    struct Close {
        int* status;
        void operator()(std::FILE* pipe) const { *status = ::pclose(pipe); }
    };
    int status = -1;
    std::string out;
    {
        const std::unique_ptr<std::FILE, Close> pipe(::popen(command.c_str(), "r"), Close{&status});
        if (!pipe) return std::nullopt;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, got);
    }
    if (status != 0) return std::nullopt;
    return out;
}

inline std::string shellQuoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// True when pdfinfo, pdftotext and pdftoppm can be run.
inline bool popplerInstalled() {
    return commandOutput("command -v pdfinfo && command -v pdftotext && command -v pdftoppm").has_value();
}

// pdfinfo's report ("Pages:          13", "Page size:      842 x 595 pts (A4)").
inline std::string pdfInfo(const std::filesystem::path& pdf) {
    return commandOutput("pdfinfo " + shellQuoted(pdf) + " 2>/dev/null").value_or("");
}

// The text of one page (from 1), in reading order; with `layout` as the
// lines stand on the page.
inline std::string pdfPageText(const std::filesystem::path& pdf, int page, bool layout = false) {
    const std::string number = std::to_string(page);
    return commandOutput(std::string("pdftotext") + (layout ? " -layout" : "") + " -f " + number + " -l " + number +
                         " " + shellQuoted(pdf) + " - 2>/dev/null")
        .value_or("");
}

}  // namespace talverine::testing
