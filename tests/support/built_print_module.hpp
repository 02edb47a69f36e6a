#pragma once
// The print module as this build made it, loaded as the program loads its
// own: for the tests and benchmarks that draw PDF or print through CUPS.

#include "host/print_module_loader.hpp"

namespace talverine::testing {

inline platform::PrintModuleLoader& builtPrintModule() {
    static platform::PrintModuleLoader loader(TALVERINE_PRINT_MODULE_FILE);
    return loader;
}

}  // namespace talverine::testing
