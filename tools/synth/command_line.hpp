#pragma once
// The talverine-synth command: options, and the run that writes the files.

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "synth/generator.hpp"

namespace talverine::synth {

struct CommandLine {
    enum class Action { Generate, Help, Version };
    Action action = Action::Generate;
    SynthOptions options;
    std::filesystem::path output;  // the folder for the PAF files, or the GEDCOM file
    bool gedcom = false;
};

struct ParsedCommandLine {
    std::optional<CommandLine> command;
    std::string error;  // a plain sentence when there is no command
};

// The arguments after the program name.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> args, int currentYear);

// The whole command; gives the exit status (0 done, 1 failed, 2 bad usage).
int runSynth(std::span<const std::string_view> args, int currentYear, std::ostream& out, std::ostream& err);

std::string_view usageText();

}  // namespace talverine::synth
