#pragma once
// What the reminder and the calendars say of an event beyond its names:
// its kind, whether its people count as living, and the words for the
// years it marks.

#include <span>
#include <string>
#include <string_view>

#include "run/event_record.hpp"
#include "run/run.hpp"

namespace talverine::report {

enum class OccasionKind { Birthday, Wedding, Death };

// The kind of the run's events.
OccasionKind occasionKind(const run::Run& run);

// Whether the person of a birthday counts as living, as a run of the
// living tests it; every person of such a run does. IndivFile is open.
bool personLiving(const run::Run& run, const run::EventRecord& event);

// The years an event marks: "turns 80", "would have been 100" for one
// who has died, "50 years", "died 25 years ago"; `about` ("about ") before
// the number of a date the file is not sure of.
std::string yearsPhrase(OccasionKind kind, bool living, int years, std::string_view about);

// Titles of kinds in one phrase, the first from a capital and the others
// from a small letter: "Birthdays, wedding anniversaries and deaths".
std::string inOnePhrase(std::span<const std::string> titles);

// The sign that marks a kind among others: a marriage sign for a wedding,
// a cross for a death, nothing for a birthday.
std::string_view kindSign(OccasionKind kind);
// The sign and a blank before the names; nothing for a birthday.
std::string signBefore(OccasionKind kind);

}  // namespace talverine::report
