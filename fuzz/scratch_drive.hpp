#pragma once
// Drive C: on a temporary folder that lives as long as the fuzzing process:
// one folder reused by every input keeps each run fast, and it goes when
// the process ends normally.

#include "host/host_disk.hpp"
#include "support/temp_folder.hpp"

namespace talverine::fuzz {

struct ScratchDrive {
    testing::TempFolder folder;
    platform::HostDisk disk{drives(folder.path()), folder.path()};

private:
    static platform::DriveMap drives(const std::filesystem::path& c) {
        platform::DriveMap map;
        map.map('C', c);
        return map;
    }
};

}  // namespace talverine::fuzz
