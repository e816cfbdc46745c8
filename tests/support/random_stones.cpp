/*
 * Draws cells until enough empty ones are hit: an occupied cell is drawn again without advancing
 * the colour, so lo .. hi must hold at least `stones` cells.
 */
#include "support/random_stones.h"

#include "core/engine_state.h"
#include "support/board_text.h"

namespace kestrelon::test {

void placeRandomStones(std::mt19937& rng, int n, int stones, int lo, int hi) {
    setEmptyWindow(n);
    std::uniform_int_distribution<int> cell(lo, hi);
    for (int placed = 0; placed < stones;) {
        const int x = cell(rng), y = cell(rng);
        if (worker().windowBoard[x][y] != EMPTY) continue;
        worker().windowBoard[x][y] = placed % 2 == 0 ? BLACK : WHITE;
        ++placed;
    }
    worker().windowStones = stones;
}

} // namespace kestrelon::test
