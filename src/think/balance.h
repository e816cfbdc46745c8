// Balanced moves: after them the position's value, for the side to move, is
// as close to a wanted value (the bias) as the engine can find.
#pragma once

#include <cstdint>

#include "think/search_stage.h"

namespace kestrelon {

// The root move of the side to move whose searched value lies closest to
// bias (the first, so the higher, of two as close), within shareMs. Without
// any valued move (a win by fours, or no time at all), the search's own move.
// False only when the board is full.
bool balancedMove(int bias, int64_t shareMs, ValuedPoint& move);

// The entry of the list whose value lies closest to bias; the list must not
// be empty.
int closestToBias(const ValuedPoint* valued, int count, int bias);

// YXBALANCEONE and YXBALANCETWO on the think thread: the answer line, one
// move "x,y" or two "x1,y1 x2,y2". The record is left as it was.
void balanceTask();

} // namespace kestrelon
