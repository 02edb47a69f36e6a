#pragma once
// A batch run on a fake platform, from the arguments of a command line
// that ends with the data directory (C:\PAF\DATA unless given).

#include <string_view>
#include <vector>

#include "batch/batch_run.hpp"
#include "scenarios/session.hpp"
#include "support/built_print_module.hpp"
#include "support/fake_platform.hpp"

namespace talverine::testing {

inline batch::BatchResult runBatch(FakePlatform& fake, std::vector<std::string_view> arguments,
                                   int standardOutput = -1, std::string_view dataDirectory = "C:\\PAF\\DATA",
                                   bool unicodeTerminal = false) {
    arguments.push_back(dataDirectory);
    const batch::ParsedOptions parsed = batch::parseBatchOptions(arguments);
    if (!parsed.options) return {batch::exit_status::Usage, parsed.problem};
    const batch::BatchServices services{fake.clock,        fake.disk,         fake.memory,      fake.printer,
                                        standardOutput,    false,             unicodeTerminal,  "20260305T130709Z",
                                        treeCacheOf(fake), &builtPrintModule()};
    return batch::runBatch(*parsed.options, services);
}

}  // namespace talverine::testing
