#pragma once
// "Execution": one run from gathering to the Run Again menu, and the way
// back from it.

#include "shell/session.hpp"

namespace talverine::shell {

enum class RunEnd { MainMenu, EndProgram };

// Gathers, sorts and sends the report, then offers the Run Again menu
// until the user returns to the main menu or leaves the program. Whichever
// way the run ends (a signal or a fatal store error included) its files are
// closed, its store released and TEMP.FIL and TEMP.DAT deleted.
RunEnd executeRun(Session& session);

}  // namespace talverine::shell
