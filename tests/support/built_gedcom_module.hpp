#pragma once
// The GEDCOM module as this build made it, loaded as the program loads its
// own: for the tests and benchmarks that open GEDCOM files from the tree
// cache.

#include <filesystem>

#include "treecache/gedcom_module.hpp"
#include "treecache/tree_cache.hpp"

namespace talverine::testing {

inline treecache::GedcomModuleLoader& builtGedcomModule() {
    static treecache::GedcomModuleLoader loader(TALVERINE_GEDCOM_MODULE_FILE);
    return loader;
}

// A tree cache in `folder` that converts with the built module.
inline treecache::TreeCache builtTreeCache(std::filesystem::path folder) {
    return {std::move(folder), &builtGedcomModule()};
}

}  // namespace talverine::testing
