/*
 * Checks that the print module is loaded from an exact path, that a failure to load is explained
 * in words, and that LazyCupsPrinter copes with both outcomes. PrintModuleLoader supplies the
 * module or a problem text; the printer asks it when output is printed and otherwise sends the
 * output to a fallback SystemPrinter. That fallback writes to a file in a temporary folder, where
 * the tests read what arrived. One test changes the process's environment and must put it back
 * before it can leave early.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/lazy_cups_printer.hpp"
#include "platform/print_module.hpp"
#include "platform/system_printer.hpp"
#include "support/built_print_module.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_folder.hpp"

namespace talverine::platform {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Where the C library itself was loaded from: a real library that is no
// print module.
fs::path cLibrary() {
    // dladdr() tells which loaded object holds the address of strlen. An empty path stands for
    // failure, which the caller must check.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&std::strlen), &info) == 0 || info.dli_fname == nullptr) return {};
    // Links are resolved, so the path is absolute and has a folder, as the loader requires.
    return fs::canonical(info.dli_fname);
}

TEST(PrintModuleLoader, LoadsTheBuiltModuleOnceAndDrawsWithIt) {
    PrintModuleLoader& loader = testing::builtPrintModule();
    const PrintModule* module = loader.module();
    ASSERT_NE(module, nullptr) << loader.problem();
    // The same pointer on a second call shows that the loaded module is kept.
    EXPECT_EQ(loader.module(), module);
    EXPECT_EQ(loader.problem(), "");

    const std::unique_ptr<PdfDocument> pdf = module->pdfDocument(595, 842, "a test");
    pdf->text(72, 72, "Fr\u00E9d\u00E9ric", FontStyle{"DejaVu Sans", 12});
    EXPECT_GT(pdf->textWidth("Fr\u00E9d\u00E9ric", FontStyle{"DejaVu Sans", 12}), 0);
    // Text is drawn and measured before finish(), which yields the document's bytes or nothing.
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
    const fs::path garbage = temp.path() / "talverine-print.so";
    testing::writeFile(garbage, "not a library");
    const fs::path libc = cLibrary();
    ASSERT_FALSE(libc.empty());
    // The cases fail at different stages: no file, a file that is no library, a library that loads
    // but is no print module, and two paths refused for lack of a folder. For garbage the expected
    // text is merely its path, since the system's wording follows it.
    const struct {
        fs::path file;
        std::string problem;
    } cases[] = {
        {temp.path() / "missing.so", "cannot open shared object file"},
        {garbage, garbage.string()},
        {libc, libc.string() + " is not a talverine print module"},
        {libc.filename(), "the folder of the program cannot be told"},
        {{}, "the folder of the program cannot be told"},
    };
    for (const auto& c : cases) {
        PrintModuleLoader loader(c.file);
        EXPECT_EQ(loader.module(), nullptr) << c.file;
        EXPECT_TRUE(contains(loader.problem(), c.problem)) << c.file << ": " << loader.problem();
        // Asking again after a failure still gives null.
        EXPECT_EQ(loader.module(), nullptr) << c.file;
    }
}

// The members are initialised in the order they are declared: the device path needs the folder,
// and the fallback needs both, so they must not be reordered.
class LazyCupsPrinterTest : public ::testing::Test {
protected:
    static bool print(Printer& printer, std::string_view bytes) {
        // The results are kept and end() stands first in the final condition, so a job is closed
        // even when begin() or send() failed.
        const bool begun = printer.begin();
        const bool sent = printer.send(bytes);
        return printer.end() && begun && sent;
    }

    testing::TempFolder temp_;
    fs::path device_ = temp_.path() / "LPT1.PRN";
    SystemPrinter fallback_{device_.string(), "", temp_.path()};
};

TEST_F(LazyCupsPrinterTest, WithoutTheModuleGoesToTheFallbackAndSaysSo) {
    PrintModuleLoader loader(temp_.path() / "missing.so");
    LazyCupsPrinter printer(loader, fallback_, {});
    // Nothing has been printed yet, so there is no notice, although the module is already missing.
    EXPECT_EQ(printer.notice(), "");
    EXPECT_TRUE(print(printer, "first\r\n\x0c"));
    // The second job must be added after the first in the device file, which the comparison of the
    // whole file below shows.
    EXPECT_TRUE(print(printer, "second\r\n\x0c"));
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
    const char* kept = std::getenv("CUPS_SERVER");
    // The value is copied because setenv() may invalidate the pointer from getenv(). The pointer
    // itself still tells an unset variable from an empty one.
    const std::string earlier = kept != nullptr ? kept : "";
    ::setenv("CUPS_SERVER", (temp_.path() / "no-scheduler.sock").c_str(), 1);
    PrintModuleLoader& loader = testing::builtPrintModule();
    LazyCupsPrinter printer(loader, fallback_, {});
    EXPECT_TRUE(print(printer, "report\r\n\x0c"));
    // The variable is restored before the assertion below, which would leave the test on failure
    // and carry the changed setting into later tests.
    if (kept != nullptr)
        ::setenv("CUPS_SERVER", earlier.c_str(), 1);
    else
        ::unsetenv("CUPS_SERVER");
    ASSERT_NE(loader.module(), nullptr) << loader.problem();
    // The output reached the fallback through the module's own printer, so the lazy printer has no
    // missing module to report.
    EXPECT_EQ(printer.notice(), "");
    EXPECT_EQ(testing::readFile(device_), "report\r\n\x0c");
}

}  // namespace
}  // namespace talverine::platform
