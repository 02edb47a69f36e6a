#pragma once
// The end of a run, whichever way it ends: nothing of it stays open, and
// its work files go (only those it opened itself: never what someone put
// in their place). TV.IDX stays, as the index of the last output. The
// stores of the run go with the values that hold them.

#include "run/run.hpp"

namespace talverine::run {

class RunCleanup {
public:
    explicit RunCleanup(Run& run) : run_(run) {}
    RunCleanup(const RunCleanup&) = delete;
    RunCleanup& operator=(const RunCleanup&) = delete;
    ~RunCleanup() {
        RunContext& context = run_.context;
        context.EventFile.reset();
        context.IndexFile.reset();
        context.IndivFile.reset();
        context.MarrFile.reset();
        run_.removeWorkFile(kEventWorkFile);
        run_.removeWorkFile(kSortedEventFile);
    }

private:
    Run& run_;
};

}  // namespace talverine::run
