// Whole runs of the program beside the floor (bench/floor.c), on a
// synthetic database of 32767 individuals, side by side in one process run:
// each round runs the floor and then the program for every case, and the
// table gives the medians, their ratio and the peak memory of the runs.
//
//   whole_runs [--rounds N] [--program PATH] [--against PATH]
//
// --program measures another build of talverine (by default the one built
// beside this benchmark). --against runs a second build right after the
// program in every round, for a comparison that the machine's drift
// touches alike, and adds its medians and the program's ratio to them.
// Batch runs are compared by CPU time (user + system, from wait4). The menus
// case runs the program in a pseudo-terminal of 80 x 25 and times, by the
// wall clock, the span from the key that starts "Execution" until the Run
// Again menu shows, beside the wall time of a floor that writes the report
// and the index lines. The paths of the programs come from the build.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kIndividuals = 32767;

struct Sample {
    double ms = 0;        // CPU or wall time, as the case measures
    long peakKb = 0;      // the largest resident set of the process
};

double cpuMs(const struct rusage& usage) {
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::vector<char*> argvOf(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs a program to its end with its output thrown away; CPU time, or wall
// time when asked.
Sample runProcess(std::vector<std::string> arguments, bool wall = false) {
    auto argv = argvOf(arguments);
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "whole_runs: %s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    return {wall ? elapsed : cpuMs(usage), usage.ru_maxrss};
}

// The program in a pseudo-terminal, driven by keys as a person would.
class Terminal {
public:
    explicit Terminal(std::vector<std::string> arguments) {
        auto argv = argvOf(arguments);
        struct winsize size {};
        size.ws_row = 25;
        size.ws_col = 80;
        child_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (child_ < 0) {
            std::perror("forkpty");
            std::exit(1);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        ::close(master_);
    }

    void type(std::string_view keys) {
        if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::exit(1);
    }

    // Reads until `text` has come since the last mark.
    void waitFor(std::string_view text) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (seen_.find(text, mark_) == std::string::npos) {
            if (Clock::now() > deadline || !readSome(100)) {
                std::fprintf(stderr, "whole_runs: the terminal never showed \"%.*s\"\n",
                             static_cast<int>(text.size()), text.data());
                std::exit(1);
            }
        }
    }
    // Reads until nothing has come for a while: the keys sent are taken.
    void waitQuiet() {
        while (readSome(300)) {
        }
    }
    void mark() { mark_ = seen_.size(); }

    // Waits for the end of the program; its peak memory.
    long finish() {
        while (readSome(100)) {
        }
        int status = 0;
        struct rusage usage {};
        ::wait4(child_, &status, 0, &usage);
        child_ = -1;
        return usage.ru_maxrss;
    }

private:
    // False when nothing came within the wait (or the program ended).
    bool readSome(int waitMs) {
        struct pollfd ready {master_, POLLIN, 0};
        if (::poll(&ready, 1, waitMs) <= 0) return false;
        char buffer[65536];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) return false;
        seen_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int master_ = -1;
    pid_t child_ = -1;
    std::string seen_;
    std::size_t mark_ = 0;
};

// From the key that starts "Execution" to the Run Again menu: all
// birthdays with the index, to a plain ASCII file.
Sample menusRun(const std::string& program, const fs::path& data, const fs::path& output) {
    fs::remove(output);
    Terminal terminal({program, data.string()});
    terminal.waitFor("Execution");
    // Modifiers: Create index, back; Print options: plain ASCII file.
    terminal.type("DE0CD");
    terminal.waitFor("Location and name of file");
    terminal.type(output.string() + "\r");
    terminal.waitQuiet();
    terminal.mark();
    const auto start = Clock::now();
    terminal.type("E");
    terminal.waitFor("Again");
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    terminal.waitQuiet();
    terminal.type("0");
    return {elapsed, terminal.finish()};
}

// The database with every live individual born on one day: the sort's
// partition scans then take one element off per pass.
void bornOnOneDay(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const char* name : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"})
        fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing);
    std::fstream indiv(to / "INDIV2.DAT", std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(indiv)), {});
    // 12 March 1900, as packed: year 1900, month code 3, day 12, plain.
    constexpr unsigned char kDate[] = {118, 193, 178, 0};
    constexpr std::size_t kRecord = 92, kBirthAt = 11;
    for (std::size_t at = kRecord; at + kRecord <= bytes.size(); at += kRecord)
        std::memcpy(bytes.data() + at + kBirthAt, kDate, sizeof kDate);
    indiv.seekp(0);
    indiv.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Case {
    std::string name;
    std::vector<std::string> program;    // empty: the menus run
    std::vector<std::string> floorArgs;
    double target = 0;                   // the ratio to meet; 0 none
    int rounds = 0;                      // 0: as many as the others
};

struct Measured {
    std::vector<double> programMs, floorMs;
    long peakKb = 0;
    std::vector<Sample> against;  // of the build given by --against
};

// The arguments of a case for another build of the program.
std::vector<std::string> withProgram(std::vector<std::string> arguments, const std::string& program) {
    if (!arguments.empty()) arguments.front() = program;
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 11;
    std::string program = TALVERINE_PROGRAM;
    std::string against;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--program") program = argv[i + 1];
        if (option == "--against") against = argv[i + 1];
    }

    char folderTemplate[] = "/tmp/talverine-whole-runs-XXXXXX";
    if (::mkdtemp(folderTemplate) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = folderTemplate;
    const fs::path data = work / "db", sameDay = work / "sameday", output = work / "OUT.TXT";
    runProcess({TALVERINE_SYNTH, "--count", std::to_string(kIndividuals), "--seed", "1", "--year", "2026",
                data.string()});
    bornOnOneDay(data, sameDay);

    const std::string floor = TALVERINE_FLOOR, out = output.string();
    const auto batch = [&](std::vector<std::string> options, const fs::path& folder = {}) {
        std::vector<std::string> arguments{program};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"--output", out, (folder.empty() ? data : folder).string()});
        return arguments;
    };
    const auto floorOf = [&](std::string kind, const fs::path& folder = {}) {
        return std::vector<std::string>{floor, kind, (folder.empty() ? data : folder).string(), out};
    };
    const std::vector<Case> cases = {
        {"batch, all birthdays, plain", batch({}), floorOf("births"), 1.5},
        {"batch, all marriages, plain", batch({"--events", "all-marriages"}), floorOf("marriages"), 1.5},
        {"batch, birthdays with index", batch({"--index"}), floorOf("births"), 2.0},
        {"batch, iCalendar", batch({"--format", "ics"}), floorOf("births"), 2.0},
        {"menus, Execution to Run Again, index, file (wall)", {}, floorOf("menus"), 2.0},
        {"--version (CPU ms; floor: a C program's start)", {program, "--version"}, {floor, "start"}},
        {"batch, every birthday on one day", batch({}, sameDay), floorOf("births", sameDay), 0, 3},
    };

    std::vector<Measured> measured(cases.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            Measured& m = measured[i];
            if (c.rounds != 0 && round >= c.rounds) continue;
            const bool menus = c.program.empty();
            m.floorMs.push_back(runProcess(c.floorArgs, menus).ms);
            const auto runOf = [&](const std::string& build) {
                return menus ? menusRun(build, data, output) : runProcess(withProgram(c.program, build));
            };
            // The two builds take turns at going first.
            const bool againstFirst = !against.empty() && round % 2 == 1;
            if (againstFirst) m.against.push_back(runOf(against));
            const Sample sample = runOf(program);
            m.programMs.push_back(sample.ms);
            m.peakKb = std::max(m.peakKb, sample.peakKb);
            if (!against.empty() && !againstFirst) m.against.push_back(runOf(against));
        }
    }

    std::printf("%d individuals, %d rounds; medians in ms (CPU unless marked wall)\n\n", kIndividuals, rounds);
    std::printf("%-50s %9s %9s %7s %7s %8s", "case", "floor", "program", "ratio", "target", "peak MB");
    if (!against.empty()) std::printf(" %9s %8s %8s", "against", "ratio", "peak MB");
    std::printf("\n");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Measured& m = measured[i];
        const double ms = median(m.programMs);
        const double peak = static_cast<double>(m.peakKb) / 1024;
        const double floorMs = median(m.floorMs);
        std::printf("%-50s %9.2f %9.2f %7.2f ", c.name.c_str(), floorMs, ms, ms / floorMs);
        char target[16] = "-";
        if (c.target > 0) std::snprintf(target, sizeof target, "%.1f", c.target);
        std::printf("%7s %8.1f", target, peak);
        if (!against.empty()) {
            std::vector<double> againstMs;
            long againstPeakKb = 0;
            for (const Sample& sample : m.against) {
                againstMs.push_back(sample.ms);
                againstPeakKb = std::max(againstPeakKb, sample.peakKb);
            }
            const double otherMs = median(againstMs);
            std::printf(" %9.2f %8.3f %8.1f", otherMs, ms / otherMs, static_cast<double>(againstPeakKb) / 1024);
        }
        std::printf("\n");
    }
    fs::remove_all(work);
    return 0;
}
