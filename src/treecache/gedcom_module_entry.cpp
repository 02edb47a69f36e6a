// The GEDCOM module's entry: the GedcomModule of the converter and ICU, for
// the program to load.

#include <type_traits>

#include "gedcom/converter.hpp"
#include "treecache/gedcom_module.hpp"

namespace talverine::treecache {

namespace {

// Has no state of its own, so one shared object can serve every call.
class ConverterModule final : public GedcomModule {
public:
    gedcom::FileConversionResult convertStream(gedcom::ByteSource& input, std::size_t size, std::string_view shown,
                                               const std::filesystem::path& outputFolder,
                                               const gedcom::ConversionOptions& options) const override {
        return gedcom::convertStream(input, size, shown, outputFolder, options);
    }
};

}  // namespace

}  // namespace talverine::treecache

// The C linkage and default visibility let the loader find the function by its plain name, which
// must stay equal to kEntry. The caller gets a pointer to a static object and does not own it.
extern "C" __attribute__((visibility("default"))) const talverine::treecache::GedcomModule* talverine_gedcom_module(
    int interfaceVersion) {
    static const talverine::treecache::ConverterModule module;
    return interfaceVersion == talverine::treecache::GedcomModule::kInterface ? &module : nullptr;
}

// A lookup by name checks no types, so a changed signature has to fail here, at compile time.
static_assert(std::is_same_v<decltype(talverine_gedcom_module),
                             talverine::platform::ModuleEntry<talverine::treecache::GedcomModule>>,
              "the entry is what the program looks it up as");
