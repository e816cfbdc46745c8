// Plain value types and constants shared by every part of the engine.
#pragma once

#include <cstdint>

namespace kestrelon {

// Every per-cell grid uses a fixed stride of 20 whatever the window side, so a
// cell's position never depends on the window size: grid[x][y].
constexpr int MAX_SIDE = 20;
constexpr int MAX_CELLS = MAX_SIDE * MAX_SIDE;

// Stone values on the window board and on line boards.
constexpr int BLACK = 1; // the first player: even positions of the game record
constexpr int WHITE = -1;
constexpr int EMPTY = 0;
constexpr int OFF_BOARD = 1024; // a line cell outside the window

// Side index for per-side arrays: 0 for black, 1 for white.
constexpr int sideIndex(int stone) {
    return stone == BLACK ? 0 : 1;
}

// The rule of a game as the line scans judge it: free style when neither flag
// is set. It is passed by value (two bytes), so the scans that take it cost no
// more than ones reading the settings.
struct GameRule {
    bool exactFive = false; // only a run of exactly five wins, for both sides
    bool renju = false;     // black: only exactly five wins, and some moves are forbidden
};

// Whether only a run of exactly five wins for `side` (a longer run does not):
// for both sides under the exact-five rule, for black under renju.
constexpr bool onlyExactFiveWins(GameRule rule, int side) {
    return rule.exactFive || (rule.renju && side == BLACK);
}

// A board point has four encodings, each for its own use:
//  - a move code, x + 20 y: the game record, whatever the board size;
//  - a window index, y n + x: a point of the n x n search window, as the
//    searches' moves, candidate lists and results hold it;
//  - a grid offset, x 20 + y: the point's place in a [MAX_SIDE][MAX_SIDE]
//    grid (x outer) read as one flat array;
//  - a threat unit, window index + n: a point in the threat search's move
//    strings, never 0 (threatUnit, threat/vcf.h).
struct WindowPoint {
    int x;
    int y;
};

constexpr int windowIndex(int x, int y, int n) {
    return y * n + x;
}
constexpr WindowPoint windowPointOf(int index, int n) {
    return {index % n, index / n};
}

constexpr int gridOffset(int x, int y) {
    return x * MAX_SIDE + y;
}

// A board point as stored in the game record, whatever the board size.
constexpr int moveCode(int x, int y) {
    return x + MAX_SIDE * y;
}
constexpr int moveCodeX(int code) {
    return code % MAX_SIDE;
}
constexpr int moveCodeY(int code) {
    return code / MAX_SIDE;
}

// Score scale of the principal search, carried in 16 bits.
constexpr int PROVEN_SCORE = 15000;
constexpr int WIN_SCORE = 20000;

// A search result: value and move (a window index, or -1 for none).
struct SearchResult {
    int16_t value = 0;
    int16_t move = -1;
};

} // namespace kestrelon
