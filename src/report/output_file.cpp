#include "report/output_file.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.hpp"
#include "run/output_name.hpp"
#include "run/run_stop.hpp"
#include "ui/existence.hpp"
#include "ui/furniture.hpp"

namespace talverine::report {

namespace {

// Tries of a free temporary name before the folder counts as unusable.
constexpr int kTemporaryNames = 1000;

// The folder part of a DOS path, with its separator or drive colon; "."
// for a bare file name.
std::string folderOf(std::string_view path) {
    const auto separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos) return std::string(path.substr(0, separator + 1));
    if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
    return ".";
}

std::string_view lastComponent(std::string_view path) {
    const auto separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos) return path.substr(separator + 1);
    if (path.size() >= 2 && path[1] == ':') return path.substr(2);
    return path;
}

// Both names stand for one file: the same existing file, or one name in
// one folder, spelled alike but for letter case, for a file still to come.
bool sameFileName(const platform::Disk& disk, std::string_view a, std::string_view b) {
    if (disk.sameFile(a, b)) return true;
    const std::string_view nameA = lastComponent(a), nameB = lastComponent(b);
    return !nameA.empty() && platform::upperCased(nameA) == platform::upperCased(nameB) &&
           disk.sameFile(folderOf(a), folderOf(b));
}

bool namesRunFile(const run::Run& run) {
    const std::vector<std::string> files = run.filesNotToOverwrite();
    return std::any_of(files.begin(), files.end(),
                       [&](const std::string& file) { return sameFileName(run.platform.disk, run.outputFile, file); });
}

// The overwrite question of the file-name prompt, asked once more.
bool overwriteConfirmed(run::Run& run) {
    platform::Screen& screen = run.platform.screen;
    const std::string question = run.outputFile + " already exists.  Overwrite it? (Y/N) ";
    ui::setColors(screen, run.context.NormalColors);
    screen.writeAt(18, 15, question);
    const platform::KeyCode key = ui::getKey(run.platform);
    ui::setColors(screen, run.context.NormalColors);
    const int lastRow =
        std::min<int>(platform::kScreenRows, 18 + static_cast<int>((14 + question.size() - 1) / platform::kScreenCols));
    for (int row = 18; row <= lastRow; ++row) screen.writeAt(row, 1, std::string(platform::kScreenCols, ' '));
    return key == 'Y' || key == 'y';
}

// The file being written under a temporary name in the folder of
// OutputFile; removed unless it has taken its real name.
class TemporaryFile {
public:
    explicit TemporaryFile(const platform::Disk& disk) : disk_(disk) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        made_.file.reset();
        if (!path_.empty() && !renamed_) disk_.removeIfSame(path_, made_.identity);
    }

    // Made under the first free name, never through whatever stands under
    // a name already (a link, a pipe, a file of someone else's).
    bool create(const run::Run& run) {
        std::string folder = folderOf(run.outputFile);
        if (folder == ".") folder.clear();
        for (int i = 0; i < kTemporaryNames; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "TVW%05d.TMP", i);
            const std::string candidate = folder + name;
            made_ = disk_.createNew(candidate);
            if (made_.file) {
                path_ = candidate;
                return true;
            }
            // Not a name in use: the folder takes no file.
            if (made_.occupant.empty()) return false;
        }
        return false;
    }
    platform::File& file() { return *made_.file; }
    bool close() {
        const bool closed = made_.file->close();
        made_.file.reset();
        return closed;
    }
    bool renameTo(std::string_view name) {
        renamed_ = disk_.rename(path_, name);
        return renamed_;
    }

private:
    const platform::Disk& disk_;
    std::string path_;
    platform::WorkFileResult made_;
    bool renamed_ = false;
};

}  // namespace

bool writeOutputFile(run::Run& run, const FileContent& content) {
    platform::Platform& platform = run.platform;
    const platform::Disk& disk = platform.disk;
    const std::string& name = run.outputFile;

    // The file-name prompt takes an empty line as it comes.
    if (name.empty()) throw run::dataProblem({"No file name was given, so the report was not written."});
    const auto target = disk.resolveForCreate(name);
    const auto dataFolder = disk.resolveExisting(run.dataDirectory);
    const run::OutputClash clash =
        target ? run::outputClash(*target, dataFolder.value_or(std::filesystem::path()), run.treeCache)
               : run::OutputClash::None;
    if (clash == run::OutputClash::InsideTreeCache)
        throw run::dataProblem({"Report not written: " + name + " lies inside the tree cache."});
    if (clash == run::OutputClash::DatabaseName || namesRunFile(run))
        throw run::dataProblem({"Report not written: " + name + " is a PAF or work file."});
    if (run.outputDeclined && ui::FileExists(disk, name) && !overwriteConfirmed(run)) return false;
    run.outputDeclined = false;

    const std::string cannotCreate = "The file " + name + " could not be created.";
    if (disk.isSpecialFile(name)) throw run::dataProblem({"Report not written: " + name + " is a device, not a file."});
    if (ui::DirExists(disk, name) || !disk.resolveForCreate(name)) throw run::dataProblem({cannotCreate});
    TemporaryFile file(disk);
    if (!file.create(run)) throw run::dataProblem({cannotCreate});
    std::optional<std::string> unreadable;
    bool written = false;
    {
        platform::BufferedWriter out(file.file());
        unreadable = content(out);
        written = !unreadable && out.flush();
    }
    if (!file.close()) written = false;
    if (unreadable) throw run::dataProblem({*unreadable});
    if (!written) throw run::dataProblem({"The file " + name + " could not be written; the disk may be full."});
    if (!file.renameTo(name)) throw run::dataProblem({cannotCreate});
    return true;
}

}  // namespace talverine::report
