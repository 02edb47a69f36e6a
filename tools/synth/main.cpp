// talverine-synth: writes a synthetic PAF 2 database for tests and benchmarks.

#include <ctime>
#include <iostream>
#include <string_view>
#include <vector>

#include "synth/command_line.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return talverine::synth::runSynth(args, local.tm_year + 1900, std::cout, std::cerr);
}
