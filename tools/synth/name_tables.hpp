#pragma once
// The names and places the generator draws from: four family traditions,
// each with given names, surnames and home places, in the PC character set
// (accented letters such as 130 for e acute are single bytes).

#include <array>
#include <span>
#include <string_view>

namespace talverine::synth {

using PlaceRow = std::array<std::string_view, 4>;  // town, county, state, country

struct Tradition {
    std::string_view name;
    std::span<const std::string_view> maleNames;
    std::span<const std::string_view> femaleNames;
    std::span<const std::string_view> surnames;
    std::span<const PlaceRow> places;
};

// Anglo-American first, then French, German and Spanish.
std::span<const Tradition> traditions();

// Titles as PAF keeps them in their own field.
std::span<const std::string_view> titles();

}  // namespace talverine::synth
