#pragma once

namespace talverine::platform {

// Brings what the user sees up to date with the virtual screen.
class Display {
public:
    virtual ~Display() = default;
    // Show the screen now.
    virtual void present() = 0;
    // Show the screen if it has not been shown for a few tens of
    // milliseconds; long stages call this for every item they handle.
    virtual void presentSoon() = 0;
    // False when nobody sees the screen's progress bar, so a long stage
    // need not work it out; presentSoon is still called.
    virtual bool showsProgress() const { return true; }
};

}  // namespace talverine::platform
