/*
 * Checks how a print module is loaded from a file, when it is refused, and how it is used to draw
 * and print. A PrintModuleLoader is given a path and asked for module(), which gives null when the
 * module cannot be had; problem() then tells why in words. The cases go from a good module through
 * files that are no module to folders and files with the wrong mode, kind or owner.
 * LazyCupsPrinter is then set between a loader and a SystemPrinter as its fallback, and the
 * fallback's device file shows where the output went.
 */
#include "host/print_module_loader.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/lazy_cups_printer.hpp"
#include "host/system_printer.hpp"
#include "support/built_print_module.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_folder.hpp"
#include "support/unprivileged.hpp"

namespace talverine::platform {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Where the C library itself was loaded from: a real library that is no
// print module.
fs::path cLibrary() {
    // dladdr finds the loaded library that holds the address of strlen. Its path is made canonical
    // because a C library is often reached through links, and the loader would then refuse it for
    // being a link and not for being no print module. An empty path means the library was not
    // found, which the caller asserts against.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&std::strlen), &info) == 0 || info.dli_fname == nullptr) return {};
    return fs::canonical(info.dli_fname);
}

TEST(PrintModuleLoader, LoadsTheBuiltModuleOnceAndDrawsWithIt) {
    PrintModuleLoader& loader = testing::builtPrintModule();
    const PrintModule* module = loader.module();
    ASSERT_NE(module, nullptr) << loader.problem();
    // The second request must give the very same pointer: a module once loaded is kept by its
    // loader.
    EXPECT_EQ(loader.module(), module);
    EXPECT_EQ(loader.problem(), "");

    const std::unique_ptr<PdfDocument> pdf = module->pdfDocument(595, 842, "a test");
    pdf->text(72, 72, "Fr\u00E9d\u00E9ric", FontStyle{"DejaVu Sans", 12});
    EXPECT_GT(pdf->textWidth("Fr\u00E9d\u00E9ric", FontStyle{"DejaVu Sans", 12}), 0);
    const auto bytes = pdf->finish();
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->starts_with("%PDF-"));

    EXPECT_GT(module->systemPaper().width, 0);
}

// A module that cannot be had is told in words, and never loaded from
// anywhere but the path given: a name without a folder would be looked for
// along LD_LIBRARY_PATH, so even the C library's own name is refused.
TEST(PrintModuleLoader, TellsWhyAModuleCannotBeHad) {
    testing::TempFolder temp;
    // It has the name of a module and passes the checks of folder and file, so it fails only at
    // the loading itself.
    const fs::path garbage = temp.path() / "talverine-print.so";
    testing::writeFile(garbage, "not a library");
    const fs::path libc = cLibrary();
    ASSERT_FALSE(libc.empty());
    // The problems are compared by part, because the system's own words follow some of them: "No
    // such file" is only the start of its text. A missing folder is named itself, not the module
    // that would be in it. The last two paths, a bare file name and an empty path, have no folder
    // part and so get the same answer.
    const struct {
        fs::path file;
        std::string problem;
    } cases[] = {
        {temp.path() / "missing.so", (temp.path() / "missing.so").string() + " cannot be opened: No such file"},
        {temp.path() / "missing" / "talverine-print.so",
         "the folder " + (temp.path() / "missing").string() + " cannot be opened: No such file"},
        {garbage, garbage.string() + " is not a library the program can load: "},
        {libc, libc.string() + " is not a talverine print module"},
        {TALVERINE_OTHER_BUILD_MODULE_FILE,
         std::string(TALVERINE_OTHER_BUILD_MODULE_FILE) + " was built for another version of talverine"},
        {libc.filename(), "the folder of the program cannot be told"},
        {{}, "the folder of the program cannot be told"},
    };
    for (const auto& c : cases) {
        PrintModuleLoader loader(c.file);
        EXPECT_EQ(loader.module(), nullptr) << c.file;
        EXPECT_TRUE(contains(loader.problem(), c.problem)) << c.file << ": " << loader.problem();
        // A failure holds: asking the same loader again gives null too.
        EXPECT_EQ(loader.module(), nullptr) << c.file;
    }
}

// Code is loaded only from a folder and a file that belong to root or to
// the user and that no one else may write to, never through a link: what
// is refused is named, and why, and nothing of it is loaded.
TEST(PrintModuleLoader, RefusesAModuleOthersCouldHavePutThere) {
    testing::TempFolder temp;
    const fs::path built = TALVERINE_PRINT_MODULE_FILE;
    // Makes a folder with its own copy of the good module, so that the modes alone decide the
    // outcome. They are set by explicit calls after the making, because the umask could take the
    // write bits of group and others from a folder as it is created.
    const auto folderWith = [&](const std::string& name, fs::perms folderMode, fs::perms fileMode) {
        const fs::path folder = temp.path() / name;
        fs::create_directory(folder);
        fs::copy_file(built, folder / "talverine-print.so");
        fs::permissions(folder / "talverine-print.so", fileMode);
        fs::permissions(folder, folderMode);
        return folder;
    };
    using enum fs::perms;
    // This is mode 0755: others may read and enter, and only writing is kept to the owner. Each
    // case below adds one write permission to it, for the folder or for the file.
    const fs::perms ownerOnly = owner_all | group_read | group_exec | others_read | others_exec;
    const fs::path groupFolder = folderWith("group", ownerOnly | group_write, ownerOnly);
    // A sticky folder keeps users from removing each other's files, but anyone may still add one,
    // so it is refused like any other folder that others can write to.
    const fs::path othersFolder = folderWith("others", ownerOnly | others_write | sticky_bit, ownerOnly);
    const fs::path groupFile = folderWith("group-file", ownerOnly, ownerOnly | group_write);
    const fs::path othersFile = folderWith("others-file", ownerOnly, ownerOnly | others_write);
    const fs::path links = folderWith("links", ownerOnly, ownerOnly);
    // The link leads to a good module in the same good folder, so being a link is the only thing
    // wrong with it.
    fs::rename(links / "talverine-print.so", links / "real.so");
    fs::create_symlink("real.so", links / "talverine-print.so");
    // The file behind this link is itself one to refuse, as its group may write to it. The problem
    // expected below names the folder link, which shows that the folder is judged before the file
    // in it.
    fs::create_directory_symlink(groupFile.filename(), temp.path() / "folder-link");
    const fs::path pipe = temp.path() / "pipe";
    fs::create_directory(pipe);
    // Mode 0600 passes the check of who may write, so the pipe is refused for its kind. A plain
    // open for reading would wait here for a writer that never comes.
    ASSERT_EQ(::mkfifo((pipe / "talverine-print.so").c_str(), 0600), 0);

    const std::string othersWrite = ": others than its owner may write to it";
    const struct {
        fs::path file;
        std::string problem;
    } cases[] = {
        {groupFolder / "talverine-print.so", "refused the folder " + groupFolder.string() + othersWrite},
        {othersFolder / "talverine-print.so", "refused the folder " + othersFolder.string() + othersWrite},
        {groupFile / "talverine-print.so", "refused " + (groupFile / "talverine-print.so").string() + othersWrite},
        {othersFile / "talverine-print.so", "refused " + (othersFile / "talverine-print.so").string() + othersWrite},
        {links / "talverine-print.so", "refused " + (links / "talverine-print.so").string() + ": it is a link"},
        {temp.path() / "folder-link" / "talverine-print.so",
         "refused the folder " + (temp.path() / "folder-link").string() + ": it is a link"},
        {pipe / "talverine-print.so",
         "refused " + (pipe / "talverine-print.so").string() + ": it is not an ordinary file"},
    };
    for (const auto& c : cases) {
        PrintModuleLoader loader(c.file);
        EXPECT_EQ(loader.module(), nullptr) << c.file;
        // Here the whole text is compared, so nothing may follow the reason.
        EXPECT_EQ(loader.problem(), c.problem) << c.file;
    }
}

// Only root can give a file to another user; then neither a folder nor a
// module of someone else is loaded from.
TEST(PrintModuleLoader, RefusesAModuleOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
    testing::TempFolder temp;
    const fs::path theirs = temp.path() / "theirs", theirFile = temp.path() / "their-file";
    // Both folders start alike and belong to root. Then one loses its folder and the other only
    // its file to the other user, so each loader meets exactly one wrong owner.
    for (const fs::path& folder : {theirs, theirFile}) {
        fs::create_directory(folder);
        fs::copy_file(TALVERINE_PRINT_MODULE_FILE, folder / "talverine-print.so");
    }
    ASSERT_EQ(::chown(theirs.c_str(), testing::kUnprivilegedUser, testing::kUnprivilegedUser), 0);
    ASSERT_EQ(::chown((theirFile / "talverine-print.so").c_str(), testing::kUnprivilegedUser,
                      testing::kUnprivilegedUser),
              0);
    const std::string notOurs = ": it belongs to neither root nor the user running talverine";
    PrintModuleLoader folder(theirs / "talverine-print.so");
    EXPECT_EQ(folder.module(), nullptr);
    EXPECT_EQ(folder.problem(), "refused the folder " + theirs.string() + notOurs);
    PrintModuleLoader file(theirFile / "talverine-print.so");
    EXPECT_EQ(file.module(), nullptr);
    EXPECT_EQ(file.problem(), "refused " + (theirFile / "talverine-print.so").string() + notOurs);
}

class LazyCupsPrinterTest : public ::testing::Test {
protected:
    // Sends one whole output. end is called first in the last line, so it runs even when begin or
    // send failed and no output is left open.
    static bool print(Printer& printer, std::string_view bytes) {
        const bool begun = printer.begin();
        const bool sent = printer.send(bytes);
        return printer.end() && begun && sent;
    }

    // The order of these members matters: the device path and the fallback are built from the
    // temporary folder, which must exist before them and outlive them.
    testing::TempFolder temp_;
    fs::path device_ = temp_.path() / "LPT1.PRN";
    SystemPrinter fallback_{device_.string(), "", temp_.path()};
};

TEST_F(LazyCupsPrinterTest, WithoutTheModuleGoesToTheFallbackAndSaysSo) {
    PrintModuleLoader loader(temp_.path() / "missing.so");
    LazyCupsPrinter printer(loader, fallback_, {});
    // A missing module is not told of before there is output to print.
    EXPECT_EQ(printer.notice(), "");
    EXPECT_TRUE(print(printer, "first\r\n\x0c"));
    EXPECT_TRUE(print(printer, "second\r\n\x0c"));
    // An output that the fallback took is no problem; the missing module is told of in the notice
    // instead.
    EXPECT_EQ(printer.problem(), "");
    EXPECT_EQ(printer.file(), device_);
    EXPECT_EQ(testing::readFile(device_), "first\r\n\x0csecond\r\n\x0c");
    EXPECT_TRUE(printer.notice().starts_with("printing through CUPS is not available (")) << printer.notice();
    EXPECT_TRUE(contains(printer.notice(), "missing.so")) << printer.notice();
    EXPECT_TRUE(printer.notice().ends_with("); printed output went to " + device_.string())) << printer.notice();
}

// With the module, the output goes to its CUPS printer, which hands it to
// the fallback where no scheduler answers.
TEST_F(LazyCupsPrinterTest, WithTheModulePrintsThroughItsCupsPrinter) {
    // The value is copied into a string because the pointer from getenv may no longer hold after
    // setenv. The test then points CUPS at a socket that does not exist, so that no real scheduler
    // of the machine gets the output.
    const char* kept = std::getenv("CUPS_SERVER");
    const std::string earlier = kept != nullptr ? kept : "";
    ::setenv("CUPS_SERVER", (temp_.path() / "no-scheduler.sock").c_str(), 1);
    PrintModuleLoader& loader = testing::builtPrintModule();
    LazyCupsPrinter printer(loader, fallback_, {});
    EXPECT_TRUE(print(printer, "report\r\n\x0c"));
    // The environment is put back before the assertion below, which leaves the test when it fails
    // and would pass the changed variable on to later tests.
    if (kept != nullptr)
        ::setenv("CUPS_SERVER", earlier.c_str(), 1);
    else
        ::unsetenv("CUPS_SERVER");
    ASSERT_NE(loader.module(), nullptr) << loader.problem();
    // The notice tells of a missing module only, so it stays empty here although the output ended
    // up in the fallback's file.
    EXPECT_EQ(printer.notice(), "");
    EXPECT_EQ(testing::readFile(device_), "report\r\n\x0c");
}

}  // namespace
}  // namespace talverine::platform
