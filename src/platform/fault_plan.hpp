#pragma once
// Disk operations made to fail on purpose, for tests that prove every
// failure path of a whole run. The host disk given a plan counts each
// operation of each kind as it reaches the system, and the files it opens
// while the plan is set share it; the operation chosen fails as the system
// would have failed it, without touching the disk.

#include <array>
#include <cstddef>
#include <cstdint>

namespace talverine::platform {

enum class Fault : std::uint8_t {
    Create,  // Disk::create, Disk::openReadWrite
    Write,   // File::writeAt and append, and File::close, which tells of a late write error
    Read,    // ReadOnlyFile and File reads that reach the system (not those served from a preload)
    Rename,  // Disk::rename
    Remove,  // Disk::remove of an existing file
    Open,    // Disk::openRead of a file that exists: it vanished, or cannot be opened after all
};

inline constexpr std::size_t kFaultKinds = 6;

class FaultPlan {
public:
    // The nth operation of the kind from now (1 = the next one) fails; with
    // `onwards`, every later one fails too, as on a full disk or a dead
    // drive. 0 clears the failure of that kind.
    void fail(Fault kind, int nth, bool onwards = false) {
        Plan& plan = plans_[index(kind)];
        plan.failAt = nth > 0 ? plan.seen + nth : 0;
        plan.onwards = onwards;
    }

    // The operations of the kind counted since the plan was made.
    int count(Fault kind) const { return plans_[index(kind)].seen; }

    // Counts one operation of the kind; true when it is to fail.
    bool fails(Fault kind) {
        Plan& plan = plans_[index(kind)];
        ++plan.seen;
        return plan.failAt > 0 && (plan.seen == plan.failAt || (plan.onwards && plan.seen > plan.failAt));
    }

private:
    struct Plan {
        int seen = 0;
        int failAt = 0;
        bool onwards = false;
    };
    static std::size_t index(Fault kind) { return static_cast<std::size_t>(kind); }

    std::array<Plan, kFaultKinds> plans_{};
};

}  // namespace talverine::platform
