// Move-ordering values of a cell by the combination code of the side to move
// (own) and of its opponent (opp). The candidate scoring and the evaluation's
// forced-block test both read them.
#pragma once

#include "core/analysis_state.h"

namespace kestrelon {

extern const double ownComboValue[COMBO_CODE_COUNT];
extern const double oppComboValue[COMBO_CODE_COUNT];

} // namespace kestrelon
