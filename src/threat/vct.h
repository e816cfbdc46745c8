// The threat search by threes: whether the side to move wins by a sequence
// of fours and open threes, where every three is tried against each of its
// defences and against every counter-four.
#pragma once

#include <cstdint>

#include "threat/vcf.h"

namespace kestrelon {

// The search for `attacker`, to move on the calling thread's window board,
// with at most `maxThrees` threes on any line (fours are free) and at most
// `nodeBudget` analysed positions. The analysis must be up to date with the
// board and checkpoints from worker().searchPly + 1 on free for the search's
// own use; it leaves the board, the analysis and the position hash as it
// found them. Undecided when the budget, the ply limit or a stop cut some
// line short.
VcfResult vctSearch(int attacker, int maxThrees, int64_t nodeBudget);

// Positions the last vctSearch of this thread analysed.
int64_t vctNodesOfLastSearch();

} // namespace kestrelon
