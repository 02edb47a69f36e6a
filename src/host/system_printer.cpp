#include "host/system_printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace talverine::platform {

namespace fs = std::filesystem;

namespace {

bool isExecutable(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The first `name` along a PATH-style list of folders, or nothing.
fs::path findProgram(std::string_view name, std::string_view searchPath) {
    while (!searchPath.empty()) {
        const auto end = searchPath.find(':');
        const std::string_view folder = searchPath.substr(0, end);
        searchPath = end == std::string_view::npos ? std::string_view{} : searchPath.substr(end + 1);
        if (folder.empty()) continue;
        const fs::path candidate = fs::path(folder) / name;
        if (isExecutable(candidate)) return candidate;
    }
    return {};
}

// How long one wait for a print command lasts before the user is asked
// again whether to give the output up.
constexpr int kWaitStepMs = 20;

std::string systemError(std::string_view what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Opens a printer device or a file that collects the printed outputs one
// after the other. Opened without waiting, so that a pipe nobody reads
// fails at once instead of hanging the program; then writes wait as usual.
int openDevice(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return fd;
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Holds SIGPIPE off while bytes go to a command or pipe, so that a reader
// that has gone gives a failed write instead of ending the program.
class PipeSignalIgnored {
public:
    PipeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~PipeSignalIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }
    PipeSignalIgnored(const PipeSignalIgnored&) = delete;
    PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

private:
    struct sigaction previous_ {};
};

// What posix_spawn needs, released on every way out.
class SpawnSetup {
public:
    SpawnSetup() {
        actionsReady_ = ::posix_spawn_file_actions_init(&actions_) == 0;
        attributesReady_ = ::posix_spawnattr_init(&attributes_) == 0;
    }
    ~SpawnSetup() {
        if (actionsReady_) ::posix_spawn_file_actions_destroy(&actions_);
        if (attributesReady_) ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The command reads the printed bytes from `input`; what it says goes
    // to `errors` (or nowhere when that is not open), so it cannot scribble
    // over the screen. It starts with the signals as a fresh program has
    // them, whatever this program catches or holds off, in a process group
    // of its own, so that stopping it stops every process it started.
    bool prepare(int input, int errors) {
        if (!actionsReady_ || !attributesReady_) return false;
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCHLD}) sigaddset(&defaults, signal);
        const bool errorsWanted = errors >= 0;
        return ::posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO) == 0 &&
               ::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
               (errorsWanted ? ::posix_spawn_file_actions_adddup2(&actions_, errors, STDERR_FILENO)
                             : ::posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO)) == 0 &&
               ::posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
               ::posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
               ::posix_spawnattr_setpgroup(&attributes_, 0) == 0 &&
               ::posix_spawnattr_setflags(&attributes_,
                                          POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP) == 0;
    }

    // The process id, or the error number negated.
    int spawn(const char* program, char* const argv[]) {
        pid_t child = -1;
        const int error = ::posix_spawn(&child, program, &actions_, &attributes_, argv, environ);
        return error == 0 ? child : -error;
    }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool actionsReady_ = false;
    bool attributesReady_ = false;
};

// The first line a failed command wrote about itself, in plain ASCII and
// short enough for one screen row; empty when it said nothing.
std::string firstLine(int fd) {
    if (fd < 0) return {};
    char bytes[200];
    const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
    std::string line;
    for (ssize_t i = 0; i < n && bytes[i] != '\n' && line.size() < 60; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        line.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace

SystemPrinter::SystemPrinter(std::string_view setting, std::string_view searchPath, fs::path workingFolder,
                             std::function<bool()> endWanted)
    : endWanted_(std::move(endWanted)) {
    if (!setting.empty() && setting.front() == '|') {
        kind_ = Kind::Command;
        command_ = std::string(setting.substr(1));
    } else if (!setting.empty()) {
        kind_ = Kind::File;
        path_ = fs::path(std::string(setting));
    } else if (fs::path lp = findProgram("lp", searchPath); !lp.empty()) {
        kind_ = Kind::Lp;
        path_ = std::move(lp);
    } else {
        kind_ = Kind::File;
        path_ = workingFolder / "LPT1.PRN";
    }
}

SystemPrinter::~SystemPrinter() { finish(); }

std::string SystemPrinter::destination() const {
    if (kind_ == Kind::Command) return "|" + command_;
    return path_.string();
}

bool SystemPrinter::begin() {
    // An output left unended is ended first, so no command is left behind.
    finish();
    failed_ = false;
    cancelled_ = false;
    problem_.clear();
    if (kind_ != Kind::File) return startCommand();
    const int fd = openDevice(path_);
    if (fd < 0) return fail(systemError("cannot open " + path_.string(), errno));
    out_ = FileDescriptor(fd);
    return true;
}

bool SystemPrinter::startCommand() {
    if (kind_ == Kind::Command && command_.find_first_not_of(' ') == std::string::npos)
        return fail("TALVERINE_PRINTER names no print command after the |");
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return fail(systemError("cannot start " + commandName(), errno));
    FileDescriptor readEnd(pipeEnds[0]);
    FileDescriptor writeEnd(pipeEnds[1]);
    // The program's end of the pipe does not wait for the command, so that
    // an output it does not take can be given up (see send).
    const int flags = ::fcntl(writeEnd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(writeEnd.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(systemError("cannot start " + commandName(), errno));
    // What the command says on failure is kept for the problem text.
    errors_ = FileDescriptor(::memfd_create("talverine-print-errors", MFD_CLOEXEC));
    SpawnSetup setup;
    if (!setup.prepare(readEnd.get(), errors_.get())) return fail("cannot start " + commandName());
    std::string shell = "sh", dashC = "-c", lp = "lp";
    int started;
    if (kind_ == Kind::Lp) {
        char* argv[] = {lp.data(), nullptr};
        started = setup.spawn(path_.c_str(), argv);
    } else {
        char* argv[] = {shell.data(), dashC.data(), command_.data(), nullptr};
        started = setup.spawn("/bin/sh", argv);
    }
    if (started < 0) return fail(systemError("cannot start " + commandName(), -started));
    child_ = started;
    childStopped_ = false;
    out_ = std::move(writeEnd);
    return true;
}

bool SystemPrinter::send(std::string_view bytes) {
    if (failed_) return false;
    if (!out_.isOpen()) return fail("no printed output was begun");
    const PipeSignalIgnored noSignal;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A signal cuts a wait in write short, with part of the bytes
        // written or none; a printer that takes nothing must not hold up
        // the end of the program. finish() stops the command.
        if (ending()) return fail("printing was stopped");
        const ssize_t n = ::write(out_.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (!waitWhileFull()) return false;
            continue;
        }
        if (n < 0) return fail(systemError(commandName() + " takes no more", errno));
        if (n == 0) return fail(commandName() + " takes no more");
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SystemPrinter::end() {
    finish();
    return !failed_;
}

bool SystemPrinter::waitWhileFull() {
    pollfd out{out_.get(), POLLOUT, 0};
    return ::poll(&out, 1, kWaitStepMs) != 0 || !checkCancel();
}

bool SystemPrinter::checkCancel() {
    if (!cancelWanted_ || !cancelWanted_()) return cancelled_;
    if (!cancelled_) {
        fail("printing was cancelled");
        cancelled_ = true;
        stopCommand();
    } else if (child_ > 0) {
        // Asked again: the command did not stop when told.
        ::kill(-child_, SIGKILL);
    }
    return true;
}

void SystemPrinter::stopCommand() {
    if (child_ <= 0 || childStopped_) return;
    childStopped_ = true;
    ::kill(-child_, SIGTERM);
}

void SystemPrinter::finish() {
    // Stopped before its input closes: a command such as lp would otherwise
    // take the end of input for the end of a whole output and print it.
    if (ending()) stopCommand();
    if (out_.isOpen()) {
        const int closed = out_.close() ? 0 : errno;
        if (closed != 0 && !failed_) fail(systemError(commandName() + " did not take the whole output", closed));
    }
    if (child_ > 0) finishCommand();
    errors_ = FileDescriptor();
}

void SystemPrinter::finishCommand() {
    int status = 0;
    pid_t done;
    for (;;) {
        // Without a way to give up, the wait lasts as long as the command.
        done = ::waitpid(child_, &status, cancelWanted_ ? WNOHANG : 0);
        if (done > 0 || (done < 0 && errno != EINTR)) break;
        if (done == 0) {
            checkCancel();
            ::poll(nullptr, 0, kWaitStepMs);
        }
        if (ending()) stopCommand();
    }
    child_ = -1;
    if (cancelled_) return;
    // What the command says about itself outweighs a write it refused.
    if (done < 0) {
        if (!failed_) fail(systemError(commandName(), errno));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        fail(commandName() + " could not be started");
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        fail(commandName() + " ended with status " + std::to_string(WEXITSTATUS(status)));
    } else if (WIFSIGNALED(status)) {
        fail(commandName() + " was stopped by signal " + std::to_string(WTERMSIG(status)));
    } else {
        return;
    }
    if (const std::string said = firstLine(errors_.get()); !said.empty()) problem_ += " (" + said + ")";
}

bool SystemPrinter::fail(std::string problem) {
    failed_ = true;
    problem_ = std::move(problem);
    return false;
}

std::string SystemPrinter::commandName() const {
    switch (kind_) {
        case Kind::Lp: return "lp";
        case Kind::Command: return "the print command";
        case Kind::File: break;
    }
    return path_.string();
}

}  // namespace talverine::platform
