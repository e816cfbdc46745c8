// The search of one helper thread of a parallel search, on its own worker.
#pragma once

#include "core/types.h"
#include "think/helper_threads.h"

namespace kestrelon {

// Loads the order's root into the calling thread's worker and deepens it,
// sharing the table with the other threads, until the stop request or its
// last iteration. A proven win at the root is offered to the think thread
// (engine.helperWin), which then stops every thread.
void helperSearch(const HelperOrder& order);

// Whether helper helperIndex leaves out the iteration (counted from 0) of a
// search at move moveCount: the helpers spread over the depths so that they
// fill the table ahead of the main thread instead of behind it.
bool helperSkipsIteration(int helperIndex, int iteration, int moveCount);

// The win a helper offered, if any, as the driver's result.
bool takeHelperWin(SearchResult& win);

} // namespace kestrelon
