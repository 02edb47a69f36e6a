#pragma once
// The 26 fields of the Individual Search form: where each stands, what it
// holds, which field of an individual it is compared with, and which field
// follows it for each way of leaving it.

#include <array>
#include <cstddef>

#include "paf/records.hpp"

namespace talverine::search {

inline constexpr int kFieldCount = 26;

enum class FieldKind { Name, Sex, Date };

struct SearchField {
    int row;
    int col;
    std::size_t width;
    FieldKind kind;
    // The field numbers (1 to 26) that follow on Next, Previous, Up, Down.
    int next;
    int previous;
    int up;
    int down;
};

// Field n is element n - 1.
inline constexpr std::array<SearchField, kFieldCount> kSearchFields{{
    {3, 10, 17, FieldKind::Name, 2, 26, 25, 4},   // Surname
    {3, 36, 17, FieldKind::Name, 3, 1, 26, 5},    // Given1
    {3, 59, 1, FieldKind::Sex, 4, 2, 26, 6},      // Sex
    {4, 9, 17, FieldKind::Name, 5, 3, 1, 7},      // Given2
    {4, 36, 17, FieldKind::Name, 6, 4, 2, 7},     // Given3
    {4, 61, 17, FieldKind::Name, 7, 5, 3, 7},     // Title
    {6, 13, 17, FieldKind::Date, 8, 6, 4, 8},     // Birth date
    {7, 9, 17, FieldKind::Name, 9, 7, 7, 10},     // birth Place1
    {7, 44, 17, FieldKind::Name, 10, 8, 7, 11},   // birth Place2
    {8, 9, 17, FieldKind::Name, 11, 9, 8, 12},    // birth Place3
    {8, 44, 17, FieldKind::Name, 12, 10, 9, 12},  // birth Place4
    {10, 19, 17, FieldKind::Date, 13, 11, 10, 13},  // Christening date
    {11, 9, 17, FieldKind::Name, 14, 12, 12, 15},   // christening Place1
    {11, 44, 17, FieldKind::Name, 15, 13, 12, 16},  // christening Place2
    {12, 9, 17, FieldKind::Name, 16, 14, 13, 17},   // christening Place3
    {12, 44, 17, FieldKind::Name, 17, 15, 14, 17},  // christening Place4
    {14, 13, 17, FieldKind::Date, 18, 16, 15, 18},  // Death date
    {15, 9, 17, FieldKind::Name, 19, 17, 17, 20},   // death Place1
    {15, 44, 17, FieldKind::Name, 20, 18, 17, 21},  // death Place2
    {16, 9, 17, FieldKind::Name, 21, 19, 18, 22},   // death Place3
    {16, 44, 17, FieldKind::Name, 22, 20, 19, 22},  // death Place4
    {18, 14, 17, FieldKind::Date, 23, 21, 20, 23},  // Burial date
    {19, 9, 17, FieldKind::Name, 24, 22, 22, 25},   // burial Place1
    {19, 44, 17, FieldKind::Name, 25, 23, 22, 26},  // burial Place2
    {20, 9, 17, FieldKind::Name, 26, 24, 23, 1},    // burial Place3
    {20, 44, 17, FieldKind::Name, 1, 25, 24, 1},    // burial Place4
}};

inline const SearchField& searchField(int number) { return kSearchFields[static_cast<std::size_t>(number - 1)]; }

// The name number of an individual that name field `number` is compared
// with; 0 for a field of another kind.
paf::RecordNumber nameNumberFor(const paf::IndividualRecord& record, int number);

// The date of an individual that date field `number` is compared with; an
// empty date for a field of another kind.
paf::PafDate dateFor(const paf::IndividualRecord& record, int number);

}  // namespace talverine::search
