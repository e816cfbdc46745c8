// The root of a principal search as the search driver prepares it, for tests
// and benchmarks that call alphaBeta directly: the driver's own set-up steps.
// Header only, so that the benchmark program can use it without the test
// fixtures.
#pragma once

#include <algorithm>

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

// Keys and table as at the start of the process's first game.
inline void freshGame() {
    seedRandom(PROCESS_SEED);
    initHashing();
}

} // namespace kestrelon::test
