#pragma once
// How sure a date is, and the calendar it was written in: what a GEDCOM
// file says of a date beyond the packed PAF date, which keeps only before,
// about and after.

#include <cstdint>

#include "paf/date.hpp"

namespace talverine::paf {

enum class DateQualifier : std::uint8_t {
    Exact,       // a day, month or year as written
    About,       // ABT
    Estimated,   // EST
    Calculated,  // CAL
    Before,      // BEF, or TO alone
    After,       // AFT
    Between,     // BET .. AND ..
    Period,      // FROM .. TO .., or FROM alone
};

enum class DateCalendar : std::uint8_t { Gregorian, Julian, Hebrew, French, Other };

// A bound (before, after, between, a period) gives no day to keep; an
// about, estimated or calculated date does, marked as not sure.
constexpr bool isBound(DateQualifier q) {
    return q == DateQualifier::Before || q == DateQualifier::After || q == DateQualifier::Between ||
           q == DateQualifier::Period;
}

constexpr bool isApproximate(DateQualifier q) {
    return q == DateQualifier::About || q == DateQualifier::Estimated || q == DateQualifier::Calculated;
}

// What a PAF database's own dates say: the modifier of the packed date.
inline DateQualifier qualifierOf(const PafDate& date) {
    switch (modifierOf(date)) {
        case DateModifier::Before: return DateQualifier::Before;
        case DateModifier::About: return DateQualifier::About;
        case DateModifier::After: return DateQualifier::After;
        case DateModifier::Plain: break;
    }
    return DateQualifier::Exact;
}

}  // namespace talverine::paf
