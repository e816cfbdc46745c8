/*
 * Tries each allowed root move as a stone on the window, analyses the result and asks whether the
 * opponent's threat still stands; moves that leave it standing are struck from the root moves. The
 * analysis must be current on entry, since the first test reads it as it is.
 */
#include "think/defend.h"

#include "core/engine_state.h"
#include "eval/analysis.h"

namespace kestrelon {

namespace {

// The side's stone at (x, y) on the window, analysed: does the threat stay?
bool threatRemainsAfter(int side, int x, int y) {
    worker().windowBoard[x][y] = side;
    ++worker().windowStones;
    updateAnalysis();
    const bool remains = threatensOnWindow(-side);
    // Only the board and the stone count are put back; the analysis still describes the trial
    // stone until the caller refreshes it.
    --worker().windowStones;
    worker().windowBoard[x][y] = EMPTY;
    return remains;
}

} // namespace

bool threatensOnWindow(int attacker) {
    const int n = worker().windowSide;
    const auto& levels = worker().analysis.threatLevels[sideIndex(attacker)];
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (worker().windowBoard[x][y] == EMPTY && levels[x][y] >= LEVEL_OPEN_FOUR) return true;
    return false;
}

void restrictToThreatStops(int side) {
    if (!threatensOnWindow(-side)) return;
    const int n = worker().windowSide;
    bool stops[MAX_SIDE][MAX_SIDE] = {};
    int stopCount = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (!worker().rootAllowed[x][y]) continue;
            stops[x][y] = !threatRemainsAfter(side, x, y);
            stopCount += stops[x][y];
        }
    updateAnalysis();
    // With no stop found, the loop below would strike out every root move.
    if (stopCount == 0) return;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (worker().rootAllowed[x][y] && !stops[x][y]) {
                worker().rootAllowed[x][y] = 0;
                --worker().rootAllowedCount;
            }
}

} // namespace kestrelon
