// The threat-sequence search: victory by continuous fours.
#pragma once

#include <string>

#include "core/line_board.h"

namespace kestrelon {

// Result: a window index below N*N is the attacker's first winning move; N*N
// means no win within reach, N*N + 1 undecided (off, stopped or cut by depth).
int vcfSearch(int isRoot, int side, int depth);

// The memo key of a move string: attacker units and defender units each sorted.
std::u16string canonicalKey(const std::u16string& moves);

// Five-point answers: 0, 0x10000 | m for one point, 0x1000000 | m for several.
constexpr int FIVE_POINT_ONE = 0x10000;
constexpr int FIVE_POINT_SEVERAL = 0x1000000;
int fivePoints(const LineBoard& board, int side);
int fivePointsThrough(const LineBoard& board, int x, int y);
int makesOpenFour(const LineBoard& board, int x, int y);

}  // namespace kestrelon
