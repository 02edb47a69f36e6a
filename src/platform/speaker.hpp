#pragma once

namespace talverine::platform {

class Speaker {
public:
    virtual ~Speaker() = default;
    // The console bell.
    virtual void beep() = 0;
    // A tone of the given pitch for a number of clock ticks (1/18.2 s each).
    virtual void tone(int hertz, int ticks) = 0;
};

}  // namespace talverine::platform
