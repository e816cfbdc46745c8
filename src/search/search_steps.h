// The steps both principal searches take at every node: seeing a stop,
// unwinding once one is seen, and placing and taking back a stone on the
// searching thread's window with its hash key, ply and selective depth.
#pragma once

#include <algorithm>
#include <atomic>

#include "core/engine_state.h"
#include "core/search_worker.h"
#include "core/types.h"
#include "search/tt.h"

namespace kestrelon {

inline bool stopSeen() {
    return engine.stopRequest.load(std::memory_order_relaxed) != STOP_NONE;
}
inline bool aborted() {
    return worker().searchAborted.load(std::memory_order_relaxed);
}
inline void markAborted() {
    worker().searchAborted.store(true, std::memory_order_relaxed);
}

inline void makeMove(int move, int side) {
    SearchWorker& w = worker();
    const WindowPoint point = windowPointOf(move, w.windowSide);
    ++w.searchPly;
    w.selectiveDepth = std::max(w.selectiveDepth, w.searchPly);
    w.positionHash ^= stoneKey(move, w.windowStones % 2);
    ++w.windowStones;
    w.windowBoard[point.x][point.y] = side;
}

inline void unmakeMove(int move) {
    SearchWorker& w = worker();
    const WindowPoint point = windowPointOf(move, w.windowSide);
    --w.windowStones;
    w.windowBoard[point.x][point.y] = EMPTY;
    --w.searchPly;
    w.positionHash ^= stoneKey(move, w.windowStones % 2);
}

} // namespace kestrelon
