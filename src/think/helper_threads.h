// The helper threads of a parallel search: started once, when a thread count
// that needs them is set, and parked between moves. Each owns a SearchWorker;
// the think thread hands each a copy of the root before it starts its own
// iterative deepening and waits for all of them once it has finished.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "think/think.h"

namespace kestrelon {

// The most threads INFO thread_num takes here: the machine's hardware
// threads, at most MAX_SEARCH_THREADS (and the browser's pool bound).
int maxSearchThreads();

// Sets engine.searchThreads for the following searches: requested, held to
// 1 .. maxSearchThreads(), and lowered to the threads that could be started.
// Starts the helpers not yet running, parked. Not while a search runs.
void setSearchThreads(int64_t requested);

// What a helper searches: the root as the think thread has prepared it.
struct HelperOrder {
    int helperIndex; // 0 for the first helper
    WindowCut cut;
    int maxIterations;
    int widthReference;
    int widthNumerator;
    int widthDenominator;
    int rootAllowed[MAX_SIDE][MAX_SIDE];
    int rootAllowedCount;
};

// The think thread, once its root is prepared: hands every helper of the
// thread count its order, copied from the calling thread's worker. Clears
// the shared node count and the helpers' win first.
void startHelpers();
// Stops the helpers of the running search (a stop request, which every
// thread sees) and returns once all have finished. Nothing if none runs.
void finishHelpers();
// The nodes the helpers of the last search counted; read after finishHelpers.
int64_t helperNodes();

} // namespace kestrelon
