#pragma once
// Runs a whole program session on the test platform: the keys scripted on
// the keyboard are typed until the program ends or asks for one more.
// GEDCOM files are converted into a cache on drive C:.

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/program.hpp"
#include "support/fake_platform.hpp"
#include "treecache/tree_cache.hpp"

namespace talverine::testing {

inline treecache::TreeCache treeCacheOf(const FakePlatform& fake) {
    return treecache::TreeCache(fake.driveC() / ".cache" / "talverine");
}

enum class SessionEnd { ReturnedToSystem, WaitingForKey };

inline SessionEnd runSession(FakePlatform& fake, std::string_view commandTail = {}) {
    auto platform = fake.services();
    try {
        shell::runProgram(platform, commandTail, treeCacheOf(fake));
        return SessionEnd::ReturnedToSystem;
    } catch (const ScriptExhausted&) {
        return SessionEnd::WaitingForKey;
    }
}

}  // namespace talverine::testing
