// The root of a principal search as the search driver prepares it, for tests
// and benchmarks that call alphaBeta directly. Header only, so that the
// benchmark program can use it without the test fixtures.
#pragma once

#include "AI/tt.h"
#include "Value/analysis.h"
#include "core/engine_state.h"
#include "core/random.h"

namespace kestrelon::test {

// For the position on the window board: a fresh analysis, the root hash,
// every empty cell allowed at the root, the iteration fields and counters as
// the driver sets them before its first iteration, K-best mode k.
inline void prepareRootSearch(int k = 0) {
    invalidateAnalysis();
    updateAnalysis();
    engine.positionHash = windowHash();
    const int n = engine.windowSide;
    engine.rootAllowedCount = 0;
    for (int x = 0; x < MAX_SIDE; ++x)
        for (int y = 0; y < MAX_SIDE; ++y) {
            const bool allowed = x < n && y < n && engine.windowBoard[x][y] == EMPTY;
            engine.rootAllowed[x][y] = allowed ? 1 : 0;
            if (allowed) ++engine.rootAllowedCount;
        }
    engine.moveCount = engine.windowStones;
    engine.searchPly = 0;
    engine.selectiveDepth = 0;
    engine.nodeCount = 0;
    engine.maxNode = 0;
    engine.nodeLimitHit = 0;
    engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
    engine.searchAborted.store(false, std::memory_order_relaxed);
    engine.bestResult = {0, -1};
    engine.iteration = 0;
    engine.maxIterations = MOVE_MAX_ITERATIONS;
    engine.widthReference = ROOT_WIDTH_REFERENCE;
    engine.widthNumerator = 1;
    engine.widthDenominator = 1;
    engine.multiBestCount = k;
    for (int i = 0; i < k && i < ROOT_BEST_CAPACITY; ++i)
        engine.rootBestList[i] = {-1, -WIN_SCORE, -1};
}

// Keys and table as at the start of the process's first game.
inline void freshGame() {
    seedRandom(PROCESS_SEED);
    initHashing();
}

} // namespace kestrelon::test
