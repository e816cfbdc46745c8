#include "search/tt.h"

#include <algorithm>
#include <cstring>

#include "core/platform.h"
#include "core/random.h"

namespace kestrelon {

namespace {

// Five 15-bit draws make one 64-bit key; the last draw contributes only its
// low four bits.
uint64_t drawKey() {
    uint64_t key = 0;
    for (int shift = 0; shift <= 60; shift += 15) key ^= uint64_t(randomDraw()) << shift;
    return key;
}

constexpr int PAGE_HELPERS = 4;

// A probe is a random access into 256 MiB: with small pages nearly every one
// would also miss the address translation cache. Advised before any page is
// given, so that the pages given are large ones.
void adviseTable() {
    adviseLargePages(engine.transpositionTable, sizeof(engine.transpositionTable));
}

} // namespace

void startTablePages() {
    adviseTable();
    startPageFill(engine.tablePages, engine.transpositionTable, sizeof(engine.transpositionTable),
                  PAGE_HELPERS);
}

void initHashing() {
    if (!engine.tablePages.done.load(std::memory_order_acquire)) {
        adviseTable();
        finishPageFill(engine.tablePages, engine.transpositionTable,
                       sizeof(engine.transpositionTable));
    }
    for (uint64_t& key : engine.zobristKeys) key = drawKey();
    clearTable();
}

void clearTable() {
    // The table has static storage, so it starts zero; an untouched table is
    // already empty. Otherwise a new age empties it: entries keep their bytes
    // but read as empty. Only when the ages come round again is it zeroed for
    // real, which makes every entry an empty one of age 0. The part above the
    // buckets in use is zero already (setTableBuckets gave it back).
    if (!engine.tableTouched.load(std::memory_order_relaxed)) return;
    engine.tableAge = uint8_t((engine.tableAge + 1) % TABLE_AGES);
    // No search runs meanwhile, so the words can be zeroed as bytes.
    if (engine.tableAge == 0)
        std::memset(static_cast<void*>(engine.transpositionTable), 0,
                    tableBucketsInUse() * sizeof(TranspositionBucket));
    engine.tableTouched.store(false, std::memory_order_relaxed);
}

void setTableBuckets(uint64_t buckets) {
    uint64_t used = 1;
    while (used * 2 <= std::min(buckets, TABLE_BUCKETS)) used *= 2;
    if (used == tableBucketsInUse()) return;
    // The helpers that give the table its pages at process start must be
    // done first, or they would give back pages released here.
    finishPageFill(engine.tablePages, engine.transpositionTable, sizeof(engine.transpositionTable));
    releasePages(engine.transpositionTable + used,
                 (TABLE_BUCKETS - used) * sizeof(TranspositionBucket));
    engine.tableBucketMask = used - 1;
}

uint64_t windowHash() {
    const int n = worker().windowSide;
    uint64_t hash = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int stone = worker().windowBoard[x][y];
            if (stone == BLACK)
                hash ^= stoneKey(windowIndex(x, y, n), 0);
            else if (stone == WHITE)
                hash ^= stoneKey(windowIndex(x, y, n), 1);
        }
    return hash;
}

int storedMove(uint64_t hash) {
    const TranspositionBucket& bucket = bucketOf(hash);
    for (const StoredEntry& slot : bucket.entry) {
        const TranspositionEntry entry = liveEntry(readEntry(slot));
        if (entry.bound != BOUND_EMPTY && entry.key == hash) return entry.move;
    }
    return -1;
}

ProbeOutcome probeTable(int depth, int alpha, int& beta, bool isRoot) {
    const uint64_t hash = worker().positionHash;
    const TranspositionBucket& bucket = bucketOf(hash);
    const TranspositionEntry first = liveEntry(readEntry(bucket.entry[0]));
    const TranspositionEntry second = liveEntry(readEntry(bucket.entry[1]));
    const TranspositionEntry* entry = nullptr;
    if (first.key == hash)
        entry = &first;
    else if (second.key == hash)
        entry = &second;
    if (!entry) return {false, {}, -1};

    // Too shallow to decide anything, but its move is still the best guess.
    if (int(entry->depth) < depth) return {false, {}, entry->move};

    switch (entry->bound) {
    case BOUND_EXACT:
        return {true, {entry->value, entry->move}, -1};
    case BOUND_UPPER:
        if (entry->value <= alpha) return {true, {entry->value, -1}, -1};
        // The root keeps its full window so that every root move gets a real value.
        if (!isRoot && entry->value + 1 < beta) beta = entry->value + 1;
        return {false, {}, entry->move};
    case BOUND_LOWER:
        if (entry->value >= beta) return {true, {entry->value, -1}, -1};
        return {false, {}, entry->move};
    default:
        return {false, {}, entry->move};
    }
}

bool findEntry(TranspositionEntry& found) {
    const uint64_t hash = worker().positionHash;
    const TranspositionBucket& bucket = bucketOf(hash);
    for (const StoredEntry& stored : bucket.entry) {
        const TranspositionEntry entry = liveEntry(readEntry(stored));
        if (entry.key == hash && entry.bound != BOUND_EMPTY) {
            found = entry;
            return true;
        }
    }
    return false;
}

void storeEntry(int value, int move, int bound, int depth, int priority) {
    // A result found after a stop request may rest on cut-short children.
    if (engine.stopRequest.load(std::memory_order_relaxed) != STOP_NONE) return;
    TranspositionBucket& bucket = bucketOf(worker().positionHash);
    // Entry 0 keeps the entry of highest priority; entry 1 takes whatever
    // does not displace it.
    const TranspositionEntry first = liveEntry(readEntry(bucket.entry[0]));
    const bool keepFirst = first.bound != BOUND_EMPTY && int(first.priority) > priority;
    TranspositionEntry entry{};
    entry.key = worker().positionHash;
    entry.value = int16_t(value);
    entry.bound = uint8_t(bound);
    entry.age = engine.tableAge;
    entry.depth = uint8_t(depth);
    entry.priority = uint16_t(priority);
    entry.move = int16_t(move);
    writeEntry(bucket.entry[keepFirst ? 1 : 0], entry);
    if (!engine.tableTouched.load(std::memory_order_relaxed))
        engine.tableTouched.store(true, std::memory_order_relaxed);
}

} // namespace kestrelon
