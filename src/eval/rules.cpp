#include "eval/rules.h"

#include <algorithm>

#include "core/engine_state.h"

namespace kestrelon {

namespace {

// The scans below read a few cells beyond a window (up to W-3 and W9), but only
// past cells that are empty or own. A sentinel is neither, so every read stays
// inside the two sentinels at each end of the padded line.

// Where only exactly five wins (core/types.h), a run of five counts only when
// neither neighbour extends it.

constexpr int onePoint(int p) {
    return 0x100 | p;
}
constexpr int twoPoints(int first, int second) {
    return 0x10000 | first | (second << 8);
}

int windowSum(const int* c, int s, int len) {
    int sum = 0;
    for (int j = 0; j < len; ++j) sum += c[s + j];
    return sum;
}

// The empty cell of a window known to hold len - 1 own stones and one empty cell.
int holeOf(const int* c, int s) {
    int j = 0;
    while (c[s + j] != EMPTY) ++j;
    return j;
}

// Position k of a padded line, so that c[-2] and c[-1] are the left sentinels.
const int* positions(const PaddedLine& line) {
    return line.cell + 2;
}

// The four padded lines through one point, copied once so that every scan of a
// point operation (and of forbiddenKind's several tests) reads the same copy.
struct PointLines {
    PaddedLine line[VIEW_COUNT];
    int pos[VIEW_COUNT];
};

void copyPointLines(const LineBoard& board, int x, int y, int n, PointLines& out) {
    for (int view = 0; view < VIEW_COUNT; ++view)
        out.pos[view] = copyLineThrough(board, view, x, y, n, out.line[view]);
}

// The scans of the four lines, each a scan(line, k) that the caller binds to
// its side and rule.
template <typename Scan>
int sumOverViews(const PointLines& lines, Scan scan) {
    int total = 0;
    for (int view = 0; view < VIEW_COUNT; ++view) total += scan(lines.line[view], lines.pos[view]);
    return total;
}

template <typename Scan>
bool anyView(const PointLines& lines, Scan scan) {
    for (int view = 0; view < VIEW_COUNT; ++view)
        if (scan(lines.line[view], lines.pos[view])) return true;
    return false;
}

bool anyFive(const PointLines& lines, int n, GameRule rule) {
    return anyView(
        lines, [n, rule](const PaddedLine& line, int k) { return lineHasFive(line, k, n, rule); });
}

bool anyOverline(const PointLines& lines, int n, GameRule rule) {
    return anyView(lines, [n, rule](const PaddedLine& line, int k) {
        return lineHasOverline(line, k, n, rule);
    });
}

int fourTotal(const PointLines& lines, int n) {
    return sumOverViews(lines,
                        [n](const PaddedLine& line, int k) { return lineFourCount(line, k, n); });
}

// A straight-four point is usable when black may play it there and it does not
// simply make five (forbiddenKind reports 0 for a five, so both tests are
// needed). Both calls leave the board as they found it, so their order does not
// matter; the cheaper five test goes first.
bool usableFourPoint(LineBoard& board, int x, int y, int view, int p, int n, GameRule rule) {
    const WindowPoint q = pointOnLine(view, x, y, p, n);
    return !makesFive(board, q.x, q.y, n, rule) &&
           forbiddenKind(board, q.x, q.y, n, rule) == FORBID_NONE;
}

// realThreeCount on lines already copied with the black stone at (x, y).
int realThreeCountOn(LineBoard& board, int x, int y, int n, GameRule rule,
                     const PointLines& lines) {
    int count = 0;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        const int code = lineThreePoints(lines.line[view], lines.pos[view], n);
        if (code == 0) continue;
        if (usableFourPoint(board, x, y, view, firstCodePoint(code), n, rule) ||
            (codeHasTwoPoints(code) &&
             usableFourPoint(board, x, y, view, secondCodePoint(code), n, rule)))
            ++count;
    }
    return count;
}

} // namespace

void copyLine(const LineBoard& board, int line, int n, PaddedLine& out) {
    out.cell[0] = out.cell[1] = OFF_BOARD;
    for (int p = 0; p < n; ++p) out.cell[p + 2] = board.cell[line][p];
    out.cell[n + 2] = out.cell[n + 3] = OFF_BOARD;
}

int copyLineThrough(const LineBoard& board, int view, int x, int y, int n, PaddedLine& out) {
    const LinePlace place = linePlace(view, x, y, n);
    copyLine(board, place.line, n, out);
    return place.pos;
}

bool lineHasOverline(const PaddedLine& line, int k, int n, GameRule rule) {
    const int* c = positions(line);
    if (!rule.renju || c[k] != BLACK) return false;
    const int first = k - 5 > 0 ? k - 5 : 0;
    const int last = n - 6 < k ? n - 6 : k;
    for (int s = first; s <= last; ++s)
        if (windowSum(c, s, 6) == 6) return true;
    return false;
}

bool lineHasFive(const PaddedLine& line, int k, int n, GameRule rule) {
    const int* c = positions(line);
    const int v = c[k];
    if (v == EMPTY) return false;
    const bool strict = onlyExactFiveWins(rule, v);
    const int first = k - 4 > 0 ? k - 4 : 0;
    const int last = n - 5 < k ? n - 5 : k;
    for (int s = first; s <= last; ++s) {
        if (windowSum(c, s, 5) != 5 * v) continue;
        if (!strict || (c[s - 1] != v && c[s + 5] != v)) return true;
    }
    return false;
}

int lineFourCount(const PaddedLine& line, int k, int n) {
    const int* c = positions(line);
    if (c[k] != BLACK) return 0;
    const int first = k - 4 > 0 ? k - 4 : 0;
    const int last = n - 5 < k ? n - 5 : k;
    for (int s = first; s <= last; ++s) {
        if (windowSum(c, s, 5) != 4) continue;
        // Filling the hole would make six or more: not a four for black.
        if (c[s - 1] == BLACK || c[s + 5] == BLACK) continue;
        const int place = k - s;
        // A second four on the right, sharing the stones around k
        // (X.XXX.X, XX.XX.XX, XXX.X.XXX), makes a double four in one line.
        switch (holeOf(c, s)) {
        case 1:
            return c[s + 5] == EMPTY && c[s + 6] == BLACK && c[s + 7] != BLACK && place >= 2 ? 2
                                                                                             : 1;
        case 2:
            return c[s + 5] == EMPTY && c[s + 6] == BLACK && c[s + 7] == BLACK &&
                           c[s + 8] != BLACK && place >= 3
                       ? 2
                       : 1;
        case 3:
            return c[s + 5] == EMPTY && c[s + 6] == BLACK && c[s + 7] == BLACK &&
                           c[s + 8] == BLACK && c[s + 9] != BLACK && place == 4
                       ? 2
                       : 1;
        default:
            return 1;
        }
    }
    return 0;
}

namespace {

// The five points of the first four through k when any five wins.
int looseFivePoints(const int* c, int s, int v, int place) {
    switch (holeOf(c, s)) {
    case 0:
        return c[s + 5] == EMPTY ? twoPoints(s + 5, s) : onePoint(s);
    case 1:
        return c[s + 5] == EMPTY && c[s + 6] == v && place >= 2 ? twoPoints(s + 5, s + 1)
                                                                : onePoint(s + 1);
    case 2:
        return c[s + 5] == EMPTY && c[s + 6] == v && c[s + 7] == v && place >= 3
                   ? twoPoints(s + 5, s + 2)
                   : onePoint(s + 2);
    case 3:
        return c[s + 5] == EMPTY && c[s + 6] == v && c[s + 7] == v && c[s + 8] == v && place == 4
                   ? twoPoints(s + 5, s + 3)
                   : onePoint(s + 3);
    default:
        return c[s - 1] == EMPTY ? twoPoints(s + 4, s - 1) : onePoint(s + 4);
    }
}

// The five points of the first four through k when only exactly five wins:
// every second point must not be followed by an own stone either.
int strictFivePoints(const int* c, int s, int v, int place) {
    switch (holeOf(c, s)) {
    case 0:
        return c[s + 5] == EMPTY && c[s + 6] != v ? twoPoints(s, s + 5) : onePoint(s);
    case 1:
        return c[s + 5] == EMPTY && c[s + 6] == v && c[s + 7] != v && place >= 2
                   ? twoPoints(s + 5, s + 1)
                   : onePoint(s + 1);
    case 2:
        return c[s + 5] == EMPTY && c[s + 6] == v && c[s + 7] == v && c[s + 8] != v && place >= 3
                   ? twoPoints(s + 5, s + 2)
                   : onePoint(s + 2);
    case 3:
        return c[s + 5] == EMPTY && c[s + 6] == v && c[s + 7] == v && c[s + 8] == v &&
                       c[s + 9] != v && place == 4
                   ? twoPoints(s + 5, s + 3)
                   : onePoint(s + 3);
    default:
        return c[s - 1] == EMPTY && c[s - 2] != v ? twoPoints(s + 4, s - 1) : onePoint(s + 4);
    }
}

} // namespace

int lineFivePoints(const PaddedLine& line, int k, int n, GameRule rule) {
    const int* c = positions(line);
    const int v = c[k];
    if (v != BLACK && v != WHITE) return 0;
    const bool strict = onlyExactFiveWins(rule, v);
    const int first = k - 4 > 0 ? k - 4 : 0;
    const int last = n - 5 < k ? n - 5 : k;
    for (int s = first; s <= last; ++s) {
        if (windowSum(c, s, 5) != 4 * v) continue;
        if (!strict) return looseFivePoints(c, s, v, k - s);
        if (c[s - 1] == v || c[s + 5] == v) continue;
        return strictFivePoints(c, s, v, k - s);
    }
    return 0;
}

int lineThreePoints(const PaddedLine& line, int k, int n) {
    const int* c = positions(line);
    if (c[k] != BLACK) return 0;
    const int first = k - 3 > 0 ? k - 3 : 0;
    const int last = n - 4 < k ? n - 4 : k;
    for (int s = first; s <= last; ++s) {
        if (windowSum(c, s, 4) != 3) continue;
        const int hole = holeOf(c, s);
        if (hole == 1 || hole == 2) {
            // X.XX / XX.X: filling the hole gives .XXXX. from W-1 to W4.
            if (c[s - 1] == EMPTY && c[s + 4] == EMPTY && c[s - 2] != BLACK && c[s + 5] != BLACK)
                return onePoint(s + hole);
        } else if (hole == 3) {
            // XXX.: a straight four either by W3 (.XXXX. from W-1 to W4) or by
            // W-1 (.XXXX. from W-2 to W3). A hole at W0 is the same three seen
            // from the next window, so it is left to that window.
            if (c[s - 1] != EMPTY || c[s - 2] == BLACK || c[s + 4] == BLACK) continue;
            const bool byLeft = c[s - 2] == EMPTY && c[s - 3] != BLACK;
            const bool byRight = c[s + 4] == EMPTY && c[s + 5] != BLACK;
            if (byLeft && byRight) return twoPoints(s + 3, s - 1);
            if (byLeft) return onePoint(s - 1);
            if (byRight) return onePoint(s + 3);
        }
    }
    return 0;
}

bool hasFive(const LineBoard& board, int x, int y, int n, GameRule rule) {
    if (board.cell[x][y] == EMPTY) return false;
    PointLines lines;
    copyPointLines(board, x, y, n, lines);
    return anyFive(lines, n, rule);
}

bool hasOverline(const LineBoard& board, int x, int y, int n, GameRule rule) {
    PointLines lines;
    copyPointLines(board, x, y, n, lines);
    return anyOverline(lines, n, rule);
}

int fourCount(const LineBoard& board, int x, int y, int n) {
    PointLines lines;
    copyPointLines(board, x, y, n, lines);
    return fourTotal(lines, n);
}

bool makesFive(LineBoard& board, int x, int y, int n, GameRule rule) {
    const bool placed = board.cell[x][y] == EMPTY;
    if (placed) setLineStone(board, x, y, BLACK, n);
    bool five = false;
    PaddedLine line;
    for (int view = 0; view < VIEW_COUNT && !five; ++view) {
        const int pos = copyLineThrough(board, view, x, y, n, line);
        five = lineHasFive(line, pos, n, rule);
    }
    if (placed) setLineStone(board, x, y, EMPTY, n);
    return five;
}

int realThreeCount(LineBoard& board, int x, int y, int n, GameRule rule) {
    PointLines lines;
    copyPointLines(board, x, y, n, lines);
    return realThreeCountOn(board, x, y, n, rule, lines);
}

int forbiddenKind(LineBoard& board, int x, int y, int n, GameRule rule) {
    if (!rule.renju) return FORBID_NONE;
    const int stone = board.cell[x][y];
    if (stone == WHITE) return FORBID_NONE;
    const bool placed = stone == EMPTY;
    if (placed) setLineStone(board, x, y, BLACK, n);

    // The nested calls of the three test put and remove their own stones away
    // from (x, y), so the four lines through it stay valid for every test.
    PointLines lines;
    copyPointLines(board, x, y, n, lines);
    int kind = FORBID_NONE;
    if (anyFive(lines, n, rule))
        kind = FORBID_NONE; // a five wins before any shape is judged
    else if (fourTotal(lines, n) > 1)
        kind = FORBID_DOUBLE_FOUR;
    else if (realThreeCountOn(board, x, y, n, rule, lines) > 1)
        kind = FORBID_DOUBLE_THREE;
    else if (anyOverline(lines, n, rule))
        kind = FORBID_OVERLINE;

    if (placed) setLineStone(board, x, y, EMPTY, n);
    return kind;
}

// Cells of the buffer beyond the line stay OFF_BOARD so no scan can run past
// them.
int cutLine(int view, int x, int y, PaddedLine& line) {
    const int n = worker().windowSide;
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
    const int* cell = &worker().windowBoard[0][0] + gridOffset(x, y) + (lo - k) * stride;
    for (int p = lo; p <= hi; ++p, cell += stride) line.cell[p + 2] = *cell;
    return k;
}

} // namespace kestrelon
