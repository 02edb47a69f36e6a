#pragma once
// A finished report taken from the run's private folder to where the user
// wants it: a descriptor such as standard output, or a file that takes its
// name only once it is whole.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace talverine::batch {

// Writes all the bytes to a stream (a pipe, a terminal, a file at its
// position). Gives 0, or the system's error number.
int writeStream(int fd, const char* bytes, std::size_t size);

// Copies the file to the descriptor. Gives 0, or the system's error number.
int copyToDescriptor(const std::filesystem::path& finished, int fd);

// Puts the file's bytes at target. A device or a pipe is written to. An
// ordinary file takes the finished file itself when both are on one file
// system, else a copy written beside it under a temporary name; either is
// renamed into place, so a failure leaves an earlier file whole. Refuses a
// folder and any of the protected files (however they are named). Gives a
// problem in one line, or nothing.
std::string deliverToFile(const std::filesystem::path& finished, const std::filesystem::path& target,
                          std::span<const std::filesystem::path> protectedFiles);

}  // namespace talverine::batch
