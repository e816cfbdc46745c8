// Move-ordering values of a cell by the combination code of the side to move
// (own) and of its opponent (opp). The candidate scoring and the evaluation's
// forced-block test both read them.
#pragma once

namespace kestrelon {

extern const double ownComboValue[92];
extern const double oppComboValue[92];

} // namespace kestrelon
