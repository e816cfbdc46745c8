// The principal search: fail-soft principal-variation alpha-beta over a
// fractional depth.
#pragma once

#include "core/types.h"

namespace kestrelon {

void alphaBeta(SearchResult& result, int candidateCap, double depth, int alpha, int beta,
               int isRoot, int lateCount);

}  // namespace kestrelon
