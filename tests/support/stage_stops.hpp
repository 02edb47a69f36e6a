#pragma once
// A stage of a run called as the menus call it, for the tests of the
// stages: a stop it throws is told on the screen as the menus tell it.

#include <optional>

#include "run/run.hpp"
#include "run/run_stop.hpp"
#include "ui/stop_screens.hpp"

namespace talverine::testing {

// Calls `stage`; a stop it throws is told on the screen of `run` and given
// back, nothing when the stage went through. A key wait of the telling
// may end the test's script there (ScriptExhausted), and a failed record
// store ends the program (platform::ProgramEnd), as in the menus.
template <class Stage>
std::optional<run::RunStop> told(run::Run& run, Stage&& stage) {
    try {
        stage();
        return std::nullopt;
    } catch (const run::RunStop& stop) {
        ui::tellStop(run.platform, run.context, run.shownDirectory, stop);
        return stop;
    }
}

}  // namespace talverine::testing
