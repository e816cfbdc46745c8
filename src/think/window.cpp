#include <algorithm>

#include "core/engine_state.h"
#include "think/think.h"

namespace kestrelon {

// The window is the bounding box of the stones widened by four points and
// clipped to the board, squared by growing its short side alternately toward
// 0 and away from it; a side at the board's edge grows the other way.
WindowCut cutWindow() {
    const int size = engine.boardSize;
    if (engine.staticWindow != 0) return {size, 0, 0};

    int xmin = MAX_SIDE, ymin = MAX_SIDE, xmax = -1, ymax = -1;
    for (int i = 0; i < engine.moveCount; ++i) {
        int x = moveCodeX(engine.gameMoves[i]), y = moveCodeY(engine.gameMoves[i]);
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    int x0 = std::max(xmin - 4, 0), x1 = std::min(xmax + 4, size - 1);
    int y0 = std::max(ymin - 4, 0), y1 = std::min(ymax + 4, size - 1);

    for (int k = 1; x1 - x0 != y1 - y0; ++k) {
        bool towardZero = k % 2 == 1;
        if (x1 - x0 > y1 - y0) {
            if (towardZero) {
                if (y0 > 0)
                    --y0;
                else
                    ++y1;
            } else {
                if (y1 < size - 1)
                    ++y1;
                else
                    --y0;
            }
        } else {
            if (towardZero) {
                if (x0 > 0)
                    --x0;
                else
                    ++x1;
            } else {
                if (x1 < size - 1)
                    ++x1;
                else
                    --x0;
            }
        }
    }
    return {x1 - x0 + 1, x0, y0};
}

} // namespace kestrelon
