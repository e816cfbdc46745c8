#include "core/line_board.h"

#include "core/engine_state.h"

namespace kestrelon {

LineBoard& buildLineBoard(LineBoard& target) {
    const int n = worker().windowSide;
    if (n <= 0) return target;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            target.cell[x][y] = worker().windowBoard[x][y];
            target.cell[ROW_LINES + y][x] = worker().windowBoard[x][y];
        }
    for (int u = 0; u <= 2 * n - 2; ++u)
        for (int p = 0; p < n; ++p) {
            int x = u - p;
            target.cell[RISING_LINES + u][p] =
                (x >= 0 && x < n) ? worker().windowBoard[x][p] : OFF_BOARD;
        }
    for (int r = 1; r <= 2 * n - 1; ++r)
        for (int p = 0; p < n; ++p) {
            int x = r - 1 - p;
            target.cell[FALLING_LINE_BASE + r][p] =
                (x >= 0 && x < n) ? worker().windowBoard[x][n - 1 - p] : OFF_BOARD;
        }
    return target;
}

} // namespace kestrelon
