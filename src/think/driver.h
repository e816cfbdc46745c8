// The search driver: a search under a timer, from threat searches to the
// iterative deepening and its report.
#pragma once

#include "core/types.h"
#include "threat/vcf.h"

namespace kestrelon {

// A search of the window under the timer; returns the window index to play.
int searchEntry();

// The two steps of the driver's set-up before its first iteration, for the
// tests and benchmarks that call the principal search themselves. The first
// clears the counters and flags of the last search, sets the limits of the
// iterative deepening and the root hash; the second, after the threat
// searches, refreshes the analysis, lets the defence filter choose the root
// moves (all empty points unless threatened) and empties the K-best list.
void resetSearchCounters(int maxIterations, int widthReference, int widthNumerator,
                         int widthDenominator);
void prepareRoot(int side, bool threatened);

// The side to move's own win by fours, searched before the iterations (and
// by the tasks that value the root's moves): as deep as the search the
// settings choose affords.
VcfResult rootOwnWin(int side);

// One iteration of the deepening on the calling thread's worker, at its
// iteration and after its bestResult, by the search INFO search_mode
// chooses: the driver's and every helper thread's.
SearchResult searchIteration();

int searchDriver(int maxIterations, int widthReference, int widthNumerator, int widthDenominator);
// One search's timing; the parked timer thread's task.
void timerThread();
// Starts the parked timer thread if it is not running; false if it cannot be.
bool startTimerThread();

} // namespace kestrelon
