#pragma once
// How a run that cannot go on is told: on the screens of the menus, or in
// the one line of a batch run.

#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "run/run_context.hpp"
#include "run/run_stop.hpp"

namespace talverine::ui {

// The stop's screen and its key wait: "No events found." below the
// gathering screen, a whole-screen problem, the low-memory message
// followed by the header with `shownDirectory`, or nothing when the user
// went back. A failed record store throws platform::ProgramEnd after its
// message.
void tellStop(platform::Platform& platform, const run::RunContext& context, std::string_view shownDirectory,
              const run::RunStop& stop);

// The words of the stop's screen in one line, without the key-wait hint:
// its rows joined by blanks.
std::string stopInOneLine(const run::RunStop& stop);

}  // namespace talverine::ui
