/*
 * Checks where SystemPrinter sends printed output and how it behaves when the receiver fails,
 * stalls or is interrupted. The setting decides the way: a plain path is appended to, text after a
 * bar is run as a shell command, and an empty setting looks for lp on the search path and falls
 * back to LPT1.PRN in the working folder. An output goes through begin, send and end; a failed
 * command shows at the latest in end, and problem() says what went wrong. The later tests use real
 * signals and child processes, with Interrupter to disturb the waiting thread and processExists to
 * see that the command is gone.
 */
#include "host/system_printer.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/fake_platform.hpp"
#include "support/hang_guard.hpp"

namespace talverine::platform {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SystemPrinterTest : public ::testing::Test {
protected:
    // One whole printed output; true when it reached the printer.
    static bool print(SystemPrinter& printer, std::string_view bytes) {
        // The three results are taken one by one and end is always called, so a failed send does
        // not leave a command running.
        const bool begun = printer.begin();
        const bool sent = printer.send(bytes);
        return printer.end() && begun && sent;
    }

    // Quotes a path for the shell, so that spaces or signs in it stay part of one word. The path
    // must hold no single quote itself.
    static std::string quoted(const fs::path& path) {
        std::string text(1, '\'');
        text += path.string();
        text += '\'';
        return text;
    }

    testing::TempFolder temp_;
    // Taken from temp_, so it has to be declared after it.
    fs::path folder_ = fs::canonical(temp_.path());
    testing::HangGuard guard_;
};

TEST_F(SystemPrinterTest, APathCollectsEveryOutputInTurn) {
    const fs::path device = folder_ / "printer.out";
    SystemPrinter printer(device.string(), "", folder_);
    EXPECT_EQ(printer.destination(), device.string());
    EXPECT_TRUE(print(printer, "first\r\n\x0c"));
    EXPECT_TRUE(print(printer, "second\r\n\x0c"));
    EXPECT_EQ(printer.problem(), "");
    // The escape \x0c takes in as many hex digits as follow it. It ends here because s is none; a
    // second text that began with a letter from a to f would be swallowed.
    EXPECT_EQ(testing::readFile(device), "first\r\n\x0csecond\r\n\x0c");
}

TEST_F(SystemPrinterTest, ADeviceThatCannotBeOpenedIsAProblem) {
    ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    fs::create_directories(folder_ / "folder");
    // A pipe that nobody reads must not hang the program.
    for (const char* name : {"missing/lpt1", "pipe", "folder"}) {
        const fs::path device = folder_ / name;
        SystemPrinter printer(device.string(), "", folder_);
        // Opening fails in begin itself, for a missing folder, a pipe without a reader and a
        // folder alike, and send and end then fail too.
        EXPECT_FALSE(printer.begin()) << name;
        EXPECT_PRED2(contains, printer.problem(), device.string());
        EXPECT_FALSE(printer.send("x")) << "nothing is sent after a failed begin";
        EXPECT_FALSE(printer.end()) << name;
    }
}

TEST_F(SystemPrinterTest, ACommandTakesEachOutputOnItsInput) {
    const fs::path out = folder_ / "printed";
    // The command is run anew for each output, so it must append: with a single > the second
    // output would replace the first.
    SystemPrinter printer("|cat >> " + quoted(out), "", folder_);
    EXPECT_EQ(printer.destination(), "|cat >> " + quoted(out));
    EXPECT_TRUE(print(printer, "one\r\n"));
    EXPECT_EQ(testing::readFile(out), "one\r\n") << "the output is complete once end returns";

    // An output left open is ended before the next one begins.
    ASSERT_TRUE(printer.begin());
    ASSERT_TRUE(printer.send("two"));
    EXPECT_TRUE(print(printer, "three"));
    // The file shows both halves of the rule: "two" was finished by the begin inside print, and
    // "three" came after it from a command of its own.
    EXPECT_EQ(testing::readFile(out), "one\r\ntwothree");
}

TEST_F(SystemPrinterTest, AFailedCommandIsReportedWithWhatItSaid) {
    struct Case {
        const char* setting;
        const char* problem;
    };
    // In the second case cat takes the input first, so the output is not cut off before the
    // command gives its status, and what it wrote to its error output appears in brackets. In the
    // last case $$ is the shell's own process number, so the shell kills itself. The third text
    // stops at the bracket because the shell's wording differs between systems.
    const Case cases[] = {
        {"|exit 1", "the print command ended with status 1"},
        {"|cat >/dev/null; echo out of paper >&2; exit 3", "the print command ended with status 3 (out of paper)"},
        {"|talverine-no-such-command", "the print command could not be started ("},
        {"|kill -9 $$", "the print command was stopped by signal 9"},
    };
    for (const auto& c : cases) {
        SystemPrinter printer(c.setting, "", folder_);
        // begin succeeds even for a command that does not exist; the failure is known only when
        // the command has ended.
        EXPECT_TRUE(printer.begin()) << c.setting;
        // The result is left out of the test: it depends on whether the command is already gone
        // when the byte is written.
        printer.send("x");
        EXPECT_FALSE(printer.end()) << c.setting;
        EXPECT_PRED2(contains, printer.problem(), c.problem);
    }
    // A bar with nothing after it names no command, which is a problem of its own.
    SystemPrinter none("|", "", folder_);
    EXPECT_FALSE(print(none, "x"));
    EXPECT_PRED2(contains, none.problem(), "no print command");
}

TEST_F(SystemPrinterTest, ACommandThatStopsReadingFailsTheOutputOnly) {
    // With no new action given, sigaction only reads the present one, to be compared at the end.
    struct sigaction before {};
    ::sigaction(SIGPIPE, nullptr, &before);
    const fs::path out = folder_ / "head";
    SystemPrinter printer("|head -c 10 > " + quoted(out), "", folder_);
    ASSERT_TRUE(printer.begin());
    const std::string line(4096, 'x');
    bool refused = false;
    // 1024 lines of 4096 bytes are four megabytes. The first ones may still fit in the pipe after
    // head has its ten bytes, so the refusal comes at some later line and the loop stops there.
    for (int i = 0; i < 1024 && !refused; ++i) refused = !printer.send(line);
    EXPECT_TRUE(refused) << "four megabytes went to a command that read ten bytes";
    EXPECT_FALSE(printer.end());
    EXPECT_PRED2(contains, printer.problem(), "takes no more");
    EXPECT_EQ(testing::readFile(out), std::string(10, 'x'));

    struct sigaction after {};
    ::sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "SIGPIPE is handled as before";
}

// Interrupts the waits of the thread that builds it with SIGUSR1, as
// signals do that arrive while the printer holds the program. Without
// `ending`: every 50 ms until it goes. With it: once, after 200 ms, having
// set it, as when the program is to end.
class Interrupter {
public:
    // The handler is installed before the thread starts, because SIGUSR1 would end the whole
    // process by default.
    explicit Interrupter(std::atomic<bool>* ending = nullptr) : target_(::pthread_self()) {
        struct sigaction action {};
        // The handler does nothing; its use is to make a blocking call return early with EINTR.
        // The flags stay zero, without SA_RESTART, or the system would resume many of those calls
        // by itself and the printer would notice nothing.
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &previous_);
        thread_ = std::thread([this, ending] {
            // The flag is set before the signal goes out, so that a wait cut short by it finds the
            // program ending when it asks.
            if (ending != nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                *ending = true;
                ::pthread_kill(target_, SIGUSR1);
                return;
            }
            while (!done_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ::pthread_kill(target_, SIGUSR1);
            }
        });
    }
    // The thread is joined before the old handler returns: a signal sent later would meet the
    // default action and end the test program.
    ~Interrupter() {
        done_ = true;
        thread_.join();
        ::sigaction(SIGUSR1, &previous_, nullptr);
    }
    Interrupter(const Interrupter&) = delete;
    Interrupter& operator=(const Interrupter&) = delete;

private:
    pthread_t target_;
    struct sigaction previous_ {};
    // Written by the destructor and read by the thread, hence atomic.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Signal 0 is not delivered; kill only tells whether the process can be found. One that has ended
// but was not waited for still counts as there, so false also means that it was reaped. Numbers of
// zero or less would address process groups and are ruled out, and a missing or empty file gives
// false.
bool processExists(const fs::path& pidFile) {
    std::ifstream in(pidFile);
    pid_t pid = 0;
    return in >> pid && pid > 0 && ::kill(pid, 0) == 0;
}

TEST_F(SystemPrinterTest, AnEndingProgramStopsACommandThatTakesNothing) {
    const fs::path pidFile = folder_ / "pid";
    std::atomic<bool> ending{false};
    // exec puts sleep in the place of the shell under the same process number, so the file written
    // before it names the process that must be gone.
    SystemPrinter printer("|echo $$ > " + quoted(pidFile) + "; exec sleep 30", "", folder_,
                          [&] { return ending.load(); });
    ASSERT_TRUE(printer.begin());
    const auto start = std::chrono::steady_clock::now();
    {
        // One signal, as the program gets: it cuts the write short after
        // the bytes the pipe took.
        const Interrupter signal(&ending);
        EXPECT_FALSE(printer.send(std::string(4 << 20, 'x'))) << "more than a pipe holds, to a command that sleeps";
    }
    EXPECT_FALSE(printer.end());
    // Well under the 30 seconds of sleep, so the command was stopped and not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(processExists(pidFile)) << "the command is stopped and waited for";
}

TEST_F(SystemPrinterTest, TheUserCanGiveUpAnOutputThatACommandDoesNotTake) {
    // One that never reads, one that reads but never ends, and one that
    // will not stop when told.
    for (const char* command : {"exec sleep 30", "cat > /dev/null; exec sleep 30", "trap '' TERM; sleep 30"}) {
        SCOPED_TRACE(command);
        const fs::path pidFile = folder_ / "pid";
        // A number left by the command before must not be taken for this one's.
        fs::remove(pidFile);
        // The third command ignores TERM, and the sleep it starts inherits that, so only a
        // stronger signal ends it.
        SystemPrinter printer("|echo $$ > " + quoted(pidFile) + "; " + command, "", folder_);
        int asked = 0;
        // The answer is yes on the 10th, 20th and 30th question and so on, and no in between. The
        // output thus gets going first, and a single yes must be enough although the next answer
        // is no again.
        printer.cancelWhen([&] { return ++asked % 10 == 0; });
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(printer.begin());
        // The result varies with the command: cat may take the whole megabyte, while sleep reads
        // nothing.
        printer.send(std::string(1 << 20, 'x'));
        EXPECT_FALSE(printer.end());
        EXPECT_TRUE(printer.cancelled());
        EXPECT_EQ(printer.problem(), "printing was cancelled");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_FALSE(processExists(pidFile)) << "the command is stopped and waited for";
    }
}

TEST_F(SystemPrinterTest, ASignalThatDoesNotEndTheProgramLeavesTheOutputWhole) {
    const fs::path out = folder_ / "printed";
    // For 0.3 seconds nobody reads, so a megabyte fills the pipe and the write has to wait while
    // about six signals arrive, one every 50 ms.
    SystemPrinter printer("|sleep 0.3; cat > " + quoted(out), "", folder_, [] { return false; });
    const std::string bytes(1 << 20, 'x');
    {
        const Interrupter signals;
        EXPECT_TRUE(print(printer, bytes));
    }
    // A write that is taken up at the wrong place after a signal would lose or repeat bytes, and
    // the size would show it.
    EXPECT_EQ(testing::readFile(out).size(), bytes.size());
}

TEST_F(SystemPrinterTest, AnOutputEndedAsTheProgramEndsIsNotPrinted) {
    // Only the end of its input makes the pipeline write: a whole output
    // is printed, or none.
    const fs::path out = folder_ / "printed";
    bool ending = false;
    // The second part collects its input until that ends and only then writes the file. Were just
    // the first cat stopped, the second part would see an ordinary end and print "half an output".
    SystemPrinter printer("|cat | { data=$(cat); printf %s \"$data\" > " + quoted(out) + "; }", "", folder_,
                          [&] { return ending; });
    ASSERT_TRUE(printer.begin());
    ASSERT_TRUE(printer.send("half an output"));
    ending = true;
    EXPECT_FALSE(printer.end());
    // Gives a process that was left over the time to write the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(out)) << "every process of the command is stopped, not only the first";

    // The same printer goes on working after an output that was stopped.
    ending = false;
    EXPECT_TRUE(print(printer, "whole"));
    EXPECT_EQ(testing::readFile(out), "whole");
}

TEST_F(SystemPrinterTest, UnsetPrintsWithTheLpOnTheSearchPath) {
    const fs::path out = folder_ / "lp.out";
    // The first lp on the path cannot be run and is passed over.
    testing::writeFile(folder_ / "first/lp", "not a program");
    testing::writeFile(folder_ / "bin/lp", "#!/bin/sh\ncat > " + quoted(out) + "\n");
    fs::permissions(folder_ / "bin/lp", fs::perms::owner_all);
    // The empty entry between the two colons must not end the search: bin comes after it and its
    // lp is the one found.
    const std::string searchPath = (folder_ / "first").string() + "::" + (folder_ / "bin").string();

    SystemPrinter printer("", searchPath, folder_);
    EXPECT_EQ(printer.destination(), (folder_ / "bin/lp").string());
    EXPECT_TRUE(print(printer, "to lp\r\n"));
    EXPECT_EQ(testing::readFile(out), "to lp\r\n");
    // The file in the working folder is only for when there is no lp.
    EXPECT_FALSE(fs::exists(folder_ / "LPT1.PRN"));
}

TEST_F(SystemPrinterTest, UnsetWithoutLpAppendsToLpt1InTheWorkingFolder) {
    // The folder on the search path exists but is empty, so the search runs to its end without an
    // lp.
    fs::create_directories(folder_ / "bin");
    SystemPrinter printer("", (folder_ / "bin").string(), folder_);
    EXPECT_EQ(printer.destination(), (folder_ / "LPT1.PRN").string());
    EXPECT_TRUE(print(printer, "a\r\n"));
    EXPECT_TRUE(print(printer, "b\r\n"));
    EXPECT_EQ(testing::readFile(folder_ / "LPT1.PRN"), "a\r\nb\r\n");
}

}  // namespace
}  // namespace talverine::platform
