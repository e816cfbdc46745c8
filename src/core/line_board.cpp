/*
 * Copies a square board into four line views, storing each point once per view at the places
 * linePlace gives.
 */
#include "core/line_board.h"

#include "core/engine_state.h"

namespace kestrelon {

LineBoard& buildLineBoard(LineBoard& target) {
    return buildLineBoardOf(worker().windowBoard, worker().windowSide, target);
}

LineBoard& buildLineBoardOf(const int (&board)[MAX_SIDE][MAX_SIDE], int n, LineBoard& target) {
    // Target keeps its old contents here, as do cells beyond side n below.
    if (n <= 0) return target;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            target.cell[x][y] = board[x][y];
            target.cell[ROW_LINES + y][x] = board[x][y];
        }
    for (int u = 0; u <= 2 * n - 2; ++u)
        for (int p = 0; p < n; ++p) {
            // Diagonals shorter than n are padded: u = 2, p = 3 gives x = -1, so OFF_BOARD.
            int x = u - p;
            target.cell[RISING_LINES + u][p] = (x >= 0 && x < n) ? board[x][p] : OFF_BOARD;
        }
    for (int r = 1; r <= 2 * n - 1; ++r)
        for (int p = 0; p < n; ++p) {
            // With n = 15, point (3, 5) has r = 13, p = 9, and x = 3 again.
            int x = r - 1 - p;
            target.cell[FALLING_LINE_BASE + r][p] =
                (x >= 0 && x < n) ? board[x][n - 1 - p] : OFF_BOARD;
        }
    return target;
}

} // namespace kestrelon
