#pragma once

#include <chrono>
#include <optional>

#include "platform/keys.hpp"

namespace talverine::platform {

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Gives a key that is waiting, or that arrives within `wait`; nothing
    // when none came. A wait of zero only looks. The real keyboard brings
    // the terminal up to date with the screen before it waits.
    virtual std::optional<KeyCode> poll(std::chrono::milliseconds wait) = 0;
};

// Waits as long as it takes for one key, without any display of its own.
KeyCode waitKey(Keyboard& keyboard);

}  // namespace talverine::platform
