// ics_expand FILE FROM TO: the occurrences of an iCalendar file from 1
// January of FROM to 31 December of TO, as expandIcs gives them, for shell
// tests to set beside other calendar programs. One line each:
// "YYYY-MM-DD<TAB>SUMMARY", then "<TAB>TRIGGER,TRIGGER" when the event
// has alarms.

#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string_view>

#include "support/ics_expansion.hpp"

namespace {

bool readYear(std::string_view text, int& year) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), year);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    int from = 0;
    int to = 0;
    if (argc != 4 || !readYear(argv[2], from) || !readYear(argv[3], to)) {
        std::fprintf(stderr, "usage: ics_expand FILE FROM-YEAR TO-YEAR\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ics_expand: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        for (const auto& o : talverine::testing::expandIcs(text.str(), from, to)) {
            std::printf("%04d-%02d-%02d\t%s", o.year, o.month, o.day, o.summary.c_str());
            for (std::size_t i = 0; i < o.alarmTriggers.size(); ++i)
                std::printf("%c%s", i == 0 ? '\t' : ',', o.alarmTriggers[i].c_str());
            std::printf("\n");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ics_expand: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
