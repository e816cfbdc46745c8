// The benchmark mode: fixed positions searched to fixed iteration counts.
#pragma once

#include <cstdint>
#include <span>

#include "think/think.h"

namespace kestrelon {

struct BenchPosition {
    const char* name;
    int boardSize;
    int exactFive;
    int renju;
    const char* moves; // "x,y x,y ..." in play order
    int maxIterations; // the driver's limit: iterations after the first
};

int runBench();

// The bench's positions, and the engine set up as the bench sets it up before
// searching one: rules, game record, fresh table, window loaded (the cut is
// returned).
std::span<const BenchPosition> benchPositionList();
WindowCut loadBenchPosition(const BenchPosition& position);

} // namespace kestrelon
