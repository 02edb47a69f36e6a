/*
 * Checks that a DeferredPrinter calls its factory once, when it is first needed, and from then on
 * passes output and problems through the one printer it got.
 */
#include "host/deferred_printer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/fake_platform.hpp"

namespace talverine::platform {
namespace {

using testing::CapturingPrinter;

TEST(DeferredPrinter, IsMadeOnceWhenTheFirstOutputBeginsAndPassesEverythingOn) {
    int made = 0;
    CapturingPrinter* capture = nullptr;
    DeferredPrinter printer([&] {
        ++made;
        auto real = std::make_unique<CapturingPrinter>();
        // Ownership goes to the DeferredPrinter, so this raw pointer is good only while that
        // object lives.
        capture = real.get();
        return real;
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(printer.problem(), "");

    for (const char* text : {"first\r\n", "second\r\n"}) {
        ASSERT_TRUE(printer.begin());
        EXPECT_TRUE(printer.send(text));
        EXPECT_TRUE(printer.end());
    }
    EXPECT_EQ(made, 1);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->outputs, (std::vector<std::string>{"first\r\n", "second\r\n"}));

    // Refusing after two good outputs shows that the problem text now comes from the real printer;
    // before one was made it was empty.
    capture->refuseBegin = true;
    EXPECT_FALSE(printer.begin());
    EXPECT_EQ(printer.problem(), "the printer is not ready");
}

// Where the outputs go is asked before the first one begins: that makes
// the printer, once.
TEST(DeferredPrinter, IsMadeWhenAskedWhereItPrints) {
    int made = 0;
    DeferredPrinter printer([&] {
        ++made;
        return std::make_unique<CapturingPrinter>();
    });
    // Asking about cancelling must not make the printer, while file() does, and begin() then uses
    // that same one.
    EXPECT_FALSE(printer.cancelled());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(printer.file(), std::filesystem::path());
    EXPECT_TRUE(printer.begin());
    EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace talverine::platform
