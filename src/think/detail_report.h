// The reports board programs show while the engine thinks: after each
// iteration one INFO PV block per reported root move (YXNBEST's moves, or the
// best move under INFO show_detail), and under show_detail the MESSAGE
// REALTIME lines on the root moves as they are searched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"

namespace kestrelon {

// The chance of winning that a value stands for, 0 .. 1: a proven win is 1, a
// proven loss 0, and any other value v gives 1 / (1 + exp(-v / WINRATE_SCALE)).
constexpr double WINRATE_SCALE = 22.0;
double winRate(int value);

// A value as INFO EVAL writes it: the number, or +M<plies> / -M<plies> for a
// proven win / loss, the plies to the five as far as the value counts them.
void evalText(int value, char* text, std::size_t size);

// The principal line of a root move: the move, then the table's moves from
// the position after it, as long as each stands on an empty window point.
// Window indexes; returns how many were written (at least 1).
int principalLine(int rootMove, int* line, int capacity);

// Called once per move request before the search: arms or disarms the
// realtime lines as INFO show_detail says.
void beginDetailReports();
// Before each iteration: MESSAGE REALTIME REFRESH under show_detail.
void reportIterationStart();
// After each iteration: the INFO PV blocks, when the request wants them.
void reportIteration(const SearchResult& result, int64_t iterationNodes);

} // namespace kestrelon
