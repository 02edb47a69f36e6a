#include "report/line_store.hpp"

#include <algorithm>
#include <array>

#include "shell/furniture.hpp"

namespace talverine::report {

namespace {

using LineBytes = std::array<std::byte, kLineSize>;

LineBytes blankLine() {
    LineBytes line;
    line.fill(std::byte{' '});
    return line;
}

}  // namespace

void createLineStore(shell::Run& run, std::int32_t count) {
    const LineBytes blank = blankLine();
    run.request.elementSize = static_cast<std::uint16_t>(kLineSize);
    run.request.storageKind = 1;
    run.request.count = count + 1;
    const std::int16_t answer = run.store.storeCreate(blank, run.request);
    if (answer > 0) {
        run.handle = answer;
        return;
    }
    shell::endAfterStoreFailure(run.platform, run.context, run.context.AlertColors, answer);
}

void putLine(shell::Run& run, std::int32_t k, std::string_view text) {
    LineBytes line = blankLine();
    const std::size_t length = std::min(text.size(), kLineSize);
    for (std::size_t i = 0; i < length; ++i) line[i] = static_cast<std::byte>(text[i]);
    run.store.storePut(run.handle, k, line);
}

std::string lineAt(const shell::Run& run, std::int32_t k) {
    LineBytes line = blankLine();
    run.store.storeGet(run.handle, k, line);
    std::string text(reinterpret_cast<const char*>(line.data()), line.size());
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void releaseStore(shell::Run& run) {
    if (run.handle != 0) run.store.storeRelease(run.handle);
    run.handle = 0;
}

}  // namespace talverine::report
