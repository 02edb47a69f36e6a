#pragma once
// GEDCOM files opened as PAF databases. Each file is converted once into a
// folder of its own in a private cache, and read from there for as long as
// it is unchanged; nothing is written beside the file. A folder is made
// under a temporary name and renamed into place, so a run never sees half
// of one, and a new conversion takes a new folder, so that a run never
// sees its tree change. Entries whose files are gone or have changed are
// removed once no run holds them.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "run/run_context.hpp"
#include "treecache/cache_folder.hpp"
#include "ui/furniture.hpp"

namespace talverine::treecache {

// Shown on the screen while a conversion that takes more than half a
// second goes on.
inline constexpr ui::StageLabel kConverting{"Converting the GEDCOM file", 22, 28, false};

// The cache of the user: $XDG_CACHE_HOME/talverine, else
// $HOME/.cache/talverine (an XDG_CACHE_HOME that is not absolute does not
// count); empty when neither is known.
std::filesystem::path cacheFolder(std::string_view xdgCacheHome, std::string_view home);

// Something of the GEDCOM file that the PAF database could not keep.
struct Loss {
    std::size_t count = 0;
    std::string text;  // "3 dates not understood", "kept the first of 2 repeated births, ..."
};

struct OpenedTree {
    bool ok = false;
    std::string problem;            // when !ok: a sentence in plain words
    std::string databaseDirectory;  // the cached database, as the program names a data directory
    bool converted = false;         // made now, not found in the cache
    std::vector<Loss> losses;       // of a conversion made now
    std::string notice;             // a sentence, when the cache entry was found damaged
    std::size_t individuals = 0;    // read from the file, by a conversion made now
    std::size_t families = 0;
    EntryHold hold;                 // keeps the database in place while it is read
};

// "3 dates not understood, 1 place shortened"
std::string lossText(const std::vector<Loss>& losses);

// "Read 4 people and 1 marriage."
std::string readText(std::size_t individuals, std::size_t families);

class TreeCache {
public:
    // Trees are converted in `folder`; without one no tree can be
    // converted.
    TreeCache() = default;
    explicit TreeCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }

    // The PAF database of the GEDCOM file, from the cache or converted
    // now, held in place for as long as the tree's hold is kept. A
    // conversion of more than half a second shows its progress on the
    // platform's screen; an ending signal stops it, through the display.
    OpenedTree open(platform::Platform& platform, const run::RunContext& context,
                    const std::filesystem::path& gedcomFile) const;

private:
    std::filesystem::path folder_;
};

}  // namespace talverine::treecache
