/*
 * Converts and joins the arguments; no arguments give an empty text, while one that fromUtf8
 * refuses leaves no result at all.
 */
#include "platform/command_line.hpp"

#include "platform/cp437.hpp"

namespace talverine::platform {

std::optional<std::string> commandTail(std::span<const char* const> arguments) {
    std::string tail;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto argument = fromUtf8(arguments[i]);
        if (!argument) return std::nullopt;
        if (i > 0) tail += ' ';
        tail += *argument;
    }
    return tail;
}

}  // namespace talverine::platform
