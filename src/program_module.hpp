#pragma once
// The program proper (program.cpp) is a library of its own,
// talverine-program.so, that the program's start (main.cpp) loads from the
// folder of the program's modules. The start answers --help and --version
// with the C library alone, so that those runs load no C++ runtime.
//
// Included by the start, which is linked as C: nothing here may need the
// C++ library.

namespace talverine {

struct ProgramModule {
    static constexpr const char* kFile = "talverine-program.so";
    static constexpr const char* kEntry = "talverine_program";
    // Raised whenever ProgramEntry changes.
    static constexpr int kInterface = 1;
};

// The library's exported function: runs the program on its command line,
// argv[0] the program's name, and gives its exit status.
using ProgramEntry = int(int interfaceVersion, int argc, char** argv);

}  // namespace talverine
