#pragma once
// One whole program session chosen by a string of bytes, for the session
// fuzz target and the seeded random sessions of the test suite.
//
// The bytes, in order:
//   0     the database: even for a small family of ten, odd for a synthetic
//         one (byte 1 picks its size, 30 to 200 people in steps of 10, byte 2
//         one of 16 seeds)
//   1, 2  see byte 0
//   3     the command tail: 0 mod 4 none (the directory is chosen from the
//         menu), 1 or 2 "C:\PAF\DATA", 3 a directory that does not exist;
//         with its top bit set the session is one batch run instead, on that
//         directory (none: no directory given)
//   4     the number of damages, mod 5
//   then  5 bytes per damage: its kind and four bytes of detail (Damage)
//   rest  the keys, at most kMaxKeys: a byte below 0xF0 is a token of the
//         table in session_driver.cpp (modulo its size), 0xF0 and above
//         takes the next byte as an ordinary key of that character code.
//         For a batch run, up to 16 options of the batch table instead.
//
// After the session the driver checks that the program ended, or waited
// for a key, without throwing anything else; that the three PAF files hold
// exactly the bytes written before it; that no work file is left; and that
// every memory block has been given back. A batch run must also tell a
// failure in one line and write nothing then, and a calendar it writes must
// be one VCALENDAR of lines no longer than 75 octets.

#include <cstdint>
#include <span>
#include <string>

namespace talverine::fuzz {

inline constexpr std::size_t kMaxKeys = 400;

// What a damage byte (mod kDamageKinds) does to the database written.
enum class Damage : std::uint8_t {
    BytePatch,          // file a % 3, position (b << 8 | c) % size, new byte d
    DeletedChainLoop,   // file a % 2: the header's first deleted and record b's next deleted both point at record b
    SiblingLoop,        // person a's next sibling is person b (itself or an earlier one: a loop)
    HusbandChainLoop,   // marriage a's husband's next marriage is marriage b
    WifeChainLoop,      // marriage a's wife's next marriage is marriage b
    NameTreeLoop,       // name a's left (d even) or right link is name b
    Truncation,         // file a % 3 cut to size * b / 256 bytes
    LyingHeader,        // file a % 3: the header's highest number is one of a few lies (b), first deleted c
    LinkPatch,          // any link field (b) of record a in a file set to a value picked by c, d
    MemoryFailure,      // the a-th memory request fails
    PrinterFailure,     // the printer refuses: at begin, after a few bytes, or at the end (a % 3)
    MissingFile,        // file a % 3 is not there
    BlockedFile,        // a folder stands where TEMP.FIL, TEMP.DAT, C:\OUT.TXT or TV.IDX is written (a % 4)
    DiskFull,           // files written in the session fail past (b << 8 | c) % 6000 bytes, as on a full disk
    Count,
};

inline constexpr int kDamageKinds = static_cast<int>(Damage::Count);

// An empty string when every check held; otherwise what broke, in a
// sentence.
std::string checkSession(std::span<const std::uint8_t> bytes);

}  // namespace talverine::fuzz
