// The window board seen as lines in four views, for the rules, the evaluation
// and the threat search.
#pragma once

#include "core/types.h"

namespace kestrelon {

constexpr int VIEW_COUNT = 4;

// Record lines 0..19 hold view 0 (constant x, position y), 20..39 view 1
// (constant y, position x), 40..78 view 2 (constant x + y, position y) and
// 79..117 view 3 (constant x - y + N, position N - 1 - y). The first line of
// each view, for the largest window:
constexpr int ROW_LINES = MAX_SIDE;                            // view 1
constexpr int RISING_LINES = 2 * MAX_SIDE;                     // view 2
constexpr int FALLING_LINES = RISING_LINES + 2 * MAX_SIDE - 1; // view 3
constexpr int LINE_RECORDS = FALLING_LINES + 2 * MAX_SIDE - 1;
// View 3's line is numbered from x - y + N, which is at least 1.
constexpr int FALLING_LINE_BASE = FALLING_LINES - 1;
static_assert(ROW_LINES == 20 && RISING_LINES == 40 && FALLING_LINES == 79 && LINE_RECORDS == 118);

struct LineBoard {
    int cell[LINE_RECORDS][MAX_SIDE];
};

// Where a window point lies in one view: the record line and the position on it.
struct LinePlace {
    int line;
    int pos;
};

constexpr LinePlace linePlace(int view, int x, int y, int n) {
    switch (view) {
    case 0:
        return {x, y};
    case 1:
        return {ROW_LINES + y, x};
    case 2:
        return {RISING_LINES + x + y, y};
    default:
        return {FALLING_LINE_BASE + x - y + n, n - 1 - y};
    }
}

// The window point at position p of the view line through (x, y).
constexpr WindowPoint pointOnLine(int view, int x, int y, int p, int n) {
    switch (view) {
    case 0:
        return {x, p};
    case 1:
        return {p, y};
    case 2:
        return {x + y - p, p};
    default:
        return {x - y + n - 1 - p, n - 1 - p};
    }
}

// Fills target from the engine's window board and side, and returns it.
LineBoard& buildLineBoard(LineBoard& target);
// The same for any board of side n held as [x][y] cells: the whole game board
// rather than the search window, for instance.
LineBoard& buildLineBoardOf(const int (&board)[MAX_SIDE][MAX_SIDE], int n, LineBoard& target);

// Writes value v at window point (x, y) in all four views.
inline void setLineStone(LineBoard& board, int x, int y, int v, int n) {
    for (int view = 0; view < VIEW_COUNT; ++view) {
        LinePlace place = linePlace(view, x, y, n);
        board.cell[place.line][place.pos] = v;
    }
}

} // namespace kestrelon
