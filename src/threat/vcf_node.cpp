// One node of the threat search: a five now, the forced block of the
// defender's single five point, an open four, or a four answered by its block
// and searched one level deeper. Also the board queries this needs.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/engine_state.h"
#include "threat/vcf.h"
#include "threat/vcf_lines.h"

namespace kestrelon {

namespace {

// The node step reads the position from the line masks of vcf_lines.h. Their
// stone masks follow the stones of the node being searched: the trial stones
// of a node's own tests are not put in, those of a move searched deeper are,
// and they come out again with it. The shape masks are brought up to date
// only by a node that is expanded (most calls end at the memo or the depth
// limit before), and put back as they were when it returns.

// Per window column x, bit y: a set of window points, visited in the scan
// order of the node step (x outer, y inner).
struct Columns {
    uint32_t bits[MAX_SIDE];
};

// The points of the bits of mask[line] over the lines marked in lines.
Columns gatherPoints(const uint32_t* mask, const uint64_t (&lines)[2]) {
    const int n = worker().windowSide;
    Columns c = {};
    for (int word = 0; word < 2; ++word)
        for (uint64_t marked = lines[word]; marked != 0; marked &= marked - 1) {
            const int line = word * 64 + std::countr_zero(marked);
            for (uint32_t bits = mask[line]; bits != 0; bits &= bits - 1) {
                const WindowPoint p = linePoint(line, std::countr_zero(bits), n);
                c.bits[p.x] |= 1u << p.y;
            }
        }
    return c;
}

// The five points of one stone, line by line, summed up as fivePointsThrough
// answers: a line with two points, or two lines, make "several" (with the
// first point of a pair before any other), one line with one point "one".
struct FivePointTally {
    int firstOfPair = -1, first = -1, lines = 0;

    void add(int code, WindowPoint p, int n) {
        const int index = windowIndex(p.x, p.y, n);
        if (codeHasTwoPoints(code) && firstOfPair < 0) firstOfPair = index;
        if (first < 0) first = index;
        ++lines;
    }
    int result() const {
        if (firstOfPair >= 0) return FIVE_POINT_SEVERAL | firstOfPair;
        if (lines >= 2) return FIVE_POINT_SEVERAL | first;
        if (lines == 1) return FIVE_POINT_ONE | first;
        return 0;
    }
};

// fivePointsThrough(vcfLines, x, y) for the stone of v at (x, y), which is on
// vcfLines and may or may not be in the stone masks, read from the masks. The
// node's shape masks tell the lines where it stands in a window of four: as a
// stone of the masks among the four stones, as an empty point of them among
// the four makers.
int vcfFivePointsThrough(int x, int y, int v) {
    const int n = worker().windowSide;
    const VcfLineMasks& m = worker().vcfMasks;
    const int i = sideIndex(v);
    FivePointTally tally;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        const LinePlace place = linePlace(view, x, y, n);
        const uint32_t inFour = m.fourStones[i][place.line] | m.fourMakers[i][place.line];
        if ((inFour >> place.pos & 1) == 0) continue;
        const uint32_t own = m.stones[i][place.line] | 1u << place.pos;
        const uint32_t empty = m.inside[place.line] & ~(own | m.stones[1 - i][place.line]);
        const int code = maskLineFivePoints(own, empty, place.pos, m.strict[i]);
        if (code == 0) continue;
        tally.add(code, pointOnLine(view, x, y, firstCodePoint(code), n), n);
    }
    return tally.result();
}

// Whether an own stone of v on the empty point (x, y) makes an open four.
bool makesOpenFourFromMasks(int x, int y, int v) {
    const int n = worker().windowSide;
    const uint32_t* open = worker().vcfMasks.openFourMakers[sideIndex(v)];
    for (int view = 0; view < VIEW_COUNT; ++view) {
        const LinePlace place = linePlace(view, x, y, n);
        if (open[place.line] >> place.pos & 1) return true;
    }
    return false;
}

// The lines through the two stones of the move that led to this node, whose
// shape masks a node brings up to date, and their earlier contents.
constexpr int MOVE_LINES = 2 * VIEW_COUNT;
struct SavedShapes {
    int count = 0;
    int line[MOVE_LINES];
    int gained[MOVE_LINES]; // bit i: side index i has a new stone on the line
    uint32_t fourStones[2][MOVE_LINES];
    uint32_t fourMakers[2][MOVE_LINES];
    uint32_t openFourMakers[2][MOVE_LINES];
    uint64_t fourStoneLines[2][2];
    uint64_t fourMakerLines[2][2];
    uint64_t openFourMakerLines[2][2];
};

// Adds the lines through point, noting on each that side index i gained a stone.
void addMoveLines(SavedShapes& saved, int point, int i) {
    const int n = worker().windowSide;
    const WindowPoint at = windowPointOf(point, n);
    for (int view = 0; view < VIEW_COUNT; ++view) {
        const int line = linePlace(view, at.x, at.y, n).line;
        int k = 0;
        while (k < saved.count && saved.line[k] != line) ++k;
        if (k == saved.count) {
            saved.line[saved.count++] = line;
            saved.gained[k] = 0;
        }
        saved.gained[k] |= 1 << i;
    }
}

bool anyShape(const VcfLineMasks& m, int i, int line) {
    return (m.fourStones[i][line] | m.fourMakers[i][line] | m.openFourMakers[i][line]) != 0;
}

// Brings the shape masks up to the stones of the node, whose attacker is side:
// only the lines through the last move pair of vcfMoveString have changed
// since they were computed. A side that only met the other side's new stone
// on a line gains no shape there (the stone only closes windows and fills
// empty cells), so a side without shapes there is left as it is.
void refreshMoveLines(SavedShapes& saved, int side) {
    const std::u16string& moves = worker().vcfMoveString;
    if (moves.size() < 2) return; // an iteration root, read in full
    const int n = worker().windowSide;
    addMoveLines(saved, windowIndexOfUnit(moves[moves.size() - 2], n), sideIndex(side));
    addMoveLines(saved, windowIndexOfUnit(moves[moves.size() - 1], n), sideIndex(-side));
    VcfLineMasks& m = worker().vcfMasks;
    std::copy_n(&m.fourStoneLines[0][0], 4, &saved.fourStoneLines[0][0]);
    std::copy_n(&m.fourMakerLines[0][0], 4, &saved.fourMakerLines[0][0]);
    std::copy_n(&m.openFourMakerLines[0][0], 4, &saved.openFourMakerLines[0][0]);
    for (int k = 0; k < saved.count; ++k) {
        const int line = saved.line[k];
        for (int i = 0; i < 2; ++i) {
            saved.fourStones[i][k] = m.fourStones[i][line];
            saved.fourMakers[i][k] = m.fourMakers[i][line];
            saved.openFourMakers[i][k] = m.openFourMakers[i][line];
            if ((saved.gained[k] >> i & 1) != 0 || anyShape(m, i, line)) refreshShapes(line, i);
        }
    }
}

void restoreMoveLines(const SavedShapes& saved) {
    if (saved.count == 0) return;
    VcfLineMasks& m = worker().vcfMasks;
    std::copy_n(&saved.fourStoneLines[0][0], 4, &m.fourStoneLines[0][0]);
    std::copy_n(&saved.fourMakerLines[0][0], 4, &m.fourMakerLines[0][0]);
    std::copy_n(&saved.openFourMakerLines[0][0], 4, &m.openFourMakerLines[0][0]);
    for (int k = 0; k < saved.count; ++k) {
        const int line = saved.line[k];
        for (int i = 0; i < 2; ++i) {
            m.fourStones[i][line] = saved.fourStones[i][k];
            m.fourMakers[i][line] = saved.fourMakers[i][k];
            m.openFourMakers[i][line] = saved.openFourMakers[i][k];
        }
    }
}

// Trial stones live on the threat search's own line board; windowStones counts
// them like every other search's trial stones.
void placeStone(int x, int y, int v) {
    setLineStone(worker().vcfLines, x, y, v, worker().windowSide);
    ++worker().windowStones;
}

void removeStone(int x, int y) {
    setLineStone(worker().vcfLines, x, y, EMPTY, worker().windowSide);
    --worker().windowStones;
}

// Whether the stone of v at (x, y), on vcfLines, is forbidden. Only black
// under renju can be; the masks rule most stones out before the full test.
bool forbiddenStone(int x, int y, int v) {
    if (engine.renjuRule == 0 || v != BLACK || !mayBeForbidden(x, y)) return false;
    return forbiddenKind(worker().vcfLines, x, y, worker().windowSide, ruleInForce()) != 0;
}

// The same for a stone of v on the empty point (x, y): the trial stone is put
// down only for the full test, since placing and taking it back changes
// nothing else.
bool forbiddenAt(int x, int y, int v) {
    if (engine.renjuRule == 0 || v != BLACK || !mayBeForbidden(x, y)) return false;
    placeStone(x, y, v);
    const bool forbidden =
        forbiddenKind(worker().vcfLines, x, y, worker().windowSide, ruleInForce()) != 0;
    removeStone(x, y);
    return forbidden;
}

// With the attacker's stone already at (x, y): does it make a legal four that
// wins, either because the defender's forced block is forbidden to him or by
// the search one level deeper after that block?
bool fourWins(int side, int depth, int x, int y) {
    const int n = worker().windowSide;
    const int q = vcfFivePointsThrough(x, y, side);
    if (q == 0 || forbiddenStone(x, y, side)) return false;
    // A four with several five points is still answered on the reported one:
    // the next level then completes the other in its first step.
    const int block = q & 0xFFFF;
    const auto [bx, by] = windowPointOf(block, n);
    placeStone(bx, by, -side);
    bool win = forbiddenStone(bx, by, -side);
    if (!win && depth == 1) {
        // The call below has no depth left: it reads neither the moves nor the
        // masks, and only clears vcfComplete (or notes a stop).
        win = vcfSearch(false, side, 0).isWin();
    } else if (!win) {
        std::u16string& moves = worker().vcfMoveString;
        moves.push_back(threatUnit(windowIndex(x, y, n), n));
        moves.push_back(threatUnit(block, n));
        flipMaskStone(x, y, side, n);
        flipMaskStone(bx, by, -side, n);
        const VcfResult deeper = vcfSearch(false, side, depth - 1);
        flipMaskStone(bx, by, -side, n);
        flipMaskStone(x, y, side, n);
        moves.resize(moves.size() - 2);
        win = deeper.isWin();
    }
    removeStone(bx, by);
    return win;
}

// The defender threatens a five at one point: the attacker must take it, and
// only wins on if the taking stone is itself an open four or a winning four.
int blockWins(int side, int depth, int point) {
    const int n = worker().windowSide;
    const auto [x, y] = windowPointOf(point, n);
    placeStone(x, y, side);
    const bool win = (makesOpenFourFromMasks(x, y, side) && !forbiddenStone(x, y, side)) ||
                     fourWins(side, depth, x, y);
    removeStone(x, y);
    return win ? point : VCF_NO_WIN;
}

// The two passes over the window: every open four before any four, so a win
// without a forced reply is preferred; x outer, y inner. Only points where the
// masks show the shape are visited: the open-four makers are exactly the
// points whose stone makes an open four, and every point that makes a four is
// a four maker. Both lie within distance 2 of an attacker's stone, so they are
// all candidates of the neighbourhood filter.
int openFourPass(int side) {
    const int n = worker().windowSide;
    const int i = sideIndex(side);
    const Columns open =
        gatherPoints(worker().vcfMasks.openFourMakers[i], worker().vcfMasks.openFourMakerLines[i]);
    for (int x = 0; x < n; ++x)
        for (uint32_t column = open.bits[x]; column != 0; column &= column - 1) {
            const int y = std::countr_zero(column);
            if (!forbiddenAt(x, y, side)) return windowIndex(x, y, n);
        }
    return VCF_NO_WIN;
}

// The four pass of a node with depth 1 whose defender can never be forbidden:
// every four's continuation is a call with no depth left, which answers
// undecided, so no four wins. What the pass still does is clear vcfComplete
// through that call, and once it is clear it stays so for the iteration; so
// only the first legal four is needed, and none once the flag is clear.
int lastLevelFourPass(int side, const Columns& fours) {
    const int n = worker().windowSide;
    if (worker().vcfComplete == 0) return VCF_NO_WIN;
    for (int x = 0; x < n; ++x)
        for (uint32_t column = fours.bits[x]; column != 0; column &= column - 1) {
            const int y = std::countr_zero(column);
            if (vcfFivePointsThrough(x, y, side) == 0 || forbiddenAt(x, y, side)) continue;
            vcfSearch(false, side, 0);
            return VCF_NO_WIN;
        }
    return VCF_NO_WIN;
}

int fourPass(int side, int depth) {
    const int n = worker().windowSide;
    const int i = sideIndex(side);
    const Columns fours =
        gatherPoints(worker().vcfMasks.fourMakers[i], worker().vcfMasks.fourMakerLines[i]);
    const bool defenderMayBeForbidden = engine.renjuRule != 0 && -side == BLACK;
    if (depth == 1 && !defenderMayBeForbidden) return lastLevelFourPass(side, fours);
    for (int x = 0; x < n; ++x)
        for (uint32_t column = fours.bits[x]; column != 0; column &= column - 1) {
            const int y = std::countr_zero(column);
            placeStone(x, y, side);
            const bool win = fourWins(side, depth, x, y);
            removeStone(x, y);
            if (win) return windowIndex(x, y, n);
        }
    return VCF_NO_WIN;
}

// fivePoints on vcfLines: only stones the masks show in a window of four own
// stones and one empty cell can have a five point, so the per-stone rule runs
// on those alone, in the same order.
int nodeFivePoints(int side) {
    const int n = worker().windowSide;
    const int i = sideIndex(side);
    const uint64_t* marked = worker().vcfMasks.fourStoneLines[i];
    if ((marked[0] | marked[1]) == 0) return 0;
    const Columns stones =
        gatherPoints(worker().vcfMasks.fourStones[i], worker().vcfMasks.fourStoneLines[i]);
    int remembered = -1;
    for (int x = 0; x < n; ++x)
        for (uint32_t column = stones.bits[x]; column != 0; column &= column - 1) {
            const int y = std::countr_zero(column);
            const int answer = vcfFivePointsThrough(x, y, side);
            if (answer == 0) continue;
            const int point = answer & 0xFFFF;
            if (answer >= FIVE_POINT_SEVERAL) return answer;
            if (remembered >= 0 && remembered != point) return FIVE_POINT_SEVERAL | point;
            remembered = point;
        }
    return remembered >= 0 ? FIVE_POINT_ONE | remembered : 0;
}

int nodeWin(int side, int depth) {
    const int own = nodeFivePoints(side);
    if (own != 0) return own & 0xFFFF;
    const int threat = nodeFivePoints(-side);
    if (threat >= FIVE_POINT_SEVERAL) return VCF_NO_WIN;
    if (threat != 0) return blockWins(side, depth, threat & 0xFFFF);
    const int move = openFourPass(side);
    if (move != VCF_NO_WIN) return move;
    return fourPass(side, depth);
}

// Quick tests of the plain board queries below, read in place on the line
// board before a line is copied and scanned: most lines through a stone hold
// no four at all.

// Stones of value v on the line cells within four of (x, y): a four through
// (x, y) needs four of them in one window of five.
int ownWithinFour(const LineBoard& board, int view, int x, int y, int v) {
    const int n = worker().windowSide;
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
    const int n = worker().windowSide;
    const LinePlace place = linePlace(view, x, y, n);
    const int* cells = board.cell[place.line];
    int first = place.pos, last = place.pos;
    while (first > 0 && cells[first - 1] == v) --first;
    while (last < n - 1 && cells[last + 1] == v) ++last;
    return last - first + 1;
}

} // namespace

bool isOpenFourAt(const PaddedLine& line, int pos) {
    const int n = worker().windowSide;
    const int* c = line.cell + 2; // c[k] is line position k; two sentinels each side
    const int v = c[pos];
    if (v == EMPTY) return false;
    // Where only exactly five wins, an own stone just past an open end would
    // turn that completion into six.
    const bool exact = onlyExactFiveWins(v);
    const int last = std::min(pos, n - 4);
    for (int s = std::max(0, pos - 3); s <= last; ++s) {
        if (c[s] != v || c[s + 1] != v || c[s + 2] != v || c[s + 3] != v) continue;
        if (c[s - 1] != EMPTY || c[s + 4] != EMPTY) continue;
        if (!exact || (c[s - 2] != v && c[s + 5] != v)) return true;
    }
    return false;
}

bool makesOpenFour(const LineBoard& board, int x, int y) {
    const int v = board.cell[x][y];
    if (v == EMPTY) return false;
    PaddedLine line;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        if (runThrough(board, view, x, y, v) != 4) continue;
        const int pos = copyLineThrough(board, view, x, y, worker().windowSide, line);
        if (isOpenFourAt(line, pos)) return true;
    }
    return false;
}

int fivePointsThrough(const LineBoard& board, int x, int y) {
    const int n = worker().windowSide;
    PaddedLine line;
    const int v = board.cell[x][y];
    FivePointTally tally;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        if (ownWithinFour(board, view, x, y, v) < 4) continue;
        const int pos = copyLineThrough(board, view, x, y, n, line);
        const int code = lineFivePoints(line, pos, n, ruleInForce());
        if (code == 0) continue;
        tally.add(code, pointOnLine(view, x, y, firstCodePoint(code), n), n);
    }
    return tally.result();
}

int fivePoints(const LineBoard& board, int side) {
    const int n = worker().windowSide;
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

int expandVcfNode(int side, int depth, int32_t& entry) {
    SavedShapes saved;
    refreshMoveLines(saved, side);
    const int move = nodeWin(side, depth);
    restoreMoveLines(saved);
    if (move != VCF_NO_WIN) entry = int32_t((depth << 16) | move);
    return move;
}

} // namespace kestrelon
