#pragma once

#include "platform/clock.hpp"

namespace talverine::platform {

// The system clock, in local time.
class SystemClock final : public Clock {
public:
    DateTime now() const override;
};

}  // namespace talverine::platform
