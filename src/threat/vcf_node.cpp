// One node of the threat search: a five now, the forced block of the
// defender's single five point, an open four, or a four answered by its block
// and searched one level deeper. Also the board queries this needs.
#include <algorithm>

#include "core/engine_state.h"
#include "threat/vcf.h"

namespace kestrelon {

namespace {

struct Offset {
    int dx;
    int dy;
};

// Distance 1 and 2 along the eight directions. Every four or open four made by
// one new stone has another stone of its line within distance 2, so points
// outside this neighbourhood never make one.
constexpr Offset VCF_NEIGHBOURS[16] = {
    {-2, -2}, {-1, -1}, {2, 2}, {1, 1}, {-2, 2}, {-1, 1}, {2, -2}, {1, -1},
    {2, 0},   {1, 0},   {0, 2}, {0, 1}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1},
};

bool nearAttacker(const LineBoard& board, int x, int y, int side, int n) {
    for (const Offset& o : VCF_NEIGHBOURS) {
        const int nx = x + o.dx, ny = y + o.dy;
        if (nx >= 0 && nx < n && ny >= 0 && ny < n && board.cell[nx][ny] == side) return true;
    }
    return false;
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
    const int q = fivePointsThrough(engine.vcfLines, x, y);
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
        const int r = vcfSearch(0, side, f - 1);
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
// win without a forced reply is preferred; x outer, y inner.
int openFourPass(int side) {
    const int n = engine.windowSide;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (engine.vcfLines.cell[x][y] != EMPTY) continue;
            if (!nearAttacker(engine.vcfLines, x, y, side, n)) continue;
            placeStone(x, y, side);
            const bool win = isOpenFourMove(x, y);
            removeStone(x, y);
            if (win) return y * n + x;
        }
    return VCF_NO_WIN;
}

int fourPass(int side, int f) {
    const int n = engine.windowSide;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (engine.vcfLines.cell[x][y] != EMPTY) continue;
            if (!nearAttacker(engine.vcfLines, x, y, side, n)) continue;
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

int nodeWin(int side, int f) {
    const int own = fivePoints(engine.vcfLines, side);
    if (own != 0) return own & 0xFFFF;
    const int threat = fivePoints(engine.vcfLines, -side);
    if (threat >= FIVE_POINT_SEVERAL) return VCF_NO_WIN;
    if (threat != 0) return blockWins(side, f, threat & 0xFFFF);
    const int move = openFourPass(side);
    if (move != VCF_NO_WIN) return move;
    return fourPass(side, f);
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

int expandVcfNode(int side, int f, const std::u16string& key) {
    const int move = nodeWin(side, f);
    if (move != VCF_NO_WIN) engine.vcfMemo.insert_or_assign(key, int32_t((f << 16) | move));
    return move;
}

} // namespace kestrelon
