#pragma once
// Synthetic PAF databases: families over many generations, reproducible
// from a seed, for tests and benchmarks of every size the program handles.

#include <cstdint>

#include "pafwrite/database.hpp"

namespace talverine::synth {

inline constexpr int kMinCount = 1;
inline constexpr int kMaxCount = 32767;
inline constexpr int kMinReferenceYear = 1700;
inline constexpr int kMaxReferenceYear = 4000;

struct SynthOptions {
    int count = 1000;            // individuals, deleted records included
    std::uint64_t seed = 1;
    int referenceYear = 2026;    // "now": who is living, and no event after it
};

// Exactly options.count people (clamped to kMinCount..kMaxCount; the year
// to kMinReferenceYear..kMaxReferenceYear). The same options give the same
// database on every platform.
//
// What a database holds: founders and the spouses who married into the
// family, children in birth order (twins among them), first cousins who
// marry, second and third marriages after a divorce or a death, divorces,
// a few families without a father, living people (no death date, born in the
// last century) and the dead, dates of every stored form (exact, month and
// year, year only, ABT, BEF, AFT, SEE NOTE, empty, day without month, day
// and month without year), names with accented letters of the PC character
// set, titles, ID numbers, places of up to four levels, and deleted
// individuals and marriages scattered among the live ones.
pafwrite::Database generateDatabase(const SynthOptions& options);

}  // namespace talverine::synth
