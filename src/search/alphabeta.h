// The principal search: fail-soft principal-variation alpha-beta over a
// fractional depth.
#pragma once

#include "core/search_worker.h"
#include "core/types.h"

namespace kestrelon {

// The candidate cap of a move request's search, at the root and below.
constexpr int SEARCH_CANDIDATE_CAP = 60;

// The value and best move of the side to move on the window board, searched
// to `depth` plies within (alpha, beta), trying at most candidateCap moves a
// node. The root is the driver's node: it keeps the root move filter and the
// K-best list. lateCount is the late-move counter carried in from the parent.
SearchResult alphaBeta(int candidateCap, double depth, int alpha, int beta, bool isRoot,
                       int lateCount);

// The fraction of a ply every move of a node with `width` candidates costs:
// 0.1 for a single candidate, 1.0 for widthReference of them.
double baseReduction(int width);

// The late-move counter after the move at list position i: the counter
// carried on to the child and the later siblings, and the whole plies of
// extra reduction it shed.
struct LateMoveStep {
    int carried;
    int extra;
};
LateMoveStep advanceLateCount(int lateCount, int i);

// The root's K-best list, shared by every search that keeps one.
// K of the K-best mode (0 is the ordinary mode), held to the list's capacity.
int multiBestMode();
// Enters the root move with its value into the first k entries of
// engine.rootBestList, keeping them sorted by value, highest first.
void updateRootBest(int k, int move, int score);
// When the root defence filter left one move or none, the search has nothing
// to choose: marks the search ended and gives its answer (the one move with
// the last iteration's value, or a loss with no move), and returns true.
bool rootFilterDecides(SearchResult& answer);
// The step into a node: counts it and returns true, or returns false when
// the search must unwind instead (a stop asked, or max_node counted over all
// the search's threads, which asks the stop).
bool enterNode();
// Tells the request's live reports about a root move (isRoot only).
void tellRoot(bool isRoot, RootEvent event, int move);

} // namespace kestrelon
