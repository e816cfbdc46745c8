// The leaf evaluation.
#pragma once

#include "core/analysis_state.h"

namespace kestrelon {

// Score of the window position for the side that has just moved (1 or -1).
// The analysis must be current for the window board.
double evaluate(int side);

// Weights of a point's combination code (below COMBO_CODE_COUNT) for the side that has just
// moved and for the side to move.
extern const double evalJustMovedWeight[COMBO_CODE_COUNT];
extern const double evalToMoveWeight[COMBO_CODE_COUNT];

} // namespace kestrelon
