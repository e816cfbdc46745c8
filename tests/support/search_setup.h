// The root of a principal search as the search driver prepares it (the
// driver's own set-up steps), a quiet position to search and a look into the
// table, for tests and benchmarks that call the searches directly.
// Header only, so that the benchmark program can use it without the test
// fixtures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/random.h"
#include "eval/analysis.h"
#include "search/tt.h"
#include "think/driver.h"

namespace kestrelon::test {

// For the position on the window board, the driver's own set-up with no
// threat in sight: a fresh analysis, the root hash, every empty point allowed
// at the root, the counters and iteration fields of a move request, K-best
// mode k. The record, node limit and stop flag are set as a move request
// would find them.
inline void prepareRootSearch(int k = 0) {
    invalidateAnalysis();
    engine.moveCount = worker().windowStones;
    engine.maxNode = 0;
    engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
    engine.multiBestCount = std::min(k, ROOT_BEST_CAPACITY);
    resetSearchCounters(MOVE_MAX_ITERATIONS, ROOT_WIDTH_REFERENCE, 1, 1);
    prepareRoot(worker().windowStones % 2 == 0 ? BLACK : WHITE, false);
}

// Ten stones around the centre with no three or four for either side; black
// to move.
inline const std::vector<std::string>& quietPosition() {
    static const std::vector<std::string> rows = {
        "...............", "...............", "...............", "...............",
        ".....O.........", "......X.O......", ".....XOX.......", "......XO.......",
        ".....O..X......", "...............", "...............", "...............",
        "...............", "...............", "...............",
    };
    return rows;
}

// The table's entry for the position `hash`, whatever its age.
inline std::optional<TranspositionEntry> tableEntry(uint64_t hash) {
    const TranspositionBucket& bucket = engine.transpositionTable[bucketIndex(hash)];
    for (const StoredEntry& stored : bucket.entry) {
        const TranspositionEntry entry = readEntry(stored);
        if (entry.key == hash && entry.bound != BOUND_EMPTY) return entry;
    }
    return std::nullopt;
}

// Keys and table as at the start of the process's first game.
inline void freshGame() {
    seedRandom(PROCESS_SEED);
    initHashing();
}

} // namespace kestrelon::test
