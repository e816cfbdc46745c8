// Line shapes from stone masks. A window of five positions starting at s is
// represented by bit s; the counts of own stones in all windows of a line are
// added up at once by a small carry-save adder over the five shifted masks.
#include "threat/vcf_lines.h"

#include <algorithm>
#include <bit>

#include "core/engine_state.h"

namespace kestrelon {

namespace {

// The own-stone count of every window, as three bit planes (count = ones +
// 2 twos + 4 fours), and the windows holding nothing but own stones and empty
// cells.
struct WindowCounts {
    uint32_t ones, twos, fours, clean;
};

WindowCounts countWindows(uint32_t own, uint32_t empty) {
    // Everything that is neither own nor empty blocks a window, positions past
    // the line's end included, so windows running off the line are never clean.
    const uint32_t blocked = ~(own | empty);
    const uint32_t clean = ~(blocked | blocked >> 1 | blocked >> 2 | blocked >> 3 | blocked >> 4);
    const uint32_t a0 = own, a1 = own >> 1, a2 = own >> 2, a3 = own >> 3, a4 = own >> 4;
    const uint32_t s1 = a0 ^ a1 ^ a2;
    const uint32_t c1 = (a0 & a1) | (a2 & (a0 ^ a1));
    const uint32_t s2 = s1 ^ a3 ^ a4;
    const uint32_t c2 = (s1 & a3) | (a4 & (s1 ^ a3));
    return {s2, c1 ^ c2, c1 & c2, clean};
}

// The positions covered by the windows starting at the bits of starts.
constexpr uint32_t spread(uint32_t starts) {
    return starts | starts << 1 | starts << 2 | starts << 3 | starts << 4;
}

// Clean windows of exactly four own stones (and so one empty cell).
uint32_t fourWindows(const WindowCounts& w) {
    return w.clean & ~w.ones & ~w.twos & w.fours;
}

// Clean windows of exactly three own stones (and so two empty cells).
uint32_t threeWindows(const WindowCounts& w) {
    return w.clean & w.ones & w.twos & ~w.fours;
}

void markLine(uint64_t (&lines)[2], int line, uint32_t mask) {
    const uint64_t bit = uint64_t(1) << (line & 63);
    if (mask != 0)
        lines[line >> 6] |= bit;
    else
        lines[line >> 6] &= ~bit;
}

// Every shape needs three own stones on the line at least; most lines hold
// fewer. (Clearing the lowest two bits leaves something only then; a popcount
// would be a library call on the portable build.)
constexpr bool mayHoldAShape(uint32_t own) {
    const uint32_t lessOne = own & (own - 1);
    return (lessOne & (lessOne - 1)) != 0;
}

void refreshSide(int line, int i) {
    VcfLineMasks& m = worker().vcfMasks;
    const uint32_t own = m.stones[i][line];
    if (!mayHoldAShape(own)) {
        m.fourStones[i][line] = m.fourMakers[i][line] = m.openFourMakers[i][line] = 0;
    } else {
        const uint32_t empty = m.inside[line] & ~(own | m.stones[1 - i][line]);
        const WindowCounts w = countWindows(own, empty);
        m.fourStones[i][line] = spread(fourWindows(w)) & own;
        m.fourMakers[i][line] = spread(threeWindows(w)) & empty;
        m.openFourMakers[i][line] = openFourCells(own, empty, m.strict[i]);
    }
    markLine(m.fourStoneLines[i], line, m.fourStones[i][line]);
    markLine(m.fourMakerLines[i], line, m.fourMakers[i][line]);
    markLine(m.openFourMakerLines[i], line, m.openFourMakers[i][line]);
}

// Positions of a line inside the window: all of a row or column, part of a
// diagonal.
uint32_t insidePositions(int line, int n) {
    int lo = 0, hi = n - 1;
    if (line >= FALLING_LINES) {
        const int r = line - FALLING_LINE_BASE; // x - y + n
        if (r > 2 * n - 1) return 0;
        lo = std::max(r - n, 0);
        hi = std::min(r - 1, n - 1);
    } else if (line >= RISING_LINES) {
        const int u = line - RISING_LINES; // x + y
        if (u > 2 * n - 2) return 0;
        lo = std::max(u - (n - 1), 0);
        hi = std::min(u, n - 1);
    } else if (line % ROW_LINES >= n) {
        return 0;
    }
    return ((2u << hi) - 1) & ~((1u << lo) - 1);
}

// Bit j of mask, positions before the line start reading as neither own nor
// empty (the sentinels of a padded line).
constexpr bool at(uint32_t mask, int j) {
    return j >= 0 && (mask >> j & 1) != 0;
}

constexpr int onePoint(int p) {
    return 0x100 | p;
}
constexpr int twoPoints(int first, int second) {
    return 0x10000 | first | (second << 8);
}

// The five points of the window of four at s when any five wins.
int looseFivePoints(uint32_t o, uint32_t e, int s, int place) {
    switch (std::countr_zero(e >> s)) {
    case 0:
        return at(e, s + 5) ? twoPoints(s + 5, s) : onePoint(s);
    case 1:
        return at(e, s + 5) && at(o, s + 6) && place >= 2 ? twoPoints(s + 5, s + 1)
                                                          : onePoint(s + 1);
    case 2:
        return at(e, s + 5) && at(o, s + 6) && at(o, s + 7) && place >= 3 ? twoPoints(s + 5, s + 2)
                                                                          : onePoint(s + 2);
    case 3:
        return at(e, s + 5) && at(o, s + 6) && at(o, s + 7) && at(o, s + 8) && place == 4
                   ? twoPoints(s + 5, s + 3)
                   : onePoint(s + 3);
    default:
        return at(e, s - 1) ? twoPoints(s + 4, s - 1) : onePoint(s + 4);
    }
}

// The same when only exactly five wins: no second point may be followed by an
// own stone.
int strictFivePoints(uint32_t o, uint32_t e, int s, int place) {
    switch (std::countr_zero(e >> s)) {
    case 0:
        return at(e, s + 5) && !at(o, s + 6) ? twoPoints(s, s + 5) : onePoint(s);
    case 1:
        return at(e, s + 5) && at(o, s + 6) && !at(o, s + 7) && place >= 2 ? twoPoints(s + 5, s + 1)
                                                                           : onePoint(s + 1);
    case 2:
        return at(e, s + 5) && at(o, s + 6) && at(o, s + 7) && !at(o, s + 8) && place >= 3
                   ? twoPoints(s + 5, s + 2)
                   : onePoint(s + 2);
    case 3:
        return at(e, s + 5) && at(o, s + 6) && at(o, s + 7) && at(o, s + 8) && !at(o, s + 9) &&
                       place == 4
                   ? twoPoints(s + 5, s + 3)
                   : onePoint(s + 3);
    default:
        return at(e, s - 1) && !at(o, s - 2) ? twoPoints(s + 4, s - 1) : onePoint(s + 4);
    }
}

} // namespace

int maskLineFivePoints(uint32_t own, uint32_t empty, int k, bool strict) {
    // The windows through k, those starting at k - 4 .. k; windows past the
    // line's end are never clean.
    const uint32_t through = 0x1Fu << k >> 4;
    for (uint32_t starts = fourWindows(countWindows(own, empty)) & through; starts != 0;
         starts &= starts - 1) {
        const int s = std::countr_zero(starts);
        if (!strict) return looseFivePoints(own, empty, s, k - s);
        if (at(own, s - 1) || at(own, s + 5)) continue;
        return strictFivePoints(own, empty, s, k - s);
    }
    return 0;
}

uint32_t openFourCells(uint32_t own, uint32_t empty, bool strict) {
    // Bit p of la (ra): the a cells before (after) p are own stones.
    const uint32_t l1 = own << 1, l2 = l1 & own << 2, l3 = l2 & own << 3;
    const uint32_t r1 = own >> 1, r2 = r1 & own >> 2, r3 = r2 & own >> 3;
    // Under the strict rule no own stone may stand one cell beyond an end.
    const auto clear = [&](int before, int after) {
        return strict ? ~(own << before) & ~(own >> after) : ~0u;
    };
    // A run of exactly four through p with a own stones before p: an empty
    // cell just before and just after it.
    const uint32_t a0 = r3 & empty << 1 & empty >> 4 & clear(2, 5);
    const uint32_t a1 = l1 & r2 & empty << 2 & empty >> 3 & clear(3, 4);
    const uint32_t a2 = l2 & r1 & empty << 3 & empty >> 2 & clear(4, 3);
    const uint32_t a3 = l3 & empty << 4 & empty >> 1 & clear(5, 2);
    return (a0 | a1 | a2 | a3) & empty;
}

namespace {

// The windows of four positions in which lineThreePoints can find a three:
// exactly three own stones and one empty cell, the hole not first (an own
// stone at the start), an empty cell just before, and no own stone two before
// or just after.
uint32_t threeWindows4(uint32_t own, uint32_t empty) {
    const uint32_t blocked = ~(own | empty);
    const uint32_t clean = ~(blocked | blocked >> 1 | blocked >> 2 | blocked >> 3);
    const uint32_t a0 = own, a1 = own >> 1, a2 = own >> 2, a3 = own >> 3;
    const uint32_t s1 = a0 ^ a1 ^ a2;
    const uint32_t c1 = (a0 & a1) | (a2 & (a0 ^ a1));
    // count = (s1 ^ a3) + 2 (c1 + (s1 & a3)), at most 4: three is an odd count
    // with exactly one carry.
    const uint32_t three = clean & (s1 ^ a3) & (c1 ^ (s1 & a3));
    return three & own & empty << 1 & ~(own << 2) & ~(own >> 4);
}

// The length of the run of own stones through position p (an own stone).
int runThrough(uint32_t own, int p) {
    const int above = std::countr_one(own >> p);
    const int below = p - int(std::bit_width(~own & ((1u << p) - 1)));
    return above + below;
}

} // namespace

bool mayBeForbidden(int x, int y) {
    const int n = worker().windowSide;
    const VcfLineMasks& m = worker().vcfMasks;
    int fourLines = 0, threeLines = 0;
    bool twoFoursInALine = false;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        const LinePlace place = linePlace(view, x, y, n);
        const int k = place.pos;
        const uint32_t own = m.stones[0][place.line] | 1u << k;
        const uint32_t empty = m.inside[place.line] & ~(own | m.stones[1][place.line]);
        // An overline: six in a row through k.
        if (runThrough(own, k) >= 6) return true;
        // lineFourCount counts a four in a window of five through k holding
        // four own stones; it counts two in one line only where a second such
        // window through k follows (X.XXX.X, XX.XX.XX, XXX.X.XXX).
        const uint32_t fours = fourWindows(countWindows(own, empty)) & 0x1Fu << k >> 4;
        fourLines += fours != 0;
        twoFoursInALine = twoFoursInALine || (fours & (fours - 1)) != 0;
        threeLines += (threeWindows4(own, empty) & 0xFu << k >> 3) != 0;
    }
    return fourLines >= 2 || twoFoursInALine || threeLines >= 2;
}

WindowPoint linePoint(int line, int p, int n) {
    if (line < ROW_LINES) return {line, p};
    if (line < RISING_LINES) return {p, line - ROW_LINES};
    if (line < FALLING_LINES) return {line - RISING_LINES - p, p};
    return {line - FALLING_LINES - p, n - 1 - p};
}

void refreshShapes(int line, int i) {
    refreshSide(line, i);
}

void readVcfLineMasks() {
    const int n = worker().windowSide;
    VcfLineMasks& m = worker().vcfMasks;
    m = {};
    m.strict[0] = onlyExactFiveWins(BLACK);
    m.strict[1] = onlyExactFiveWins(WHITE);
    for (int line = 0; line < LINE_RECORDS; ++line) m.inside[line] = insidePositions(line, n);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const int v = worker().vcfLines.cell[x][y]; // view 0: line x, position y
            if (v == BLACK || v == WHITE) flipMaskStone(x, y, v, n);
        }
    // The shapes start out empty, which is right for every line too sparse to
    // hold one.
    for (int line = 0; line < LINE_RECORDS; ++line)
        for (int i = 0; i < 2; ++i)
            if (mayHoldAShape(m.stones[i][line])) refreshSide(line, i);
}

} // namespace kestrelon
