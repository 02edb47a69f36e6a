#pragma once
// The GEDCOM converter (gedcom/converter.hpp) as the tree cache reaches it.
// The converter reads code pages and writes other scripts in Latin letters
// with ICU, whose libraries, linked into the program, would cost every
// start; so the converter lives in a module of its own, talverine-gedcom.so,
// loaded when a GEDCOM file must be converted (platform/module_loader.hpp).

#include <filesystem>
#include <string_view>

#include "gedcom/converter.hpp"
#include "platform/module_loader.hpp"

namespace talverine::treecache {

class GedcomModule {
public:
    // The module's file, and the one function it exports, by this name: its
    // GedcomModule, or nullptr when it was built for another version of
    // this interface than the one it is given. The version changes with
    // every change to this class or to the converter's types it passes, so
    // that a module left from another build is refused, not called.
    static constexpr std::string_view kFile = "talverine-gedcom.so";
    static constexpr std::string_view kName = "GEDCOM module";
    static constexpr const char* kEntry = "talverine_gedcom_module";
    static constexpr int kInterface = 3;

    // gedcom::convertStream.
    virtual gedcom::FileConversionResult convertStream(gedcom::ByteSource& input, std::size_t size,
                                                       std::string_view shown,
                                                       const std::filesystem::path& outputFolder,
                                                       const gedcom::ConversionOptions& options) const = 0;

protected:
    ~GedcomModule() = default;
};

using GedcomModuleLoader = platform::ModuleLoader<GedcomModule>;

}  // namespace talverine::treecache
