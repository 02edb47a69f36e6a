/*
 * Asks libpaper for the system's paper and falls back in two steps: to its own A4 entry, then to
 * fixed A4 measures in points.
 */
#include "print/system_paper.hpp"

#include <paper.h>

#include <cstdlib>
#include <memory>

namespace talverine::platform {

namespace {

// systempapername hands over a malloc'd string, which the caller must free.
struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

// libpaper's table lives between paperinit and paperdone.
class PaperTable {
public:
    PaperTable() { ::paperinit(); }
    ~PaperTable() { ::paperdone(); }
    PaperTable(const PaperTable&) = delete;
    PaperTable& operator=(const PaperTable&) = delete;
};

}  // namespace

Paper systemPaper() {
    // Declared first so that it is destroyed last: info points into the table until the result is
    // built.
    const PaperTable table;
    const std::unique_ptr<char, FreeText> chosen(::systempapername());
    const struct paper* info = chosen ? ::paperinfo(chosen.get()) : nullptr;
    if (info == nullptr) info = ::paperinfo("a4");
    if (info == nullptr) return Paper{"a4", 595.2756, 841.8898};
    return Paper{::papername(info), ::paperpswidth(info), ::paperpsheight(info)};
}

}  // namespace talverine::platform
