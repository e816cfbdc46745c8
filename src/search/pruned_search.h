// The selective search: the same candidates, evaluation, table and threat
// search as the classic search (search/alphabeta.h), over the same
// fractional depth (a move costs a fraction of a ply by its node's width),
// with the pruning and ordering that let an alpha-beta search go deep where
// the classic one looks at every candidate: aspiration windows and null
// windows, late-move reductions by candidate rank and threat, futility and
// move-count pruning of quiet moves near the leaves, a null move where the
// opponent has no threat, killer and history ordering, the table's move
// first, the threat search inside the tree, and
// decided leaves played out along their fours so that a win or loss is
// counted in plies.
#pragma once

#include "core/pruned_state.h"
#include "core/types.h"

namespace kestrelon {

// One iteration of the driver's deepening, at depth iteration + 1 plies,
// from the window position for the side to move. Answers, fills the K-best
// list and leaves the worker's searchAborted as the classic search does
// (alphaBeta at the root), so the driver treats both alike; `previous` is
// the last iteration's result, around which the window is narrowed.
SearchResult prunedSearchIteration(int iteration, SearchResult previous, ThreatWinProbe probe);

// The principal line of the last iteration that gave a move: its first move
// is that iteration's answer.
const PrincipalLine& prunedPrincipalLine();

// The extra plies the search may reduce the move at list position `rank`
// of a node with `depth` plies left (0 for the first moves).
double lateMoveReduction(double depth, int rank);

} // namespace kestrelon
