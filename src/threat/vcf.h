// The threat-sequence search: victory by continuous fours.
#pragma once

#include <cstdint>
#include <string>

#include "Value/rules.h"
#include "core/line_board.h"

namespace kestrelon {

// Result: a window index below N*N is the attacker's first winning move; N*N
// means no win within reach, N*N + 1 undecided (off, stopped or cut by depth).
int vcfSearch(int isRoot, int side, int depth);

// The memo key of a move string: attacker units and defender units each sorted.
std::u16string canonicalKey(const std::u16string& moves);
// The same key written into key, which keeps its capacity between calls.
void canonicalKeyInto(const std::u16string& moves, std::u16string& key);

// Five-point answers: 0, 0x10000 | m for one point, 0x1000000 | m for several.
constexpr int FIVE_POINT_ONE = 0x10000;
constexpr int FIVE_POINT_SEVERAL = 0x1000000;
int fivePoints(const LineBoard& board, int side);
int fivePointsThrough(const LineBoard& board, int x, int y);
int makesOpenFour(const LineBoard& board, int x, int y);
int isOpenFourAt(const PaddedLine& line, int pos);

// The node step on engine.vcfLines for the attacker side with remaining depth
// f >= 1: the winning move (also stored in entry, the memo value of the node's
// key) or VCF_NO_WIN.
constexpr int VCF_NO_WIN = -1;
int expandVcfNode(int side, int f, int32_t& entry);

// Builds vcfLines from the window board, as buildLineBoard does, and the line
// masks the node step reads from it: the root position of an entry call.
void setUpVcfRoot();

} // namespace kestrelon
