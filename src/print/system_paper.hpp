#pragma once
// The machine's paper, as libpaper tells it.

#include "platform/paper.hpp"

namespace talverine::platform {

// The paper the machine is set up for: libpaper's choice (PAPERSIZE,
// PAPERCONF, /etc/papersize), A4 when it names none it knows.
Paper systemPaper();

}  // namespace talverine::platform
