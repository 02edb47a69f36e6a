#pragma once
// One whole session of the program over the database in C:\PAF\DATA of a
// test platform, driven by a ReadingUser, and everything it left below C:.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reliability/reading_user.hpp"
#include "shell/program.hpp"
#include "support/fake_platform.hpp"
#include "support/hang_guard.hpp"
#include "support/paf_fixture.hpp"

namespace talverine::testing {

inline constexpr std::string_view kDataFolder = "PAF/DATA";

// The small family of the whole-run tests, in C:\PAF\DATA of `fake`.
inline void writeFamily(const FakePlatform& fake) { writeSmallFamily(fake.driveC() / kDataFolder); }

// The keys followed by the text typed and Enter, as at a prompt.
inline std::vector<platform::KeyCode> withLineTyped(std::vector<platform::KeyCode> keys, std::string_view text) {
    for (char c : text) keys.push_back(static_cast<unsigned char>(c));
    keys.push_back(platform::key::Enter);
    return keys;
}

struct Outcome {
    std::string lost;  // why the session did not end, when it did not
    bool programEnded = false;
    int messages = 0;
    std::vector<std::string> transcript;
    std::vector<std::string> printed;              // by the capturing printer
    std::map<std::string, std::string> database;   // the PAF files, by path below C:
    std::map<std::string, std::string> files;      // every other file
    std::set<std::string> folders;
    int blocksHeld = 0;

    // The first line of each message, one a line.
    std::string messageLines() const {
        std::string lines;
        for (const auto& seen : transcript)
            if (seen.starts_with("message\n")) (lines += seen.substr(8, seen.find('\n', 8) - 8)) += '\n';
        return lines;
    }
};

// Runs the program with the set-up keys typed in its main menu, then as the
// screen asks, until it ends; printed outputs go to `printer`.
inline Outcome runWholeSession(FakePlatform& fake, std::vector<platform::KeyCode> setup, platform::Printer& printer) {
    namespace fs = std::filesystem;
    ReadingUser user(fake.screen, std::move(setup));
    fake.printer.outputs.clear();
    platform::Platform services{fake.screen, user, fake.display, fake.clock, fake.disk, fake.speaker, printer,
                                fake.memory};
    Outcome outcome;
    {
        HangGuard guard;
        try {
            shell::runProgram(services, "C:\\PAF\\DATA");
        } catch (const platform::ProgramEnd&) {
            outcome.programEnded = true;
        } catch (const LostUser& lost) {
            outcome.lost = lost.what();
        }
    }
    outcome.messages = user.messages;
    outcome.transcript = user.transcript;
    outcome.printed = fake.printer.outputs;
    outcome.blocksHeld = fake.memory.blocksInUse();
    for (const auto& entry : fs::recursive_directory_iterator(fake.driveC())) {
        const std::string path = fs::relative(entry.path(), fake.driveC()).generic_string();
        const std::string name = entry.path().filename().string();
        if (entry.is_directory())
            outcome.folders.insert(path);
        else if (!entry.is_regular_file())
            continue;  // a pipe would hold the read up; a link that leads nowhere holds nothing
        else if (entry.path().parent_path() == fake.driveC() / kDataFolder &&
                 (name == "INDIV2.DAT" || name == "MARR2.DAT" || name == "NAME2.DAT"))
            outcome.database[path] = readFile(entry.path());
        else
            outcome.files[path] = readFile(entry.path());
    }
    return outcome;
}

}  // namespace talverine::testing
