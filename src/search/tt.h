// Zobrist keys, the position hash and the transposition table.
#pragma once

#include <cstdint>

#include "core/engine_state.h"

namespace kestrelon {

// New keys from the calling thread's generator, and an empty table whose
// pages are all resident.
void initHashing();
// Starts helper threads that have the system give the table all its pages,
// at process start, while the manager's first lines arrive. initHashing (the
// first START) waits for them to finish, taking a share of the work itself:
// untouched, the pages would arrive one by one as the first searches write
// them, each costing the search a wait while the system zeroes it (a 2 MiB
// page costs 0.1 to 5 ms, and a short search writes into most of the 128),
// which cut the first search of a fresh process to a fraction of a warm one.
void startTablePages();
// The XOR of the keys of every stone on the window board.
uint64_t windowHash();
// Key of a stone at window index i; parity is windowStones before the stone
// was placed, modulo 2 (0 black, 1 white).
inline uint64_t stoneKey(int index, int parity) {
    return engine.zobristKeys[parity * ZOBRIST_HALF + index];
}

// What an entry of the table holds now: one stored before the last clear
// reads exactly as an empty (all-zero) entry, so a new game costs no pass
// over the table.
inline TranspositionEntry liveEntry(const TranspositionEntry& stored) {
    return stored.age == engine.tableAge ? stored : TranspositionEntry{};
}

// Starts loading the bucket of a position the search will enter soon: the
// buckets are random places in 256 MiB, and a probe that waits for memory
// costs as much as a good part of an evaluation.
inline void prefetchBucket(uint64_t hash) {
    __builtin_prefetch(&engine.transpositionTable[bucketIndex(hash)]);
}

struct ProbeOutcome {
    bool cutoff;         // result holds the node's answer
    SearchResult result; // the cut-off result
    int hashMove;        // window index or -1, when there is no cut-off
};

// Probes for the calling thread's positionHash; may lower beta (except at the root).
ProbeOutcome probeTable(int depth, int alpha, int& beta, bool isRoot);
void storeEntry(int value, int move, int bound, int depth, int priority);
// The live entry of engine.positionHash as the probe would choose it (entry 0
// before entry 1), for searches that apply their own cut-off rules; false on
// a miss.
bool findEntry(TranspositionEntry& found);

} // namespace kestrelon
