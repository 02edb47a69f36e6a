#pragma once
// Printed output as a PDF, for a printer that takes documents rather than
// the PC's bytes: each printed page on a sheet of its own, in DejaVu Sans
// Mono at the printer's pitches, the PC characters as the letters they
// stand for.

#include <optional>
#include <string>
#include <string_view>

#include "platform/paper.hpp"

namespace talverine::platform {

// Nothing when the PDF could not be made.
std::optional<std::string> printedPdf(std::string_view bytes, const Paper& paper, std::string_view title);

}  // namespace talverine::platform
