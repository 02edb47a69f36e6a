#pragma once
// The services of the PC that the program uses, handed to every stage as one
// aggregate of references.

#include "platform/clock.hpp"
#include "platform/disk.hpp"
#include "platform/display.hpp"
#include "platform/keyboard.hpp"
#include "platform/memory.hpp"
#include "platform/printer.hpp"
#include "platform/screen.hpp"
#include "platform/speaker.hpp"

namespace talverine::platform {

struct Platform {
    Screen& screen;
    Keyboard& keyboard;
    Display& display;
    const Clock& clock;
    const Disk& disk;
    Speaker& speaker;
    Printer& printer;
    Memory& memory;
};

// Thrown to end the program from wherever it stands; it carries nothing but
// the fact, and unwinding it restores the terminal on the way out.
struct ProgramEnd {};

}  // namespace talverine::platform
