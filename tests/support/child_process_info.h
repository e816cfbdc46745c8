// What the pipe driver keeps to itself about the engine it started: its
// process id, found as the one child of this process that was not there
// before the start, and its resident memory. Linux only (/proc).
#pragma once

#include <sys/types.h>

#include <optional>
#include <vector>

namespace kestrelon::test {

// The live children of this process.
std::vector<pid_t> childProcesses();

// The one child that is not in before; nothing when there is none or more
// than one.
std::optional<pid_t> newChild(const std::vector<pid_t>& before);

// VmRSS of the process in KiB; nothing when it cannot be read.
std::optional<long> residentKiB(pid_t pid);

// Resident KiB of the process outside its largest mapping (from
// /proc/<pid>/smaps), and that mapping's size in KiB. The engine's largest
// mapping holds its transposition table, which becomes resident page by page
// as games fill it; what lies outside it must not grow from game to game.
struct ResidentSplit {
    long outsideLargestKiB;
    long largestMappingKiB;
};
std::optional<ResidentSplit> residentOutsideLargestMapping(pid_t pid);

} // namespace kestrelon::test
