// The selective search: the same candidates, evaluation and table as the
// classic search (search/alphabeta.h), searched in whole plies with the
// pruning and ordering that let an alpha-beta search go deep where the
// classic one looks at every candidate: aspiration windows and null windows,
// late-move reductions by candidate rank and threat, move-count pruning of
// quiet moves near the leaves, killer and history ordering, the table's move
// first, forced replies searched for almost nothing, and decided leaves
// played out along their fours so that a win or loss is counted in plies.
#pragma once

#include "core/pruned_state.h"
#include "core/types.h"

namespace kestrelon {

// One iteration of the driver's deepening, at depth iteration + 1 plies,
// from the window position for the side to move. Answers, fills the K-best
// list and leaves engine.searchAborted as the classic search does
// (alphaBeta at the root), so the driver treats both alike; `previous` is
// the last iteration's result, around which the window is narrowed.
SearchResult prunedSearchIteration(int iteration, SearchResult previous, ThreatWinProbe probe);

// The principal line of the last iteration that gave a move: its first move
// is that iteration's answer.
const PrincipalLine& prunedPrincipalLine();

// Win values count plies: a win by a five on the side to move's next move,
// found p plies below the root, is WIN_SCORE - p; each further pair of moves
// before the five costs 2. The length in plies of the win a value announces
// at the root (1: a five now), or 0 for a value that announces none.
int winLengthOf(int value);

// The extra plies the search may reduce the move at list position `rank`
// of a node with `depth` plies left (0 for the first moves).
double lateMoveReduction(double depth, int rank);

} // namespace kestrelon
