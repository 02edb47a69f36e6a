#pragma once
// What the program holds from start-up to the end.

#include <string>

#include "platform/platform.hpp"
#include "shell/menu.hpp"
#include "shell/run_context.hpp"
#include "sort/record_store.hpp"

namespace talverine::shell {

struct Session {
    explicit Session(platform::Platform& services);

    platform::Platform& platform;
    RunContext context;
    MenuTables menus;
    std::string dataDirectory;
    std::string outputFile = "TOLM.DAT";
    // The user said No to overwriting OutputFile and has chosen no other
    // file since: the file is not written without a Yes.
    bool outputDeclined = false;
    sort::RecordStore store;
    sort::StoreRequest request;
};

}  // namespace talverine::shell
