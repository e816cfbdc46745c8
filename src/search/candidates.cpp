#include "search/candidates.h"

#include <algorithm>
#include <bit>

#include "core/engine_state.h"
#include "core/simd.h"
#include "eval/combo_values.h"

namespace kestrelon {

namespace {

// Cells worth a move near a stone: all within Chebyshev distance 2, and the
// cells three away along the eight line directions. The set is symmetric, so
// marking it around every stone is a dilation of the stone masks.

// Score adjustments of the three defence.
constexpr int THREE_BLOCK_BONUS = 10000;
constexpr int THREE_IGNORED_MALUS = 5000;
constexpr int THREE_COUNTER_FOUR_BONUS = 3000;
constexpr int ROOT_DISALLOWED_MALUS = 5000;
// Only a cell where the mover completes a five scores this much.
constexpr int FIVE_SCORE = 500000;

bool insideWindow(int x, int y, int n) {
    return x >= 0 && x < n && y >= 0 && y < n;
}

// Per row y, bit x: the window cells holding each colour. The board is
// stored column by column, so the rows are gathered one column at a time,
// four rows per vector compare over all MAX_SIDE cells of the column. Rows
// from n on are never read.
struct ColourRows {
    uint32_t black[MAX_SIDE];
    uint32_t white[MAX_SIDE];
};

void colourRows(ColourRows& rows, int n) {
    constexpr int LANES = 4, VECTORS = MAX_SIDE / LANES;
    static_assert(MAX_SIDE % LANES == 0);
    Int4 black[VECTORS], white[VECTORS];
    for (int k = 0; k < VECTORS; ++k) black[k] = white[k] = splatInt4(0);
    const Int4 blackStone = splatInt4(BLACK), whiteStone = splatInt4(WHITE);
    for (int x = 0; x < n; ++x) {
        const int* column = worker().windowBoard[x];
        const Int4 bit = splatInt4(int(1u << x));
        for (int k = 0; k < VECTORS; ++k) {
            const Int4 cells = loadInt4(column + LANES * k);
            black[k] = black[k] | ((cells == blackStone) & bit);
            white[k] = white[k] | ((cells == whiteStone) & bit);
        }
    }
    for (int k = 0; k < VECTORS; ++k) {
        storeInt4(rows.black + LANES * k, black[k]);
        storeInt4(rows.white + LANES * k, white[k]);
    }
}

// The empty cells within the neighbourhood of some stone, row by row. The
// stone rows get three empty rows of margin at each end, so the rows three
// away are read without bounds tests.
void markNeighbourhoods(NodeMoves& node, const ColourRows& colours, int n) {
    constexpr int MARGIN = 3;
    uint32_t stones[MAX_SIDE + 2 * MARGIN] = {};
    for (int y = 0; y < n; ++y) stones[y + MARGIN] = colours.black[y] | colours.white[y];
    const uint32_t window = (1u << n) - 1;
    for (int y = 0; y < n; ++y) {
        const uint32_t* at = stones + y + MARGIN;
        const uint32_t near = at[-2] | at[-1] | at[0] | at[1] | at[2]; // stones within two rows
        uint32_t marked = near | near << 1 | near << 2 | near >> 1 | near >> 2;
        const uint32_t same = at[0];
        marked |= same << 3 | same >> 3;
        const uint32_t far = at[-3] | at[3];
        marked |= far | far << 3 | far >> 3;
        node.open[y] = marked & window & ~same;
    }
}

// The combination values are whole numbers, so the integer part of the sum of
// two of them is the sum of their integer parts.
struct IntComboValues {
    int own[COMBO_CODE_COUNT];
    int opp[COMBO_CODE_COUNT];
};

IntComboValues intComboValues() {
    IntComboValues t{};
    for (int code = 0; code < COMBO_CODE_COUNT; ++code) {
        t.own[code] = int(ownComboValue[code]);
        t.opp[code] = int(oppComboValue[code]);
    }
    return t;
}

const IntComboValues comboValues = intComboValues();

struct ScanSummary {
    int moverMax = 0;
    int opponentMax = 0;
    int forcedCount = 0;
    int threeCell = -1; // last cell where the opponent would make an open four
    int fiveCell = -1;  // first cell, other than the hash move, where the mover makes a five
    int entriesBeforeFive = 0;
};

// Visits the open cells in increasing window index (y outer, x inner).
template <typename Visit>
void forEachOpenCell(const NodeMoves& node, int n, Visit visit) {
    for (int y = 0; y < n; ++y)
        for (uint32_t row = node.open[y]; row != 0; row &= row - 1) {
            const int x = std::countr_zero(row);
            visit(x, y, windowIndex(x, y, n));
        }
}

// Written without branches on the score: whether a cell scores above zero
// follows no pattern a predictor could learn.
// Also writes the list as collect would when neither the root's allowed set
// nor an opponent's three adjusts the scores, which is the common case, but
// with an ordinary key for the hash move too; a five cell is noted, as the
// list there ends before it.
ScanSummary scoreCells(NodeMoves& node, int hashMove, int n) {
    const int own = sideIndex(node.mover), opp = 1 - own;
    const AnalysisState& analysis = worker().analysis;
    ScanSummary summary;
    std::fill(node.threeKeep, node.threeKeep + n, 0);
    forEachOpenCell(node, n, [&](int x, int y, int q) {
        const int score = comboValues.own[analysis.comboCodes[own][x][y]] +
                          comboValues.opp[analysis.comboCodes[opp][x][y]];
        node.score[q] = score;
        node.openness[q] = 0;
        const int oppLevel = analysis.threatLevels[opp][x][y];
        const int ownLevel = analysis.threatLevels[own][x][y];
        node.moverLevel[q] = 0;
        // Most cells are no threat for either side, and then none of the
        // verdicts changes.
        if ((oppLevel | ownLevel) != 0) {
            summary.opponentMax = std::max(summary.opponentMax, oppLevel);
            // Levels count only where the score is positive; 0 leaves the
            // maximum as it is.
            const bool counts = score > 0;
            const int level = counts ? ownLevel : 0;
            node.moverLevel[q] = level;
            if (level >= LEVEL_FOUR) node.threeKeep[y] |= 1u << x;
            summary.moverMax = std::max(summary.moverMax, level);
            const bool forced = counts && (oppLevel == LEVEL_FIVE || level >= LEVEL_OPEN_FOUR);
            summary.forcedCount += forced;
            if (counts && !forced && oppLevel == LEVEL_OPEN_FOUR) summary.threeCell = q;
        }

        if (score > THREE_IGNORED_MALUS) node.threeKeep[y] |= 1u << x;
        if (score >= FIVE_SCORE && q != hashMove && summary.fiveCell < 0) {
            summary.fiveCell = q;
            summary.entriesBeforeFive = node.count;
        }
        // The hash move's key is set once the list is complete.
        node.moves[node.count] = q;
        node.keys[node.count] = score - ORDINARY_KEY_OFFSET;
        node.count += score >= 1;
    });
    return summary;
}

// The hash move is at most once in the list.
void giveHashMoveItsKey(NodeMoves& node, int hashMove) {
    if (hashMove < 0) return;
    for (int j = 0; j < node.count; ++j)
        if (node.moves[j] == hashMove) {
            node.keys[j] = HASH_MOVE_KEY;
            return;
        }
}

bool isOpenCell(const NodeMoves& node, int x, int y) {
    return node.open[y] >> x & 1;
}

// Raises the cells that stop the opponent's three next to the three cell, on
// the first line through it that yields any.
void rewardThreeBlocks(NodeMoves& node, int threeCell, int n) {
    const auto [x, y] = windowPointOf(threeCell, n);
    const int opponent = -node.mover;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        PaddedLine line;
        const int pos = cutLine(view, x, y, line);
        int stone;
        if (line.cell[pos + 1 + 2] == opponent)
            stone = pos + 1;
        else if (line.cell[pos - 1 + 2] == opponent)
            stone = pos - 1;
        else
            continue;
        int points[3];
        const int count = threeDefencePoints(line, stone, points);
        if (count == 0) continue;
        for (int k = 0; k < count; ++k) {
            // The cells are empty and next to the three's stones, so open;
            // no other cell's score is ever read.
            WindowPoint point = pointOnLine(view, x, y, points[k], n);
            if (isOpenCell(node, point.x, point.y)) {
                node.score[windowIndex(point.x, point.y, n)] += THREE_BLOCK_BONUS;
                node.threeKeep[point.y] |= 1u << point.x;
            }
        }
        return;
    }
}

// Collects the candidates in window-index order; returns a five cell that
// ends the node at once, or -1. Every open cell is written to the next list
// slot, and only one that scores at least 1 keeps it.
int collect(NodeMoves& node, const ScanSummary& summary, int hashMove, bool isRoot, int n) {
    const int threeShift = summary.threeCell >= 0;
    // Away from the root, under a three only the kept cells can reach 1.
    const uint32_t* rows = isRoot ? node.open : node.threeKeep;
    for (int y = 0; y < n; ++y)
        for (uint32_t row = rows[y]; row != 0; row &= row - 1) {
            const int x = std::countr_zero(row);
            const int q = windowIndex(x, y, n);
            int score = node.score[q];
            if (isRoot && !worker().rootAllowed[x][y]) score -= ROOT_DISALLOWED_MALUS;
            if (threeShift)
                score += node.moverLevel[q] < LEVEL_FOUR ? -THREE_IGNORED_MALUS
                                                         : THREE_COUNTER_FOUR_BONUS;
            const bool hash = q == hashMove;
            if (score >= FIVE_SCORE && !hash) return q;
            node.moves[node.count] = q;
            node.keys[node.count] = hash ? HASH_MOVE_KEY : score - ORDINARY_KEY_OFFSET;
            node.count += score >= 1;
        }
    return -1;
}

// The rows of cells free of the opponent, with the margins of OPENNESS_REACH
// empty (not free) rows and columns around the window.
void setFreeRows(NodeMoves& node, const uint32_t (&opponentRows)[MAX_SIDE], int n) {
    constexpr int R = OPENNESS_REACH;
    const uint32_t window = (1u << n) - 1;
    for (uint32_t& row : node.freeRows) row = 0;
    for (int y = 0; y < n; ++y) node.freeRows[y + R] = (window & ~opponentRows[y]) << R;
    node.freeRowsBuilt = true;
}

void buildFreeRows(NodeMoves& node, int n) {
    ColourRows colours;
    colourRows(colours, n);
    setFreeRows(node, node.mover == BLACK ? colours.white : colours.black, n);
}

// The runs in the six directions off the row, counted together: one byte
// lane per direction, where bit OPENNESS_REACH of the lane tells whether the
// cell s steps away is free. rows[k] is the row k below the cell's, shifted
// so that the cell's own column is bit OPENNESS_REACH. A lane's run goes on
// while every step so far is free, so ANDing the steps and adding up what is
// left counts each run's length.
template <int S>
uint64_t freeStep(const uint32_t* rows, int x) {
    constexpr int R = OPENNESS_REACH;
    const uint64_t up = rows[-S] >> x, down = rows[S] >> x;
    // Cells x - S, x, x + S of a row are its bits R - S, R, R + S.
    return (up << S & uint64_t(1) << R) | (up << 8 & uint64_t(1) << (R + 8)) |
           (up << (16 - S) & uint64_t(1) << (R + 16)) |
           (down << (24 + S) & uint64_t(1) << (R + 24)) | (down << 32 & uint64_t(1) << (R + 32)) |
           (down << (40 - S) & uint64_t(1) << (R + 40));
}

int offRowRuns(const uint32_t* rows, int x) {
    static_assert(OPENNESS_REACH == 4);
    uint64_t run = freeStep<1>(rows, x), total = run;
    run &= freeStep<2>(rows, x), total += run;
    run &= freeStep<3>(rows, x), total += run;
    run &= freeStep<4>(rows, x), total += run;
    // Each lane holds at most 4, so one multiplication adds the six lanes
    // into the top one without carries between them.
    constexpr uint64_t LANES = 0x010101010101;
    return int(((total >> OPENNESS_REACH) * LANES) >> 40 & 0xFF);
}

// The greatest key among the entries from position i on (i < count), four
// keys per vector step.
int greatestKeyFrom(const NodeMoves& node, int i) {
    constexpr int LANES = 4;
    int j = i;
    int greatest = node.keys[i];
    if (j + LANES <= node.count) {
        Int4 top = loadInt4(node.keys + j);
        for (j += LANES; j + LANES <= node.count; j += LANES)
            top = maxInt4(loadInt4(node.keys + j), top);
        greatest = std::max({top[0], top[1], top[2], top[3]});
    }
    for (; j < node.count; ++j) greatest = std::max(greatest, node.keys[j]);
    return greatest;
}

// Calls visit(j) for every position j from i on whose key is key, in list order.
template <typename Visit>
void forEachKeyEqual(const NodeMoves& node, int i, int key, Visit visit) {
    constexpr int LANES = 4;
    const Int4 wanted = splatInt4(key);
    int j = i;
    for (; j + LANES <= node.count; j += LANES)
        for (uint32_t hits = laneMask(loadInt4(node.keys + j) == wanted); hits != 0;
             hits &= hits - 1)
            visit(j + std::countr_zero(hits));
    for (; j < node.count; ++j)
        if (node.keys[j] == key) visit(j);
}

int opennessOf(NodeMoves& node, int q) {
    if (node.openness[q] == 0) node.openness[q] = candidateOpenness(node, q);
    return node.openness[q];
}

} // namespace

CandidateVerdicts generateCandidates(NodeMoves& node, int hashMove, bool isRoot) {
    const int n = worker().windowSide;
    node.mover = worker().windowStones % 2 == 0 ? BLACK : WHITE;
    node.count = 0;
    node.groupNext = -1;

    ColourRows colours;
    colourRows(colours, n);
    markNeighbourhoods(node, colours, n);
    // Built here from the rows at hand, for the ties of the selection.
    setFreeRows(node, node.mover == BLACK ? colours.white : colours.black, n);
    const ScanSummary summary = scoreCells(node, hashMove, n);

    CandidateVerdicts verdicts;
    verdicts.winFlag = summary.moverMax == LEVEL_FIVE || (summary.moverMax == LEVEL_OPEN_FOUR &&
                                                          summary.opponentMax <= LEVEL_OPEN_FOUR);
    verdicts.forcedCount = summary.forcedCount;
    verdicts.opponentMax = summary.opponentMax;
    verdicts.moverMax = summary.moverMax;
    if (summary.forcedCount == 0 && summary.threeCell >= 0)
        rewardThreeBlocks(node, summary.threeCell, n);
    if (isRoot || summary.threeCell >= 0) {
        node.count = 0;
        verdicts.immediateFive = collect(node, summary, hashMove, isRoot, n);
    } else {
        // The scores stand as scored; the five test does not depend on them
        // anyway, since no adjustment moves a score across FIVE_SCORE.
        verdicts.immediateFive = summary.fiveCell;
        if (summary.fiveCell >= 0) node.count = summary.entriesBeforeFive;
        giveHashMoveItsKey(node, hashMove);
    }
    return verdicts;
}

int greatestKeyEntry(const NodeMoves& node) {
    if (node.count == 0) return -1;
    const int greatest = greatestKeyFrom(node, 0);
    int first = -1;
    forEachKeyEqual(node, 0, greatest, [&](int j) {
        if (first < 0) first = j;
    });
    return first;
}

void keepGreatestOnly(NodeMoves& node) {
    const int best = greatestKeyEntry(node);
    if (best < 0) return;
    node.moves[0] = node.moves[best];
    node.keys[0] = node.keys[best];
    node.count = 1;
    node.groupNext = -1;
}

int candidateOpenness(NodeMoves& node, int q) {
    const int n = worker().windowSide;
    if (!node.freeRowsBuilt) buildFreeRows(node, n);
    const auto [x, y] = windowPointOf(q, n);
    constexpr int R = OPENNESS_REACH;
    // Along the row the four cells on each side are one shift away; the
    // margins keep every read inside the rows.
    const uint32_t* rows = node.freeRows + y + R;
    const uint32_t row = rows[0];
    return 1 + std::countr_one(row >> (x + R + 1) & 0xF) +
           std::countl_one(uint32_t(row >> x & 0xF) << 28) + offRowRuns(rows, x);
}

namespace {

// The tie rule over the entries of the greatest key, visited in list order:
// the first one, replaced by a later one only when strictly more open.
struct TieChoice {
    NodeMoves& node;
    int chosen = -1;
    int chosenOpenness = 0;

    void visit(int j) {
        if (chosen < 0) {
            chosen = j;
            return;
        }
        if (chosenOpenness == 0) chosenOpenness = opennessOf(node, node.moves[chosen]);
        const int open = opennessOf(node, node.moves[j]);
        if (open > chosenOpenness) {
            chosen = j;
            chosenOpenness = open;
        }
    }
};

bool inGroup(const NodeMoves& node, int j) {
    return node.groupPositions[j / 64] >> (j % 64) & 1;
}
void flipInGroup(NodeMoves& node, int j) {
    node.groupPositions[j / 64] ^= uint64_t(1) << (j % 64);
}

// Scans the entries from position i on for the greatest key, and records
// the positions of every entry that holds it.
void findGroup(NodeMoves& node, int i, TieChoice& choice) {
    const int greatest = greatestKeyFrom(node, i);
    std::fill(std::begin(node.groupPositions), std::end(node.groupPositions), 0);
    node.groupLeft = 0;
    forEachKeyEqual(node, i, greatest, [&](int j) {
        flipInGroup(node, j);
        ++node.groupLeft;
        choice.visit(j);
    });
}

// The recorded group in list order.
void visitGroup(NodeMoves& node, int i, TieChoice& choice) {
    if (node.groupLeft == 1) {
        for (int w = i / 64;; ++w)
            if (node.groupPositions[w] != 0) {
                choice.chosen = 64 * w + std::countr_zero(node.groupPositions[w]);
                return;
            }
    }
    for (int w = i / 64; w < GROUP_WORDS; ++w)
        for (uint64_t bits = node.groupPositions[w]; bits != 0; bits &= bits - 1)
            choice.visit(64 * w + std::countr_zero(bits));
}

} // namespace

int selectCandidate(NodeMoves& node, int i) {
    // The choice is the first entry of greatest key and, among those, of
    // greatest openness. The entries of that key are consecutive picks, so
    // their positions are found by one scan and kept for the next picks:
    // the remaining greatest key stays the same while any of them is left.
    TieChoice choice{node};
    if (node.groupNext == i && node.groupLeft > 0)
        visitGroup(node, i, choice);
    else
        findGroup(node, i, choice);
    const int chosen = choice.chosen;
    // The chosen entry leaves the group; the exchange moves the entry at i,
    // if it is in the group, to the chosen one's place.
    flipInGroup(node, chosen);
    --node.groupLeft;
    if (chosen != i && inGroup(node, i)) {
        flipInGroup(node, i);
        flipInGroup(node, chosen);
    }
    node.groupNext = i + 1;
    std::swap(node.moves[i], node.moves[chosen]);
    std::swap(node.keys[i], node.keys[chosen]);
    return node.moves[i];
}

namespace {

// A line cell by position; everything outside the N cells is OFF_BOARD,
// including positions beyond the two padding cells.
int lineCell(const PaddedLine& line, int pos, int n) {
    return pos < 0 || pos >= n ? OFF_BOARD : line.cell[pos + 2];
}

int setPoints(int points[3], int a, int b) {
    points[0] = a;
    points[1] = b;
    return 2;
}

int setPoints(int points[3], int a, int b, int c) {
    points[0] = a;
    points[1] = b;
    points[2] = c;
    return 3;
}

constexpr int SHAPE_HEAD = 14;      // v v v _
constexpr int SHAPE_GAP_RIGHT = 13; // v v _ v
constexpr int SHAPE_GAP_LEFT = 11;  // v _ v v

// The defence of one window of four at t (three stones of v and one empty
// cell); returns the number of points written, 0 when the window gives none.
int windowDefence(const PaddedLine& line, int t, int v, bool exact, int points[3]) {
    const int n = worker().windowSide;
    int w[4], stones = 0, empties = 0, gap = -1;
    for (int k = 0; k < 4; ++k) {
        w[k] = lineCell(line, t + k, n);
        if (w[k] == v)
            ++stones;
        else if (w[k] == EMPTY)
            ++empties, gap = t + k;
    }
    if (stones != 3 || empties != 1) return 0;
    const int shape = v * (8 * w[0] + 4 * w[1] + 2 * w[2] + w[3]);
    const int l1 = lineCell(line, t - 1, n), l2 = lineCell(line, t - 2, n),
              l3 = lineCell(line, t - 3, n);
    const int r1 = lineCell(line, t + 4, n), r2 = lineCell(line, t + 5, n);

    if (shape == SHAPE_GAP_RIGHT || shape == SHAPE_GAP_LEFT) {
        if (l1 != EMPTY || r1 != EMPTY) return 0;
        // Under exact five a stone beyond either end would make the four an overline.
        if (exact && (l2 == v || r2 == v)) return 0;
        return setPoints(points, t + 4, t - 1, gap);
    }
    if (shape != SHAPE_HEAD) return 0;
    if (l1 != EMPTY || l2 == v || r1 == v) return 0;
    if (!exact) {
        if (l2 == EMPTY && r1 == EMPTY) return setPoints(points, t + 3, t - 1);
        if (l2 == EMPTY) return setPoints(points, t + 3, t - 2, t - 1);
        if (r1 == EMPTY) return setPoints(points, t + 4, t - 1, t + 3);
        return 0;
    }
    const bool rightOpen = r1 == EMPTY && r2 != v;
    if (l2 == EMPTY && l3 != v)
        return rightOpen ? setPoints(points, t + 3, t - 1) : setPoints(points, t + 3, t - 2, t - 1);
    return rightOpen ? setPoints(points, t + 4, t - 1, t + 3) : 0;
}

} // namespace

int threeDefencePoints(const PaddedLine& line, int p, int points[3]) {
    const int n = worker().windowSide;
    const int v = lineCell(line, p, n);
    if (v != BLACK && v != WHITE) return 0;
    const bool exact = onlyExactFiveWins(v);
    for (int t = std::max(0, p - 3); t <= std::min(n - 4, p); ++t) {
        const int count = windowDefence(line, t, v, exact, points);
        if (count > 0) return count;
    }
    return 0;
}

namespace {

int edgeDistance(int x, int y, int n) {
    return std::min({x, y, n - 1 - x, n - 1 - y});
}

bool crowdedNearEdge(int n) {
    int atTwo = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (worker().windowBoard[x][y] == EMPTY) continue;
            const int d = edgeDistance(x, y, n);
            if (d <= 1) return true;
            if (d == 2 && ++atTwo >= 2) return true;
        }
    return false;
}

// Cells of the 3x3 block around (x, y), itself included, that are off the
// window or occupied.
int blockedAround(int x, int y, int n) {
    int k = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int cx = x + dx, cy = y + dy;
            if (!insideWindow(cx, cy, n) || worker().windowBoard[cx][cy] != EMPTY) ++k;
        }
    return k;
}

constexpr int quietEdgePenalty[4] = {0, 0, 2, 1};               // by edge distance, 0 from 4 on
constexpr int crowdedEdgePenalty[4] = {4, 3, 2, 1};             // by edge distance, 0 from 4 on
constexpr int blockedStep[10] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7}; // by blocked cells k
constexpr double BLOCKED_WEIGHT = 0.7;

} // namespace

int rootEdgePenalty(int x, int y) {
    const int n = worker().windowSide;
    const int d = edgeDistance(x, y, n);
    if (!crowdedNearEdge(n)) return d < 4 ? quietEdgePenalty[d] : 0;
    const double sum =
        (d < 4 ? crowdedEdgePenalty[d] : 0) + BLOCKED_WEIGHT * blockedStep[blockedAround(x, y, n)];
    return int(sum < 0 ? sum - 0.5 : sum + 0.5);
}

} // namespace kestrelon
