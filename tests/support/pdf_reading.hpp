#pragma once
// Reads a PDF back with poppler's command-line tools (poppler-utils), as a
// person would see it: its text page by page, its page count and sizes, a
// page as an image.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A word of a page and its box, in points from the top left corner.
struct PdfWord {
    std::string text;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The words of one page, as pdftotext -bbox finds them.
inline std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf, int page) {
    const std::string number = std::to_string(page);
    const std::string xml = commandOutput("pdftotext -bbox -f " + number + " -l " + number + " " + shellQuoted(pdf) +
                                          " - 2>/dev/null")
                                .value_or("");
    std::vector<PdfWord> words;
    for (std::size_t at = xml.find("<word "); at != std::string::npos; at = xml.find("<word ", at + 1)) {
        const auto value = [&](std::string_view name) {
            const std::size_t start = xml.find(std::string(name) + "=\"", at) + name.size() + 2;
            return std::stod(xml.substr(start, xml.find('"', start) - start));
        };
        const std::size_t textStart = xml.find('>', at) + 1;
        words.push_back({xml.substr(textStart, xml.find("</word>", textStart) - textStart), value("xMin"),
                         value("yMin"), value("xMax"), value("yMax")});
    }
    return words;
}

// One page as a grey image (pdftoppm at `dpi`): width, height and one byte
// a pixel, 0 black to 255 white; empty when it cannot be made.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::string pixels;
    int at(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]); }
};

inline GreyImage pdfPageImage(const std::filesystem::path& pdf, int page, int dpi) {
    const std::string number = std::to_string(page);
    const std::string pgm = commandOutput("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + number + " -l " +
                                          number + " " + shellQuoted(pdf) + " 2>/dev/null")
                                .value_or("");
    // A binary PGM: "P5", width, height, the largest value, one blank, then
    // the pixels.
    GreyImage image;
    int largest = 0;
    int read = 0;
    if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &image.width, &image.height, &largest, &read) != 3 ||
        largest != 255)
        return {};
    image.pixels = pgm.substr(static_cast<std::size_t>(read) + 1);
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return {};
    return image;
}

}  // namespace talverine::testing
