#pragma once
// Why a run cannot go on: thrown by the stage that finds it, told by the
// front that started the run (the menus on the screen, a batch run in one
// line and its exit status).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "run/run_context.hpp"

namespace talverine::run {

enum class StopKind {
    NoEvents,         // nothing qualified
    DataProblem,      // a file of the database or of the run failed; `lines` tell it
    TooLittleMemory,  // no room for the sort
    Cancelled,        // no starting individual was chosen
    EndOfProgram,     // the record store failed (`store` tells how); the program ends
};

// What the record store answered when it failed.
struct StoreFailure {
    enum class Operation { Create, Sort };
    Operation operation = Operation::Create;
    std::int16_t code = 0;
    ColorPair colors{};  // of the screen that tells it
};

struct RunStop {
    StopKind kind = StopKind::DataProblem;
    std::vector<std::string> lines = {};
    StoreFailure store = {};
};

inline RunStop dataProblem(std::vector<std::string> lines) { return {StopKind::DataProblem, std::move(lines)}; }

inline RunStop storeFailed(StoreFailure::Operation operation, std::int16_t code, ColorPair colors) {
    return {StopKind::EndOfProgram, {}, {operation, code, colors}};
}

}  // namespace talverine::run
