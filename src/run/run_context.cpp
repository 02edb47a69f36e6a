/*
 * Reads the clock once and gives both years that one value, leaving the other defaults alone.
 */
#include "run/run_context.hpp"

namespace talverine::run {

RunContext startRunContext(const platform::Clock& clock) {
    RunContext context;
    context.CurrentYear = static_cast<std::int16_t>(clock.now().year);
    context.OnlyBefore = context.CurrentYear;
    return context;
}

}  // namespace talverine::run
