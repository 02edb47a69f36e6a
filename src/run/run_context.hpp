#pragma once
// The run options and the values that every stage of a run shares. One
// RunContext lives from start-up to the end of the program.

#include <cstdint>
#include <optional>

#include "paf/records.hpp"
#include "platform/clock.hpp"
#include "platform/file.hpp"
#include "platform/work_file.hpp"
#include "run/boolean.hpp"

namespace talverine::run {

struct ColorPair {
    std::int16_t foreground = 7;
    std::int16_t background = 1;
};

enum EventKindValue : std::int16_t { kBirthdays = 1, kMarriages = 2 };
enum PrintOptionValue : std::int16_t {
    kToScreen = 1, kToPrinter = 2, kToAsciiFile = 3, kToCommaQuoteFile = 4, kToCalendarFile = 5
};
enum IdentifierValue : std::int16_t { kShowRin = 1, kShowIdNumber = 2, kShowNothing = 3 };
enum ScopeValue : std::int16_t { kWholeDatabase = 1, kAncestorsOnly = 2, kDescendantsOnly = 3 };

struct RunContext {
    std::optional<platform::ReadOnlyFile> IndivFile;
    std::optional<platform::ReadOnlyFile> MarrFile;
    std::optional<platform::File> EventFile;
    std::optional<platform::File> IndexFile;
    std::int16_t EventKind = kBirthdays;
    Boolean LivingOnly = kFalse;
    Boolean MarriedNames = kFalse;
    Boolean ShowDivorced = kFalse;
    Boolean CreateIndex = kFalse;
    std::int16_t PrintOption = kToScreen;
    Boolean Compressed = kTrue;
    std::int16_t Identifier = kShowRin;
    std::int16_t Scope = kWholeDatabase;
    Boolean SpousesIncluded = kTrue;
    std::int16_t OnlyBefore = 0;
    std::int16_t OnlyAfter = 100;
    std::int16_t LeftMargin = 10;
    std::int16_t ScreenPageLines = 20;
    std::int16_t CurrentYear = 0;
    ColorPair NormalColors{7, 1};
    ColorPair AlertColors{14, 4};
    ColorPair ProgressColors{2, 1};
    paf::FileHeader IndivHeader;
    paf::FileHeader MarrHeader;
    std::int16_t PrinterPageLines = 60;
};

// The start values, with the year of today's date as the latest year
// admitted and as the current year.
RunContext startRunContext(const platform::Clock& clock);

}  // namespace talverine::run
