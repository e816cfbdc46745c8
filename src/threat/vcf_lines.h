// The threat search's view of vcfLines as bit masks: the stones of every
// record line per side, and the shapes the node step asks about, found for a
// whole line at once with bit operations instead of cell by cell.
#pragma once

#include <cstdint>

#include "core/engine_state.h"
#include "core/line_board.h"
#include "core/types.h"

namespace kestrelon {

// The masks themselves are worker().vcfMasks (core/vcf_state.h).

// Reads every mask afresh from vcfLines, for the rules in force.
void readVcfLineMasks();

// Flips the stone of v at (x, y) in the stone masks only, for window side n;
// the shape masks are brought up to date by refreshShapes. Inline: the node
// step flips four stones for every four it searches deeper.
inline void flipMaskStone(int x, int y, int v, int n) {
    uint32_t* stones = worker().vcfMasks.stones[sideIndex(v)];
    for (int view = 0; view < VIEW_COUNT; ++view) {
        const LinePlace place = linePlace(view, x, y, n);
        stones[place.line] ^= 1u << place.pos;
    }
}

// Recomputes the shape masks of one line for side index i from its stone masks.
void refreshShapes(int line, int i);

// lineFivePoints at the own stone at position k, for the stones own on a line
// whose empty cells are empty (both masks hold line positions only, so
// everything else reads as another stone or OFF_BOARD): the same point code.
int maskLineFivePoints(uint32_t own, uint32_t empty, int k, bool strict);

// The empty cells of a line where a stone of the side of own makes an open
// four (as isOpenFourAt judges it), strict meaning only exactly five wins.
uint32_t openFourCells(uint32_t own, uint32_t empty, bool strict);

// False when a black stone at (x, y) cannot be forbidden under renju: no line
// through it holds six in a row, two fours, or the three of a double three.
// Reads the stone masks with the point taken as black; stones on vcfLines that
// the masks leave out may only be white, and only make this answer true more
// often, never wrongly false.
bool mayBeForbidden(int x, int y);

// The window point of position p on record line `line`.
WindowPoint linePoint(int line, int p, int n);

} // namespace kestrelon
