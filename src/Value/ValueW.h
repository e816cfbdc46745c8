// The leaf evaluation.
#pragma once

namespace kestrelon {

// Score of the window position for the side `a` that has just moved (1 or -1).
// The analysis must be current for the window board.
double evaluate(int a);

}  // namespace kestrelon
