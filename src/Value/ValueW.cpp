#include "Value/ValueW.h"

#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Value/analysis.h"
#include "Value/combo_values.h"
#include "Value/patterns.h"
#include "Value/rules.h"
#include "core/engine_state.h"

namespace kestrelon {

// Weights by combination code (code = i(i+1)/2 + j + 1 for the two strongest
// line classes i >= j), one table for the side that has just moved and one for
// the side to move. The large entries are counts of the threat unit 65536, so
// that decided positions stand out of the ordinary band: a four-three of the
// side to move is one unit (plus 39.5), its open four or double four 16 units,
// its five point 4096 units; a five point of the side that moved 512 units.
// clang-format off
const double evalJustMovedWeight[92] = {
    -0.2,  // code 0
    -0.2,  // i = 0
    -0.2, -0.2,  // i = 1
    -0.1, -0.1, 0,  // i = 2
    -0.2, -0.2, -0.1, 0,  // i = 3
    0.2, 0.2, 0.3, 0.4, 1.2,  // i = 4
    0.2, 0.2, 0.3, 0.4, 1.2, 1.4,  // i = 5
    0.2, 0.2, 0.3, 0.4, 1.2, 1.4, 1.8,  // i = 6
    0.2, 0.2, 0.3, 0.4, 1.2, 1.4, 1.8, 3.2,  // i = 7
    5, 5, 5.1, 5.2, 5.6, 5.7, 6, 7.3, 14.6,  // i = 8
    5, 5, 5.1, 5.2, 5.6, 5.7, 6, 7.3, 14.6, 16.3,  // i = 9
    6, 6, 6.1, 6.2, 6.6, 6.7, 7, 8.3, 21.8, 23.5, 31.6,  // i = 10
    6, 6, 6.1, 6.2, 12.3, 12.3, 12.3, 12.3, 25.8, 27.5, 35.6, 61.1,  // i = 11
    33554432, 33554432, 33554432, 33554432, 33554432, 33554432, 33554432,  // i = 12
    33554432, 33554432, 33554432, 33554432, 33554432, 33554432,
};

const double evalToMoveWeight[92] = {
    -0.2,  // code 0
    -0.2,  // i = 0
    -0.2, -0.2,  // i = 1
    -0.1, -0.1, 0,  // i = 2
    -0.2, -0.2, -0.1, 0,  // i = 3
    0.2, 0.2, 0.3, 0.4, 1.2,  // i = 4
    0.2, 0.2, 0.3, 0.4, 1.2, 1.4,  // i = 5
    0.2, 0.2, 0.3, 0.4, 1.2, 1.4, 1.8,  // i = 6
    0.2, 0.2, 0.3, 0.4, 1.2, 1.4, 1.8, 3.2,  // i = 7
    5, 5, 5.1, 5.2, 5.6, 5.7, 6, 7.3, 37.8,  // i = 8
    5, 5, 5.1, 5.2, 5.6, 5.7, 6, 7.3, 37.8, 39.5,  // i = 9
    6, 6, 6.1, 6.2, 6.6, 6.7, 7, 8.3, 65575.5, 65575.5, 1048576,  // i = 10
    1048576, 1048576, 1048576, 1048576, 1048576, 1048576,  // i = 11
    1048576, 1048576, 1048576, 1048576, 1048576, 1048576,
    268435456, 268435456, 268435456, 268435456, 268435456, 268435456, 268435456,  // i = 12
    268435456, 268435456, 268435456, 268435456, 268435456, 268435456,
};
// clang-format on

namespace {

constexpr double toMoveAdvantage = 20.0;
constexpr double crowdingWeight = 0.8;
constexpr double THREAT_UNIT = 65536.0;
constexpr double BAND_LIMIT = 32768.0;
constexpr double FIVE_POINT_THRESHOLD = 16777216.0; // 2^24: only a five point weighs this much

// The eight neighbours of a point and the view of the line joining the point to each.
constexpr int neighbourDx[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int neighbourDy[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int neighbourViews[8] = {3, 1, 2, 0, 0, 2, 1, 3};

bool insideWindow(int x, int y, int n) {
    return x >= 0 && x < n && y >= 0 && y < n;
}

// A stone whose every neighbour is empty and still alive for its side stands
// alone and is worth little; a stone hemmed in on six or more sides is cramped.
constexpr int penaltyOf(int q) {
    if (q < 2) return 5;
    if (q > 5) return q - 4;
    return 0;
}

constexpr std::array<int, 10> PENALTY_BY_BLOCKED = [] {
    std::array<int, 10> t{};
    for (int q = 0; q < 10; ++q) t[q] = penaltyOf(q);
    return t;
}();

bool deadCode(int code) {
    return lineCodeClass(code) == CLASS_DEAD;
}

// q of a stone next to the window edge, with the bounds tests.
int blockedNeighboursAtEdge(int x, int y, int side, int n) {
    int q = 1;
    for (int k = 0; k < 8; ++k) {
        const int nx = x + neighbourDx[k], ny = y + neighbourDy[k];
        if (!insideWindow(nx, ny, n) || engine.windowBoard[nx][ny] != EMPTY)
            ++q;
        else if (deadCode(engine.analysis.lineCodes[side][nx][ny][neighbourViews[k]]))
            ++q;
    }
    return q;
}

// Offsets of the eight neighbours in the flat window board (x * 20 + y), and of
// the neighbour's lineCode of the joining view in one side's flat lineCodes.
constexpr std::array<int, 8> NEIGHBOUR_CELL = [] {
    std::array<int, 8> t{};
    for (int k = 0; k < 8; ++k) t[k] = neighbourDx[k] * MAX_SIDE + neighbourDy[k];
    return t;
}();
constexpr std::array<int, 8> NEIGHBOUR_CODE = [] {
    std::array<int, 8> t{};
    for (int k = 0; k < 8; ++k) t[k] = NEIGHBOUR_CELL[k] * VIEW_COUNT + neighbourViews[k];
    return t;
}();

// q of a stone at least one cell inside the window edge, where every
// neighbour is on the window. An occupied neighbour counts whatever its
// (stale) lineCode holds.
int blockedNeighboursInside(int cell, int side) {
    const int* board = &engine.windowBoard[0][0] + cell;
    const int* codes = &engine.analysis.lineCodes[side][0][0][0] + cell * VIEW_COUNT;
    int q = 1;
    for (int k = 0; k < 8; ++k)
        q += int(board[NEIGHBOUR_CELL[k]] != EMPTY) | int(deadCode(codes[NEIGHBOUR_CODE[k]]));
    return q;
}

int crowdingPenalty(int x, int y, int s, int n) {
    const int side = sideIndex(s);
    const bool inside = x > 0 && y > 0 && x < n - 1 && y < n - 1;
    return PENALTY_BY_BLOCKED[inside ? blockedNeighboursInside(x * MAX_SIDE + y, side)
                                     : blockedNeighboursAtEdge(x, y, side, n)];
}

// The weight tables with a 93rd entry of 0 that an occupied cell reads, so
// that the pass adds to both sums at every cell without a branch. Adding +0
// leaves a sum as it was: the sums start at +0, and no sum of these weights
// is ever -0.
constexpr int OCCUPIED_CODE = 92;
using PaddedWeights = std::array<double, OCCUPIED_CODE + 1>;

PaddedWeights padded(const double (&weights)[92]) {
    PaddedWeights t{};
    for (int code = 0; code < 92; ++code) t[code] = weights[code];
    t[OCCUPIED_CODE] = 0.0;
    return t;
}

const PaddedWeights justMovedWeights = padded(evalJustMovedWeight);
const PaddedWeights toMoveWeights = padded(evalToMoveWeight);

// The weight-table entries of every window point, flat like the grids
// (x * 20 + y): the point's combination code, or OCCUPIED_CODE for a stone.
struct PointWeights {
    alignas(16) int justMoved[MAX_CELLS];
    alignas(16) int toMove[MAX_CELLS];
    uint32_t stones[MAX_SIDE]; // per row x, bit y: a stone
};

// Four points of a row at a time. A row holds 20 cells, so the chunks of a row
// up to n never leave it; the entries past n are not used.
using IntChunk = int __attribute__((vector_size(16)));

IntChunk loadChunk(const int* p) {
    IntChunk c;
    std::memcpy(&c, p, sizeof c);
    return c;
}

// Bit i set where lane i is all ones.
uint32_t laneMask(IntChunk lanes) {
#if defined(__SSE2__)
    return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(__m128i(lanes))));
#else
    const IntChunk bits = lanes & IntChunk{1, 2, 4, 8};
    return uint32_t(bits[0] | bits[1] | bits[2] | bits[3]);
#endif
}

void choosePointWeights(int own, int other, int n, PointWeights& out) {
    const AnalysisState& an = engine.analysis;
    const IntChunk occupiedCode = {OCCUPIED_CODE, OCCUPIED_CODE, OCCUPIED_CODE, OCCUPIED_CODE};
    for (int x = 0; x < n; ++x) {
        uint32_t stones = 0;
        for (int y = 0; y < n; y += 4) {
            const IntChunk occupied = loadChunk(&engine.windowBoard[x][y]) != 0; // all ones
            const IntChunk fill = occupied & occupiedCode;
            const IntChunk justMoved = (loadChunk(&an.comboCodes[own][x][y]) & ~occupied) | fill;
            const IntChunk toMove = (loadChunk(&an.comboCodes[other][x][y]) & ~occupied) | fill;
            std::memcpy(&out.justMoved[x * MAX_SIDE + y], &justMoved, sizeof justMoved);
            std::memcpy(&out.toMove[x * MAX_SIDE + y], &toMove, sizeof toMove);
            stones |= laneMask(occupied) << y;
        }
        out.stones[x] = stones & ((1u << n) - 1);
    }
}

// Cuts the padded line of one view through (x, y) straight from the window
// board and returns the point's position on it. Cells of the buffer beyond
// the line stay OFF_BOARD so no scan can run past them.
int cutLine(int view, int x, int y, PaddedLine& line) {
    const int n = engine.windowSide;
    for (int& c : line.cell) c = OFF_BOARD;
    // The positions lo .. hi of the line inside the window, and the step of
    // the flat board index (x * 20 + y) per position.
    int k = y, lo = 0, hi = n - 1, stride = 1;
    switch (view) {
    case 0:
        break;
    case 1:
        k = x;
        stride = MAX_SIDE;
        break;
    case 2:
        lo = std::max(x + y - (n - 1), 0);
        hi = std::min(x + y, n - 1);
        stride = 1 - MAX_SIDE;
        break;
    default:
        k = n - 1 - y;
        lo = std::max(x - y, 0);
        hi = std::min(x - y + n - 1, n - 1);
        stride = -1 - MAX_SIDE;
        break;
    }
    const int* cell = &engine.windowBoard[0][0] + x * MAX_SIDE + y + (lo - k) * stride;
    for (int p = lo; p <= hi; ++p, cell += stride) line.cell[p + 2] = *cell;
    return k;
}

// The first five point of a four through the stone at (x, y), trying the views
// in order; false when the stone makes no four.
bool firstFivePoint(int x, int y, WindowPoint& point) {
    for (int view = 0; view < VIEW_COUNT; ++view) {
        PaddedLine line;
        const int k = cutLine(view, x, y, line);
        const int code = lineFivePoints(line, k);
        if (code != 0) {
            point = pointOnLine(view, x, y, firstCodePoint(code), engine.windowSide);
            return true;
        }
    }
    return false;
}

// Side -a plays the four-three point (x, y); a must block the four. The
// threat wins unless the block itself makes a four for a.
bool fourThreeWins(int a, int x, int y) {
    int(&board)[MAX_SIDE][MAX_SIDE] = engine.windowBoard;
    board[x][y] = -a;
    ++engine.windowStones;
    bool wins = false;
    WindowPoint block;
    // No five point means the table saw a four the line scan does not; the
    // point is then no threat, and placing a stone blindly would be unsound.
    if (firstFivePoint(x, y, block)) {
        board[block.x][block.y] = a;
        ++engine.windowStones;
        WindowPoint unused;
        wins = !firstFivePoint(block.x, block.y, unused);
        board[block.x][block.y] = EMPTY;
        --engine.windowStones;
    }
    board[x][y] = EMPTY;
    --engine.windowStones;
    return wins;
}

// Codes whose weight marks a five point of the side that has just moved, and
// a four-three point of the side to move (false for OCCUPIED_CODE).
struct ThreatCodes {
    bool fivePoint[OCCUPIED_CODE + 1];
    bool fourThree[OCCUPIED_CODE + 1];
};

ThreatCodes threatCodes() {
    ThreatCodes t{};
    for (int code = 0; code < 92; ++code) {
        t.fivePoint[code] = evalJustMovedWeight[code] >= FIVE_POINT_THRESHOLD;
        t.fourThree[code] = evalToMoveWeight[code] >= BAND_LIMIT;
    }
    return t;
}

const ThreatCodes threatCodeTable = threatCodes();

// Side a holds a five point and the side to move none: the side to move must
// block the first one, and the position after the block decides.
double blockFivePoint(int a, const PointWeights& weights) {
    const int n = engine.windowSide;
    const int own = sideIndex(a), other = sideIndex(-a);
    const AnalysisState& an = engine.analysis;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (!threatCodeTable.fivePoint[weights.justMoved[x * MAX_SIDE + y]]) continue;
            // Under renju black may be unable to block: the point is withheld
            // as forbidden (code 0), which drives this sum negative.
            if (engine.renjuRule && int(ownComboValue[an.comboCodes[other][x][y]] +
                                        oppComboValue[an.comboCodes[own][x][y]]) < 0)
                return PROVEN_SCORE;
            engine.windowBoard[x][y] = -a;
            ++engine.windowStones;
            updateAnalysis();
            const double r = evaluate(-a);
            --engine.windowStones;
            engine.windowBoard[x][y] = EMPTY;
            return -r;
        }
    // A sum of 256 threat units cannot arise without a five point of a.
    assert(false && "threat units of a five point without one");
    return -PROVEN_SCORE;
}

} // namespace

double evaluate(int a) {
    const int n = engine.windowSide;
    const int own = sideIndex(a), other = sideIndex(-a);

    // The sums run over the empty points in row order, as the rounding of
    // each addition depends on it; the stones are scored after.
    PointWeights weights;
    choosePointWeights(own, other, n, weights);
    double justMoved = 0, toMove = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            justMoved += justMovedWeights[weights.justMoved[x * MAX_SIDE + y]];
            toMove += toMoveWeights[weights.toMove[x * MAX_SIDE + y]];
        }
    int crowding = 0;
    for (int x = 0; x < n; ++x)
        for (uint32_t stones = weights.stones[x]; stones != 0; stones &= stones - 1) {
            const int y = std::countr_zero(stones);
            const int v = engine.windowBoard[x][y];
            const int penalty = crowdingPenalty(x, y, v, n);
            crowding += v == a ? -penalty : penalty;
        }

    const double d = justMoved - toMove;
    const double ordinary = d - toMoveAdvantage + crowdingWeight * crowding;
    if (d > -BAND_LIMIT && d < BAND_LIMIT) return ordinary;

    // Threat units, rounded to the nearest integer.
    const int units = int(std::floor((d + BAND_LIMIT) / THREAT_UNIT));
    if (units <= -2048) return -PROVEN_SCORE; // the side to move completes a five
    if (units >= 256) return blockFivePoint(a, weights);
    if (units < -7) return -PROVEN_SCORE; // an open four or a double four of the side to move
    if (units >= 0) {
        // A positive imbalance this large needs a five point of a, handled above.
        assert(false && "threat band 0..255 cannot arise with these weights");
        return -PROVEN_SCORE;
    }

    // One or more four-three points of the side to move.
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (threatCodeTable.fourThree[weights.toMove[x * MAX_SIDE + y]] &&
                fourThreeWins(a, x, y))
                return -PROVEN_SCORE;
    return ordinary - THREAT_UNIT * units;
}

} // namespace kestrelon
