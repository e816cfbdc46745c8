// One node of the threat search: a five now, the forced block of the
// defender's single five point, an open four, or a four answered by its block
// and searched one level deeper. Also the board queries this needs.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "core/engine_state.h"
#include "threat/vcf.h"

namespace kestrelon {

namespace {

// The stones of vcfLines as bit masks, per record line and side (bit p for
// position p), for the quick tests that decide which points need the full
// line scans. They follow the stones of the node being searched: the trial
// stones of a node's own tests are not put in, those of a move searched
// deeper are, and they come out again with it.
struct VcfMasks {
    uint32_t stones[2][LINE_RECORDS];
};

VcfMasks masks;

void maskStone(int x, int y, int v) {
    const int n = engine.windowSide;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        const LinePlace place = linePlace(view, x, y, n);
        masks.stones[sideIndex(v)][place.line] ^= 1u << place.pos;
    }
}

// Own stones within four positions of pos, the quick test of a four through it.
constexpr std::array<uint8_t, 512> BIT_COUNT9 = [] {
    std::array<uint8_t, 512> t{};
    for (int b = 0; b < 512; ++b) t[b] = uint8_t(std::popcount(unsigned(b)));
    return t;
}();

int ownNear(uint32_t own, int pos, int n) {
    const int first = std::max(0, pos - 4), last = std::min(n - 1, pos + 4);
    return BIT_COUNT9[own >> first & ((1u << (last - first + 1)) - 1)];
}

// The run of own stones through pos.
int runAt(uint32_t own, int pos) {
    const uint32_t gapsBelow = ~own & ((1u << pos) - 1);
    const int below = pos - int(std::bit_width(gapsBelow));
    const int above = std::countr_zero(~(own >> (pos + 1)));
    return below + 1 + above;
}

// Whether a stone of v at (x, y), added to the masks' stones or already among
// them, passes the quick test of fivePointsThrough in some line: four own
// stones within four positions. A point that fails it has no five point.
bool mayMakeFour(int x, int y, int v) {
    const int n = engine.windowSide;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        const LinePlace place = linePlace(view, x, y, n);
        const uint32_t own = masks.stones[sideIndex(v)][place.line] | 1u << place.pos;
        if (ownNear(own, place.pos, n) >= 4) return true;
    }
    return false;
}

// Whether a stone of v at (x, y), not in the masks, stands in a run of exactly
// four in some line: makesOpenFour needs one.
bool mayMakeOpenFour(int x, int y, int v) {
    const int n = engine.windowSide;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        const LinePlace place = linePlace(view, x, y, n);
        const uint32_t own = masks.stones[sideIndex(v)][place.line] | 1u << place.pos;
        if (runAt(own, place.pos) == 4) return true;
    }
    return false;
}

// The positions 0 .. n-1 of the view line through (x, y) that lie off the
// window (cells of OFF_BOARD): the ends of a diagonal.
uint32_t offWindow(int view, int x, int y, int n) {
    int lo = 0, hi = n - 1;
    if (view == 2) {
        lo = std::max(x + y - (n - 1), 0);
        hi = std::min(x + y, n - 1);
    } else if (view == 3) {
        lo = std::max(x - y, 0);
        hi = std::min(x - y + n - 1, n - 1);
    }
    const uint32_t inside = ((2u << hi) - 1) & ~((1u << lo) - 1);
    return ((1u << n) - 1) & ~inside;
}

// Whether some window of five positions through pos inside 0 .. n-1 holds
// four own stones and nothing else but one empty cell: the only windows in
// which lineFivePoints finds a four (a cell of the other colour or OFF_BOARD
// keeps the window's sum off 4 v).
bool hasFourWindow(uint32_t own, uint32_t blocked, int pos, int n) {
    const int last = std::min(n - 5, pos);
    for (int s = std::max(0, pos - 4); s <= last; ++s)
        if (BIT_COUNT9[own >> s & 0x1F] == 4 && (blocked >> s & 0x1F) == 0) return true;
    return false;
}

// fivePointsThrough(vcfLines, x, y) for the stone of v at (x, y), which is on
// vcfLines (and may or may not be in the masks): the full line scan runs only
// on the lines where the masks show a four.
int vcfFivePointsThrough(int x, int y, int v) {
    const int n = engine.windowSide;
    int firstOfPair = -1, first = -1, lines = 0;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        const LinePlace place = linePlace(view, x, y, n);
        const uint32_t own = masks.stones[sideIndex(v)][place.line] | 1u << place.pos;
        if (ownNear(own, place.pos, n) < 4) continue;
        const uint32_t blocked = masks.stones[sideIndex(-v)][place.line] | offWindow(view, x, y, n);
        if (!hasFourWindow(own, blocked, place.pos, n)) continue;
        PaddedLine line;
        const int pos = copyLineThrough(engine.vcfLines, view, x, y, line);
        const int code = lineFivePoints(line, pos);
        if (code == 0) continue;
        const WindowPoint p = pointOnLine(view, x, y, firstCodePoint(code), n);
        const int index = p.y * n + p.x;
        if (codeHasTwoPoints(code) && firstOfPair < 0) firstOfPair = index;
        if (first < 0) first = index;
        ++lines;
    }
    if (firstOfPair >= 0) return FIVE_POINT_SEVERAL | firstOfPair;
    if (lines >= 2) return FIVE_POINT_SEVERAL | first;
    if (lines == 1) return FIVE_POINT_ONE | first;
    return 0;
}

// Per window column x, bit y: the empty points within distance 1 or 2 of an
// attacker's stone along the eight directions. Every four or open four made by
// one new stone has another stone of its line within distance 2, so points
// outside this neighbourhood never make one. View 0 line x of the masks is
// column x.
struct Columns {
    uint32_t bits[MAX_SIDE];
};

Columns candidatePoints(int side) {
    const int n = engine.windowSide;
    const uint32_t* own = masks.stones[sideIndex(side)];
    const uint32_t* other = masks.stones[sideIndex(-side)];
    auto column = [&](int x) { return x >= 0 && x < n ? own[x] : 0u; };
    Columns c;
    const uint32_t window = (1u << n) - 1;
    for (int x = 0; x < n; ++x) {
        const uint32_t same = column(x);
        const uint32_t one = column(x - 1) | column(x + 1);
        const uint32_t two = column(x - 2) | column(x + 2);
        const uint32_t near = same << 1 | same >> 1 | same << 2 | same >> 2 | one | one << 1 |
                              one >> 1 | two | two << 2 | two >> 2;
        c.bits[x] = near & window & ~(own[x] | other[x]);
    }
    return c;
}

// Trial stones live on the threat search's own line board; windowStones counts
// them like every other search's trial stones.
void placeStone(int x, int y, int v) {
    setLineStone(engine.vcfLines, x, y, v, engine.windowSide);
    ++engine.windowStones;
}

void removeStone(int x, int y) {
    setLineStone(engine.vcfLines, x, y, EMPTY, engine.windowSide);
    --engine.windowStones;
}

bool isOpenFourMove(int x, int y) {
    return makesOpenFour(engine.vcfLines, x, y) && forbiddenKind(engine.vcfLines, x, y) == 0;
}

// With the attacker's stone already at (x, y): does it make a legal four that
// wins, either because the defender's forced block is forbidden to him or by
// the search one level deeper after that block?
bool fourWins(int side, int f, int x, int y) {
    const int n = engine.windowSide;
    const int q = vcfFivePointsThrough(x, y, side);
    if (q == 0 || forbiddenKind(engine.vcfLines, x, y) != 0) return false;
    // A four with several five points is still answered on the reported one:
    // the next level then completes the other in its first step.
    const int block = q & 0xFFFF;
    const int bx = block % n, by = block / n;
    placeStone(bx, by, -side);
    bool win = forbiddenKind(engine.vcfLines, bx, by) != 0;
    if (!win) {
        std::u16string& moves = engine.vcfMoveString;
        moves.push_back(char16_t(y * n + x + n));
        moves.push_back(char16_t(block + n));
        maskStone(x, y, side);
        maskStone(bx, by, -side);
        const int r = vcfSearch(0, side, f - 1);
        maskStone(bx, by, -side);
        maskStone(x, y, side);
        moves.resize(moves.size() - 2);
        win = r < n * n;
    }
    removeStone(bx, by);
    return win;
}

// The defender threatens a five at one point: the attacker must take it, and
// only wins on if the taking stone is itself an open four or a winning four.
int blockWins(int side, int f, int point) {
    const int n = engine.windowSide;
    const int x = point % n, y = point / n;
    placeStone(x, y, side);
    const bool win = isOpenFourMove(x, y) || fourWins(side, f, x, y);
    removeStone(x, y);
    return win ? point : VCF_NO_WIN;
}

// The two passes over the candidates: every open four before any four, so a
// win without a forced reply is preferred; x outer, y inner. The attacker's
// stones, and so the candidates, are the same for every point of both passes.
// A point that fails a pass's quick test cannot win in it, and is passed over
// without putting the stone on the board.
int openFourPass(int side, const Columns& candidates) {
    const int n = engine.windowSide;
    for (int x = 0; x < n; ++x)
        for (uint32_t column = candidates.bits[x]; column != 0; column &= column - 1) {
            const int y = std::countr_zero(column);
            if (!mayMakeOpenFour(x, y, side)) continue;
            placeStone(x, y, side);
            const bool win = isOpenFourMove(x, y);
            removeStone(x, y);
            if (win) return y * n + x;
        }
    return VCF_NO_WIN;
}

int fourPass(int side, int f, const Columns& candidates) {
    const int n = engine.windowSide;
    for (int x = 0; x < n; ++x)
        for (uint32_t column = candidates.bits[x]; column != 0; column &= column - 1) {
            const int y = std::countr_zero(column);
            if (!mayMakeFour(x, y, side)) continue;
            placeStone(x, y, side);
            const bool win = fourWins(side, f, x, y);
            removeStone(x, y);
            if (win) return y * n + x;
        }
    return VCF_NO_WIN;
}

// Quick tests read in place on the line board, before a line is copied and
// scanned: most lines through a candidate hold no four at all, and the node
// step asks these questions for every candidate of every node.

// Stones of value v on the line cells within four of (x, y): a four through
// (x, y) needs four of them in one window of five.
int ownWithinFour(const LineBoard& board, int view, int x, int y, int v) {
    const int n = engine.windowSide;
    const LinePlace place = linePlace(view, x, y, n);
    const int* cells = board.cell[place.line];
    const int last = std::min(n - 1, place.pos + 4);
    int count = 0;
    for (int p = std::max(0, place.pos - 4); p <= last; ++p) count += cells[p] == v;
    return count;
}

// Length of the unbroken run of v through (x, y): an open four is a run of
// exactly four.
int runThrough(const LineBoard& board, int view, int x, int y, int v) {
    const int n = engine.windowSide;
    const LinePlace place = linePlace(view, x, y, n);
    const int* cells = board.cell[place.line];
    int first = place.pos, last = place.pos;
    while (first > 0 && cells[first - 1] == v) --first;
    while (last < n - 1 && cells[last + 1] == v) ++last;
    return last - first + 1;
}

// fivePoints on vcfLines, asking the full scan only of the stones that pass
// the quick test.
int nodeFivePoints(int side) {
    const int n = engine.windowSide;
    int remembered = -1;
    for (int x = 0; x < n; ++x)
        for (uint32_t column = masks.stones[sideIndex(side)][x]; column != 0;
             column &= column - 1) {
            const int y = std::countr_zero(column);
            if (!mayMakeFour(x, y, side)) continue;
            const int answer = vcfFivePointsThrough(x, y, side);
            if (answer == 0) continue;
            const int point = answer & 0xFFFF;
            if (answer >= FIVE_POINT_SEVERAL) return answer;
            if (remembered >= 0 && remembered != point) return FIVE_POINT_SEVERAL | point;
            remembered = point;
        }
    return remembered >= 0 ? FIVE_POINT_ONE | remembered : 0;
}

int nodeWin(int side, int f) {
    const int own = nodeFivePoints(side);
    if (own != 0) return own & 0xFFFF;
    const int threat = nodeFivePoints(-side);
    if (threat >= FIVE_POINT_SEVERAL) return VCF_NO_WIN;
    if (threat != 0) return blockWins(side, f, threat & 0xFFFF);
    const Columns candidates = candidatePoints(side);
    const int move = openFourPass(side, candidates);
    if (move != VCF_NO_WIN) return move;
    return fourPass(side, f, candidates);
}

} // namespace

int isOpenFourAt(const PaddedLine& line, int pos) {
    const int n = engine.windowSide;
    const int* c = line.cell + 2; // c[k] is line position k; two sentinels each side
    const int v = c[pos];
    if (v == EMPTY) return 0;
    // Where only exactly five wins, an own stone just past an open end would
    // turn that completion into six.
    const bool exact = engine.exactFiveRule || (engine.renjuRule && v == BLACK);
    const int last = std::min(pos, n - 4);
    for (int s = std::max(0, pos - 3); s <= last; ++s) {
        if (c[s] != v || c[s + 1] != v || c[s + 2] != v || c[s + 3] != v) continue;
        if (c[s - 1] != EMPTY || c[s + 4] != EMPTY) continue;
        if (!exact || (c[s - 2] != v && c[s + 5] != v)) return 1;
    }
    return 0;
}

int makesOpenFour(const LineBoard& board, int x, int y) {
    const int v = board.cell[x][y];
    if (v == EMPTY) return 0;
    PaddedLine line;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        if (runThrough(board, view, x, y, v) != 4) continue;
        const int pos = copyLineThrough(board, view, x, y, line);
        if (isOpenFourAt(line, pos)) return 1;
    }
    return 0;
}

int fivePointsThrough(const LineBoard& board, int x, int y) {
    const int n = engine.windowSide;
    PaddedLine line;
    const int v = board.cell[x][y];
    int firstOfPair = -1, first = -1, lines = 0;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        if (ownWithinFour(board, view, x, y, v) < 4) continue;
        const int pos = copyLineThrough(board, view, x, y, line);
        const int code = lineFivePoints(line, pos);
        if (code == 0) continue;
        const WindowPoint p = pointOnLine(view, x, y, firstCodePoint(code), n);
        const int index = p.y * n + p.x;
        if (codeHasTwoPoints(code) && firstOfPair < 0) firstOfPair = index;
        if (first < 0) first = index;
        ++lines;
    }
    if (firstOfPair >= 0) return FIVE_POINT_SEVERAL | firstOfPair;
    if (lines >= 2) return FIVE_POINT_SEVERAL | first;
    if (lines == 1) return FIVE_POINT_ONE | first;
    return 0;
}

int fivePoints(const LineBoard& board, int side) {
    const int n = engine.windowSide;
    int remembered = -1;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (board.cell[x][y] != side) continue;
            const int answer = fivePointsThrough(board, x, y);
            if (answer == 0) continue;
            const int point = answer & 0xFFFF;
            if (answer >= FIVE_POINT_SEVERAL) return answer;
            if (remembered >= 0 && remembered != point) return FIVE_POINT_SEVERAL | point;
            remembered = point;
        }
    return remembered >= 0 ? FIVE_POINT_ONE | remembered : 0;
}

void readVcfMasks() {
    const int n = engine.windowSide;
    masks = {};
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const int v = engine.vcfLines.cell[x][y]; // view 0: line x, position y
            if (v == BLACK || v == WHITE) maskStone(x, y, v);
        }
}

int expandVcfNode(int side, int f, const std::u16string& key) {
    const int move = nodeWin(side, f);
    if (move != VCF_NO_WIN) engine.vcfMemo.insert_or_assign(key, int32_t((f << 16) | move));
    return move;
}

} // namespace kestrelon
