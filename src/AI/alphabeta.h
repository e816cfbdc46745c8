// The principal search: fail-soft principal-variation alpha-beta over a
// fractional depth.
#pragma once

#include "core/types.h"

namespace kestrelon {

void alphaBeta(SearchResult& result, int candidateCap, double depth, int alpha, int beta,
               int isRoot, int lateCount);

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

} // namespace kestrelon
