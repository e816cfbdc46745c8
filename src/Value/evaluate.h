// The leaf evaluation.
#pragma once

namespace kestrelon {

// Score of the window position for the side `a` that has just moved (1 or -1).
// The analysis must be current for the window board.
double evaluate(int a);

// Weights of a point's combination code (0 .. 91) for the side that has just
// moved and for the side to move.
extern const double evalJustMovedWeight[92];
extern const double evalToMoveWeight[92];

} // namespace kestrelon
