#pragma once
// What the program holds from start-up to the end.

#include <string>

#include "platform/platform.hpp"
#include "run/run_context.hpp"
#include "store/record_store.hpp"
#include "ui/menu.hpp"

namespace talverine::shell {

struct Session {
    explicit Session(platform::Platform& services);

    platform::Platform& platform;
    run::RunContext context;
    ui::MenuTables menus;
    std::string dataDirectory;
    std::string outputFile = "TOLM.DAT";
    // The user said No to overwriting OutputFile and has chosen no other
    // file since: the file is not written without a Yes.
    bool outputDeclined = false;
    store::RecordStore store;
    store::StoreRequest request;
};

}  // namespace talverine::shell
