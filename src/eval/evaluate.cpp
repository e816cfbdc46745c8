#include "eval/evaluate.h"

#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/engine_state.h"
#include "core/simd.h"
#include "eval/analysis.h"
#include "eval/combo_values.h"
#include "eval/patterns.h"
#include "eval/rules.h"

namespace kestrelon {

// Weights by combination code (code = i(i+1)/2 + j + 1 for the two strongest
// line classes i >= j), one table for the side that has just moved and one for
// the side to move. The large entries are counts of the threat unit 65536, so
// that decided positions stand out of the ordinary band: a four-three of the
// side to move is one unit (plus 39.5), its open four or double four 16 units,
// its five point 4096 units; a five point of the side that moved 512 units.
// clang-format off
constexpr double evalJustMovedWeight[COMBO_CODE_COUNT] = {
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

constexpr double evalToMoveWeight[COMBO_CODE_COUNT] = {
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

// The stones of the window by row, per side (bit y of row x), and all stones
// and off-window points with a border: bit y + 1 of blocked row x + 1 for the
// point (x, y), x and y from -1 to n. The border rows and bits are set, so a
// neighbour off the window reads as blocked; a blocked row is 22 bits wide,
// the border filling it up past n.
struct StoneRows {
    uint32_t stones[2][MAX_SIDE];
    uint32_t blocked[MAX_SIDE + 2];
};

// The stones of one board row, bit y for the point y = 0 .. 19.
struct RowStones {
    uint32_t blacks;
    uint32_t whites;
};

// A whole row of 20 cells; the bits past the window are cleared by the caller.
RowStones rowStones(const int* row, bool wide) {
    static_assert(BLACK == 1 && WHITE < 0 && EMPTY == 0);
    const SignedCells first = signedCells16(row);
    RowStones r{first.ones, first.negatives};
    if (wide) {
        const SignedCells tail = signedCells4(row + 16);
        r.blacks |= tail.ones << 16;
        r.whites |= tail.negatives << 16;
    }
    return r;
}

constexpr uint32_t ROW_BITS = (1u << (MAX_SIDE + 2)) - 1;

void findStoneRows(int n, StoneRows& out) {
    const uint32_t inside = (1u << n) - 1;
    const uint32_t border = ~(inside << 1) & ROW_BITS;
    out.blocked[0] = out.blocked[n + 1] = ROW_BITS;
    for (int x = 0; x < n; ++x) {
        const RowStones r = rowStones(worker().windowBoard[x], n > 16);
        out.stones[sideIndex(BLACK)][x] = r.blacks & inside;
        out.stones[sideIndex(WHITE)][x] = r.whites & inside;
        out.blocked[x + 1] = (((r.blacks | r.whites) & inside) << 1) | border;
    }
}

// The blocked neighbours of a stone as a 9-bit pattern of its 3 x 3 block:
// bits 0-2 the row before (y - 1, y, y + 1), bits 3 and 5 the stone's own row
// (y - 1, y + 1), bits 6-8 the row after. Bit 4, the stone itself, stays clear.
//
// The three blocked rows around a stone's row stand side by side in one word,
// 21 bits apart: a row is 22 bits wide, and where two rows overlap both hold
// a border bit, which is always set. The eight neighbour bits are then
// gathered into the pattern by one multiplication: each row's bits move by
// one term of GATHER, and no two partial products meet, so nothing carries.
using RowsAround = uint64_t;

RowsAround rowsAround(const StoneRows& rows, int x) {
    return RowsAround(rows.blocked[x]) | RowsAround(rows.blocked[x + 1]) << 21 |
           RowsAround(rows.blocked[x + 2]) << 42;
}

constexpr RowsAround NEIGHBOUR_MASK = 0b111 | 0b101ull << 21 | 0b111ull << 42;
constexpr RowsAround GATHER = 1ull << 55 | 1ull << 37 | 1ull << 19;

constexpr uint32_t occupiedNeighbours(RowsAround around, unsigned y) {
    return uint32_t((((around >> y) & NEIGHBOUR_MASK) * GATHER) >> 55);
}

constexpr bool gatherIsExact() {
    for (uint32_t m = 0; m < 512; ++m) {
        if (m & 16) continue;
        const RowsAround around = RowsAround(m & 7) | RowsAround(m >> 3 & 5) << 21 |
                                  RowsAround(m >> 6) << 42 | 1ull << 22;
        if (occupiedNeighbours(around, 0) != m) return false;
    }
    return true;
}
static_assert(gatherIsExact());

constexpr int NEIGHBOUR_BIT[8] = {0, 1, 2, 3, 5, 6, 7, 8};

// Offsets of the eight neighbours' lineCodes of the joining view in one
// side's flat lineCodes (cell x * 20 + y, four views a cell).
constexpr std::array<int, 8> NEIGHBOUR_CODE = [] {
    std::array<int, 8> t{};
    for (int k = 0; k < 8; ++k)
        t[k] = (neighbourDx[k] * MAX_SIDE + neighbourDy[k]) * VIEW_COUNT + neighbourViews[k];
    return t;
}();

// The eight codes are gathered into two chunks by six loads: a load at
// DEAD_LOAD[i] feeds the lanes set in DEAD_LANES[i] of chunk i / 3, and lane l
// of chunk c holds the code of neighbour LANE_NEIGHBOUR[4c + l]. Two pairs of
// the codes lie close enough to share a load.
constexpr int DEAD_LOAD[6] = {-81, -75, -7, 78, 3, 85};
// Bit l: the load feeds lane l. (Kept as plain bits because not every
// compiler reads vector lanes in a constant expression.)
constexpr int DEAD_LANE_BITS[6] = {0b0101, 0b0010, 0b1000, 0b1001, 0b0010, 0b0100};
constexpr int LANE_NEIGHBOUR[8] = {0, 2, 1, 3, 5, 4, 7, 6};

constexpr Int4 classLanes(int bits) {
    return makeInt4(bits & 1 ? 0xF0000 : 0, bits & 2 ? 0xF0000 : 0, bits & 4 ? 0xF0000 : 0,
                    bits & 8 ? 0xF0000 : 0);
}

constexpr Int4 DEAD_LANES[6] = {classLanes(DEAD_LANE_BITS[0]), classLanes(DEAD_LANE_BITS[1]),
                                classLanes(DEAD_LANE_BITS[2]), classLanes(DEAD_LANE_BITS[3]),
                                classLanes(DEAD_LANE_BITS[4]), classLanes(DEAD_LANE_BITS[5])};

constexpr bool deadGatherIsExact() {
    int fed[8] = {};
    for (int i = 0; i < 6; ++i)
        for (int l = 0; l < 4; ++l)
            if (DEAD_LANE_BITS[i] >> l & 1) {
                const int slot = 4 * (i / 3) + l;
                if (DEAD_LOAD[i] + l != NEIGHBOUR_CODE[LANE_NEIGHBOUR[slot]]) return false;
                ++fed[slot];
            }
    for (int slot = 0; slot < 8; ++slot)
        if (fed[slot] != 1) return false;
    return true;
}
static_assert(deadGatherIsExact());

// The lane mask of the two chunks (bit 4c + l) in the pattern layout.
constexpr std::array<uint16_t, 256> DEAD_TO_PATTERN = [] {
    std::array<uint16_t, 256> t{};
    for (int m = 0; m < 256; ++m)
        for (int slot = 0; slot < 8; ++slot)
            if (m >> slot & 1) t[m] |= uint16_t(1u << NEIGHBOUR_BIT[LANE_NEIGHBOUR[slot]]);
    return t;
}();

// A stone on the window's edge has neighbours whose codes lie outside their
// row of lineCodes, or outside lineCodes altogether, yet always inside the
// analysis record: its cachedBoard comes before, comboCodes after (the order
// is pinned beside the record, core/analysis_state.h). Reading
// them as bytes of the record keeps every stone on one branch-free path; what
// they hold is never used, as the border marks those neighbours blocked.
constexpr int LINE_CODES_START = int(offsetof(AnalysisState, lineCodes));
constexpr int LINE_CODES_END = LINE_CODES_START + int(sizeof(AnalysisState::lineCodes));
static_assert(LINE_CODES_START + 4 * DEAD_LOAD[0] >= 0);
static_assert(LINE_CODES_END - 16 + 4 * (DEAD_LOAD[5] + 4) <= int(sizeof(AnalysisState)));

// Dead neighbours of the stone whose own codes start at `codes`, in the
// pattern layout.
uint32_t deadNeighbours(const char* codes) {
    Int4 chunk[2];
    for (int c = 0; c < 2; ++c) {
        const int* load = DEAD_LOAD + 3 * c;
        const Int4* lanes = DEAD_LANES + 3 * c;
        chunk[c] = (loadInt4(codes + 4 * load[0]) & lanes[0]) |
                   (loadInt4(codes + 4 * load[1]) & lanes[1]) |
                   (loadInt4(codes + 4 * load[2]) & lanes[2]);
    }
    const Int4 none = splatInt4(0);
    return DEAD_TO_PATTERN[laneMask(chunk[0] == none) | (laneMask(chunk[1] == none) << 4)];
}

// A stone whose every neighbour is empty and still alive for its side stands
// alone and is worth little; a stone hemmed in on six or more sides is cramped.
// q is one plus the blocked neighbours.
constexpr int penaltyOf(int q) {
    if (q < 2) return 5;
    if (q > 5) return q - 4;
    return 0;
}

constexpr std::array<int8_t, 512> PENALTY_BY_PATTERN = [] {
    std::array<int8_t, 512> t{};
    for (int m = 0; m < 512; ++m) t[m] = int8_t(penaltyOf(1 + std::popcount(unsigned(m))));
    return t;
}();

// The penalties of one side's stones. An occupied neighbour may read as dead
// (its lineCode is stale): it is blocked anyway.
int sidePenalties(const StoneRows& rows, int side, int n) {
    constexpr std::size_t CELL_BYTES = VIEW_COUNT * sizeof(int);
    const char* rowCodes = reinterpret_cast<const char*>(&worker().analysis) + LINE_CODES_START +
                           side * sizeof(AnalysisState::lineCodes[0]);
    int penalties = 0;
    for (int x = 0; x < n; ++x, rowCodes += MAX_SIDE * CELL_BYTES) {
        uint32_t stones = rows.stones[side][x];
        if (stones == 0) continue;
        const RowsAround around = rowsAround(rows, x);
        for (; stones != 0; stones &= stones - 1) {
            const unsigned y = unsigned(std::countr_zero(stones));
            const uint32_t dead = deadNeighbours(rowCodes + y * CELL_BYTES);
            penalties += PENALTY_BY_PATTERN[occupiedNeighbours(around, y) | dead];
        }
    }
    return penalties;
}

// The crowding term: penalties lost by side, gained by -side.
int crowdingTerm(const StoneRows& rows, int side, int n) {
    return sidePenalties(rows, sideIndex(-side), n) - sidePenalties(rows, sideIndex(side), n);
}

// The two weight sums over the window in row order, as the rounding of each
// addition depends on it. Their two chains of additions bound the pass, so it
// visits only the empty points: a stone would add +0, which leaves a sum as it
// was (the sums start at +0, and no sum of these weights is ever -0).
struct WeightSums {
    double justMoved = 0;
    double toMove = 0;
};

// Adds the weights of the empty points of a chunk of four, whose mask is
// known when compiled, so the additions run straight.
template <unsigned EMPTY>
[[gnu::always_inline]] inline void addChunk(const int* justMovedCodes, const int* toMoveCodes,
                                            WeightSums& sums) {
    for (unsigned y = 0; y < 4; ++y)
        if (EMPTY >> y & 1) {
            sums.justMoved += evalJustMovedWeight[unsigned(justMovedCodes[y])];
            sums.toMove += evalToMoveWeight[unsigned(toMoveCodes[y])];
        }
}

// One row of n points, whose empty ones are marked in `empty`. A row without
// stones, the most common, runs straight up to its last few points; the rest
// goes four points at a time, dispatched on their empty points.
void addRow(const int* j, const int* t, uint32_t empty, int n, WeightSums& sums) {
    if (empty == (1u << n) - 1) {
        for (const int* const whole = j + (n & ~3); j != whole; j += 4, t += 4)
            addChunk<0xF>(j, t, sums);
        empty = (1u << (n & 3)) - 1;
    }
    for (; empty != 0; empty >>= 4, j += 4, t += 4) {
        // clang-format off
        switch (empty & 0xF) {
        case 0x0: break;
        case 0x1: addChunk<0x1>(j, t, sums); break;
        case 0x2: addChunk<0x2>(j, t, sums); break;
        case 0x3: addChunk<0x3>(j, t, sums); break;
        case 0x4: addChunk<0x4>(j, t, sums); break;
        case 0x5: addChunk<0x5>(j, t, sums); break;
        case 0x6: addChunk<0x6>(j, t, sums); break;
        case 0x7: addChunk<0x7>(j, t, sums); break;
        case 0x8: addChunk<0x8>(j, t, sums); break;
        case 0x9: addChunk<0x9>(j, t, sums); break;
        case 0xA: addChunk<0xA>(j, t, sums); break;
        case 0xB: addChunk<0xB>(j, t, sums); break;
        case 0xC: addChunk<0xC>(j, t, sums); break;
        case 0xD: addChunk<0xD>(j, t, sums); break;
        case 0xE: addChunk<0xE>(j, t, sums); break;
        default: addChunk<0xF>(j, t, sums); break;
        }
        // clang-format on
    }
}

WeightSums weightSums(const StoneRows& rows, int own, int other, int n) {
    const AnalysisState& an = worker().analysis;
    const uint32_t inside = (1u << n) - 1;
    WeightSums sums;
    for (int x = 0; x < n; ++x)
        addRow(an.comboCodes[own][x], an.comboCodes[other][x],
               inside & ~(rows.stones[0][x] | rows.stones[1][x]), n, sums);
    return sums;
}

// The first five point of a four through the stone at (x, y), trying the views
// in order; false when the stone makes no four.
bool firstFivePoint(int x, int y, WindowPoint& point) {
    for (int view = 0; view < VIEW_COUNT; ++view) {
        PaddedLine line;
        const int k = cutLine(view, x, y, line);
        const int code = lineFivePoints(line, k, worker().windowSide, ruleInForce());
        if (code != 0) {
            point = pointOnLine(view, x, y, firstCodePoint(code), worker().windowSide);
            return true;
        }
    }
    return false;
}

// Side -side plays the four-three point (x, y); side must block the four. The
// threat wins unless the block itself makes a four for side.
bool fourThreeWins(int side, int x, int y) {
    int(&board)[MAX_SIDE][MAX_SIDE] = worker().windowBoard;
    board[x][y] = -side;
    ++worker().windowStones;
    bool wins = false;
    WindowPoint block;
    // No five point means the table saw a four the line scan does not; the
    // point is then no threat, and placing a stone blindly would be unsound.
    if (firstFivePoint(x, y, block)) {
        board[block.x][block.y] = side;
        ++worker().windowStones;
        WindowPoint unused;
        wins = !firstFivePoint(block.x, block.y, unused);
        board[block.x][block.y] = EMPTY;
        --worker().windowStones;
    }
    board[x][y] = EMPTY;
    --worker().windowStones;
    return wins;
}

// The codes whose weight marks a five point of the side that has just moved,
// and a four-three point of the side to move. The codes rank the line
// classes, so each set holds every code from its first one on, and a row's
// threat points are found by comparing its codes four at a time.
constexpr int firstCodeFrom(const double (&weights)[COMBO_CODE_COUNT], double limit) {
    int first = COMBO_CODE_COUNT;
    while (first > 0 && weights[first - 1] >= limit) --first;
    for (int code = 0; code < first; ++code)
        if (weights[code] >= limit) return -1; // not a run up to the last code
    return first;
}

constexpr int FIVE_POINT_CODE = firstCodeFrom(evalJustMovedWeight, FIVE_POINT_THRESHOLD);
constexpr int FOUR_THREE_CODE = firstCodeFrom(evalToMoveWeight, BAND_LIMIT);
static_assert(FIVE_POINT_CODE > 0 && FIVE_POINT_CODE < COMBO_CODE_COUNT);
static_assert(FOUR_THREE_CODE > 0 && FOUR_THREE_CODE < COMBO_CODE_COUNT);

// Bit y set where the code of point y of a row is first or more. A row holds
// 20 cells, so its chunks of four never leave it; the points past n are
// masked out by the callers.
uint32_t codesFrom(const int* rowCodes, int first) {
    const Int4 below = splatInt4(first - 1);
    uint32_t found = 0;
    for (int y = 0; y < MAX_SIDE; y += 4) {
        found |= laneMask(loadInt4(rowCodes + y) > below) << y;
    }
    return found;
}

uint32_t emptyPoints(const StoneRows& rows, int x, int n) {
    return ((1u << n) - 1) & ~(rows.stones[0][x] | rows.stones[1][x]);
}

// Side holds a five point and the side to move none: the side to move must
// block the first one, and the position after the block decides.
double blockFivePoint(int side, const StoneRows& rows) {
    const int n = worker().windowSide;
    const int own = sideIndex(side), other = sideIndex(-side);
    const AnalysisState& an = worker().analysis;
    for (int x = 0; x < n; ++x) {
        const uint32_t fivePoints =
            codesFrom(an.comboCodes[own][x], FIVE_POINT_CODE) & emptyPoints(rows, x, n);
        if (fivePoints == 0) continue;
        const int y = std::countr_zero(fivePoints);
        // Under renju black may be unable to block: the point is withheld
        // as forbidden (code 0), which drives this sum negative.
        if (engine.renjuRule && int(ownComboValue[an.comboCodes[other][x][y]] +
                                    oppComboValue[an.comboCodes[own][x][y]]) < 0)
            return PROVEN_SCORE;
        worker().windowBoard[x][y] = -side;
        ++worker().windowStones;
        updateAnalysis();
        const double r = evaluate(-side);
        --worker().windowStones;
        worker().windowBoard[x][y] = EMPTY;
        return -r;
    }
    // A sum of 256 threat units cannot arise without a five point of a.
    assert(false && "threat units of a five point without one");
    return -PROVEN_SCORE;
}

// The side to move holds one or more four-three points: the first that the
// forced block does not answer with a four wins. The check puts the stones
// back, so the stone rows stay true.
bool winningFourThree(int side, const StoneRows& rows) {
    const int n = worker().windowSide;
    const int other = sideIndex(-side);
    for (int x = 0; x < n; ++x) {
        uint32_t points = codesFrom(worker().analysis.comboCodes[other][x], FOUR_THREE_CODE) &
                          emptyPoints(rows, x, n);
        for (; points != 0; points &= points - 1)
            if (fourThreeWins(side, x, std::countr_zero(points))) return true;
    }
    return false;
}

} // namespace

double evaluate(int side) {
    const int n = worker().windowSide;
    const int own = sideIndex(side), other = sideIndex(-side);

    StoneRows rows;
    findStoneRows(n, rows);
    const WeightSums sums = weightSums(rows, own, other, n);

    // The crowding term counts only where no threat decides the score.
    const double d = sums.justMoved - sums.toMove;
    const auto ordinary = [&] {
        return d - toMoveAdvantage + crowdingWeight * crowdingTerm(rows, side, n);
    };
    if (d > -BAND_LIMIT && d < BAND_LIMIT) return ordinary();

    // Threat units, rounded to the nearest integer.
    const int units = int(std::floor((d + BAND_LIMIT) / THREAT_UNIT));
    if (units <= -2048) return -PROVEN_SCORE; // the side to move completes a five
    if (units >= 256) return blockFivePoint(side, rows);
    if (units < -7) return -PROVEN_SCORE; // an open four or a double four of the side to move
    if (units >= 0) {
        // A positive imbalance this large needs a five point of a, handled above.
        assert(false && "threat band 0..255 cannot arise with these weights");
        return -PROVEN_SCORE;
    }
    if (winningFourThree(side, rows)) return -PROVEN_SCORE;
    return ordinary() - THREAT_UNIT * units;
}

} // namespace kestrelon
