#pragma once
// A small family tree as a GEDCOM file, its dates counted from a given
// day, so that reminders find its events in the days that follow.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.hpp"

namespace talverine::testing {

// "5 MAR 1946": the day `daysLater` days after `today`, `yearsBefore`
// years earlier.
inline std::string gedcomDate(const platform::DateTime& today, int daysLater, int yearsBefore) {
    using namespace std::chrono;
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const year_month_day from{year{today.year}, month{static_cast<unsigned>(today.month)},
                              day{static_cast<unsigned>(today.day)}};
    const year_month_day on{sys_days{from} + days{daysLater}};
    return std::to_string(static_cast<unsigned>(on.day())) + " " + kMonths[static_cast<unsigned>(on.month()) - 1] +
           " " + std::to_string(static_cast<int>(on.year()) - yearsBefore);
}

// Arthur turns 80 today and Betty 78 tomorrow; they married 50 years ago
// in five days; Carl, who would turn 100 in three days, is dead; their
// daughter's birth date cannot be read.
inline std::string smallGedcomTree(const platform::DateTime& today) {
    return "0 HEAD\n1 SOUR TEST\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
           "0 @I1@ INDI\n1 NAME Arthur /Baker/\n1 SEX M\n1 BIRT\n2 DATE " + gedcomDate(today, 0, 80) + "\n1 FAMS @F1@\n"
           "0 @I2@ INDI\n1 NAME Betty /Cole/\n1 SEX F\n1 BIRT\n2 DATE " + gedcomDate(today, 1, 78) + "\n1 FAMS @F1@\n"
           "0 @I3@ INDI\n1 NAME Carl /Baker/\n1 SEX M\n1 BIRT\n2 DATE " + gedcomDate(today, 3, 100) +
           "\n1 DEAT\n2 DATE 2010\n"
           "0 @I4@ INDI\n1 NAME Dora /Baker/\n1 SEX F\n1 BIRT\n2 DATE in the spring\n1 FAMC @F1@\n"
           "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I4@\n1 MARR\n2 DATE " + gedcomDate(today, 5, 50) +
           "\n0 TRLR\n";
}

inline void writeGedcomTree(const std::filesystem::path& file, const platform::DateTime& today) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << smallGedcomTree(today);
}

}  // namespace talverine::testing
