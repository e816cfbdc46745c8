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

// The key of a pass (a null move): a position reached through one holds the
// same stones as one without it but the other side to move, and the table
// must tell the two apart. The key table's last entry of black's half
// belongs to no cell.
inline uint64_t passKey() {
    static_assert(ZOBRIST_HALF > MAX_CELLS, "no cell has the pass's key");
    return engine.zobristKeys[ZOBRIST_HALF - 1];
}

// What an entry of the table holds now: one stored before the last clear
// reads exactly as an empty (all-zero) entry, so a new game costs no pass
// over the table.
inline TranspositionEntry liveEntry(const TranspositionEntry& stored) {
    return stored.age == engine.tableAge ? stored : TranspositionEntry{};
}

// The bucket of a position: the table in use is the first
// tableBucketMask + 1 buckets.
inline TranspositionBucket& bucketOf(uint64_t hash) {
    return engine.transpositionTable[bucketIndex(hash, engine.tableBucketMask)];
}

// The buckets in use.
inline uint64_t tableBucketsInUse() {
    return engine.tableBucketMask + 1;
}

// Uses the first `buckets` buckets of the table (a power of two, from 1 up to
// TABLE_BUCKETS; other counts are taken down to one) and gives the pages above
// them back to the system. Entries in the part kept stay; the part given back
// reads as empty when it is used again. Never while a search runs.
void setTableBuckets(uint64_t buckets);
// Empties the table in use, as a new game does. Never while a search runs.
void clearTable();

// The move of the live entry for the position `hash`, or -1 when the table
// holds none: how the principal line is read back after an iteration.
int storedMove(uint64_t hash);

// Starts loading the bucket of a position the search will enter soon: the
// buckets are random places in 256 MiB, and a probe that waits for memory
// costs as much as a good part of an evaluation.
inline void prefetchBucket(uint64_t hash) {
    __builtin_prefetch(&bucketOf(hash));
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
