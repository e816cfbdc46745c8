// Candidate generation and selection against plain transcriptions of their
// rules, on random boards with random analysis codes: the fast paths work on
// bit rows, merged passes and vector scans, the references cell by cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/engine_state.h"
#include "eval/combo_values.h"
#include "search/candidates.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

using test::Rule;

// The reference result. moves, keys and levels run in parallel, one entry per listed candidate in
// window order; immediateFive stays -1 when no five cell ended the scan.
struct PlainCandidates {
    std::vector<int> moves, keys;
    std::vector<int> levels; // the mover's recorded level at each listed move
    int immediateFive = -1;
    bool winFlag = false;
    int forcedCount = 0;
};

bool inside(int x, int y, int n) {
    return x >= 0 && y >= 0 && x < n && y < n;
}

std::vector<bool> plainMarks(int n) {
    // Cells are numbered y * n + x with the current side n, so the same number means another cell
    // on a window of another size.
    std::vector<bool> marked(MAX_CELLS, false);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (worker().windowBoard[x][y] == EMPTY) continue;
            for (int dx = -3; dx <= 3; ++dx)
                for (int dy = -3; dy <= 3; ++dy) {
                    const bool nearBlock = std::max(std::abs(dx), std::abs(dy)) <= 2;
                    // Three away counts only along the eight lines: (3, 0) and (3, -3) are marked,
                    // (3, 1) is not. Occupied cells get marked too, and plainGenerate drops them.
                    const bool farLine = (std::abs(dx) == 3 || dx == 0) &&
                                         (std::abs(dy) == 3 || dy == 0) && (dx != 0 || dy != 0);
                    if ((nearBlock || farLine) && inside(x + dx, y + dy, n))
                        marked[(y + dy) * n + x + dx] = true;
                }
        }
    return marked;
}

int blocksRewarded = 0; // calls of plainThreeBlocks that found points

// The blocks of the opponent's three next to the three cell, line by line.
void plainThreeBlocks(int cell, int mover, int n, std::vector<int>& score,
                      const std::vector<bool>& candidate) {
    const int x = cell % n, y = cell / n;
    for (int view = 0; view < VIEW_COUNT; ++view) {
        PaddedLine line;
        std::fill(std::begin(line.cell), std::end(line.cell), OFF_BOARD);
        // Positions are shifted by two, which leaves off-board padding in front of the line. On a
        // diagonal shorter than n, the positions outside the window keep OFF_BOARD as well.
        for (int p = 0; p < n; ++p) {
            const WindowPoint point = pointOnLine(view, x, y, p, n);
            if (inside(point.x, point.y, n))
                line.cell[p + 2] = worker().windowBoard[point.x][point.y];
        }
        const int pos = linePlace(view, x, y, n).pos;
        int stone;
        // With the shift of two, cell[pos + 3] is the neighbour at pos + 1 and cell[pos + 1] the
        // one at pos - 1. The higher side is tried first, and a line with no opponent stone next
        // to the cell is skipped.
        if (line.cell[pos + 3] == -mover)
            stone = pos + 1;
        else if (line.cell[pos + 1] == -mover)
            stone = pos - 1;
        else
            continue;
        int points[3];
        const int count = threeDefencePoints(line, stone, points);
        if (count == 0) continue;
        for (int k = 0; k < count; ++k) {
            const WindowPoint point = pointOnLine(view, x, y, points[k], n);
            const int q = point.y * n + point.x;
            // A defence point that is not a marked empty cell earns nothing, since it could not be
            // listed anyway.
            if (candidate[q]) score[q] += 10000;
        }
        ++blocksRewarded;
        // The first line that yields points ends the search, so at most one line is rewarded per
        // call, even if another three passes through the cell.
        return;
    }
}

PlainCandidates plainGenerate(int hashMove, bool isRoot) {
    const int n = worker().windowSide;
    const int mover = worker().windowStones % 2 == 0 ? BLACK : WHITE;
    const int own = sideIndex(mover), opp = 1 - own;
    const AnalysisState& an = worker().analysis;
    const std::vector<bool> marked = plainMarks(n);
    std::vector<bool> candidate(MAX_CELLS, false);
    std::vector<int> score(MAX_CELLS, 0), level(MAX_CELLS, 0);
    PlainCandidates out;
    int moverMax = 0, opponentMax = 0, threeCell = -1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int q = y * n + x;
            if (!marked[q] || worker().windowBoard[x][y] != EMPTY) continue;
            candidate[q] = true;
            score[q] = int(ownComboValue[an.comboCodes[own][x][y]] +
                           oppComboValue[an.comboCodes[opp][x][y]]);
            const int oppLevel = an.threatLevels[opp][x][y];
            // The opponent's level counts on every marked empty cell, even one the mover may not
            // use; the mover's own maximum is taken only after the score check below. Swapping the
            // two would change winFlag.
            opponentMax = std::max(opponentMax, oppLevel);
            // A cell without a positive score stays a candidate with level 0. A block reward can
            // still lift it: 0 + 10000 - 5000 = 5000 gets it listed.
            if (score[q] <= 0) continue;
            level[q] = an.threatLevels[own][x][y];
            moverMax = std::max(moverMax, level[q]);
            if (oppLevel == LEVEL_FIVE || level[q] >= LEVEL_OPEN_FOUR)
                ++out.forcedCount;
            else if (oppLevel == LEVEL_OPEN_FOUR)
                threeCell = q;
        }
    // An open four wins against an opponent's open four because the mover plays first, but not
    // against a five, which would be completed before it.
    out.winFlag =
        moverMax == LEVEL_FIVE || (moverMax == LEVEL_OPEN_FOUR && opponentMax <= LEVEL_OPEN_FOUR);
    // Block rewards apply only when nothing is forced; the shift by threeCell in the loop below
    // applies either way.
    if (out.forcedCount == 0 && threeCell >= 0)
        plainThreeBlocks(threeCell, mover, n, score, candidate);
    for (int q = 0; q < n * n; ++q) {
        if (!candidate[q]) continue;
        int s = score[q];
        if (isRoot && !worker().rootAllowed[q % n][q / n]) s -= 5000;
        // With an opponent's three on the board, a quiet cell scoring 1 falls to -4999 and is
        // dropped, a block scoring 1501 ends at 1501 + 10000 - 5000 = 6501, and a mover's four
        // gains 3000.
        if (threeCell >= 0) s += level[q] < LEVEL_FOUR ? -5000 : 3000;
        if (s < 1) continue;
        // Only the mover's own five reaches this bound: it is worth 1000000, the opponent's 50000.
        // The scan ends here, so the list holds just the cells before it. A five on the hash move
        // is listed like any other candidate and the scan goes on.
        if (q != hashMove && s >= 500000) {
            out.immediateFive = q;
            break;
        }
        out.moves.push_back(q);
        out.keys.push_back(q == hashMove ? HASH_MOVE_KEY : s - ORDINARY_KEY_OFFSET);
        out.levels.push_back(level[q]);
    }
    return out;
}

// Mostly quiet codes, now and then a four, an open four or a five.
int randomCode(std::mt19937& rng) {
    const int r = int(rng() % 100);
    // Seventy percent of the codes lie below 30, another 25 percent below 64, and the last 5
    // percent range over all of them. Code 0 costs the mover 100000, which even an opponent's five
    // worth 50000 cannot make up for.
    if (r < 70) return int(rng() % 30);
    if (r < 95) return int(rng() % 64);
    return int(rng() % COMBO_CODE_COUNT);
}

int randomLevel(std::mt19937& rng) {
    constexpr int levels[] = {LEVEL_NONE, LEVEL_NONE,  LEVEL_NONE, LEVEL_NONE,      LEVEL_NONE,
                              LEVEL_NONE, LEVEL_THREE, LEVEL_FOUR, LEVEL_OPEN_FOUR, LEVEL_FIVE};
    // Only r from 6 to 9 picks a real level, so each of the four turns up once in 40 draws. Levels
    // are drawn apart from the codes and need not fit them.
    const int r = int(rng() % 40);
    return r < 10 ? levels[r] : LEVEL_NONE;
}

void randomPosition(std::mt19937& rng, int n) {
    test::setEmptyWindow(n);
    const int density = 1 + int(rng() % 40);
    int stones = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (int(rng() % 100) < density) {
                worker().windowBoard[x][y] = rng() % 2 ? BLACK : WHITE;
                ++stones;
            }
    // The side to move follows from the parity of this count, so the extra 0 or 1 lets either side
    // move whatever the number of stones placed.
    worker().windowStones = stones + int(rng() % 2); // either side to move
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < MAX_SIDE; ++x)
            for (int y = 0; y < MAX_SIDE; ++y) {
                worker().analysis.comboCodes[s][x][y] = randomCode(rng);
                worker().analysis.threatLevels[s][x][y] = randomLevel(rng);
            }
    for (int x = 0; x < MAX_SIDE; ++x)
        for (int y = 0; y < MAX_SIDE; ++y) worker().rootAllowed[x][y] = rng() % 4 != 0;
}

// A quiet analysis (no level anywhere, no five code) and three stones of the
// side not to move in a row of four on a random line, the open end marked as
// the opponent's open-four cell: the three defence's path.
void plantThree(std::mt19937& rng, int n) {
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < MAX_SIDE; ++x)
            for (int y = 0; y < MAX_SIDE; ++y) {
                // Codes below 40 hold no five, so the scan cannot end early and skip the blocks.
                worker().analysis.comboCodes[s][x][y] = int(rng() % 40);
                worker().analysis.threatLevels[s][x][y] = LEVEL_NONE;
            }
    const int opponent = worker().windowStones % 2 == 0 ? WHITE : BLACK;
    constexpr int dirs[4][2] = {{0, 1}, {1, 0}, {-1, 1}, {1, 1}};
    const int dx = dirs[rng() % 4][0], dy = dirs[rng() % 4][1];
    // The start keeps two cells from every edge; a side of 5 leaves only the value 2.
    const int x0 = 2 + int(rng() % (n - 4)), y0 = 2 + int(rng() % (n - 4));
    const int gap = int(rng() % 4); // 3: no gap
    for (int k = -2; k <= 5; ++k) {
        const int x = x0 + k * dx, y = y0 + k * dy;
        if (!inside(x, y, n)) continue;
        // With gap 1 the stones stand at 0, 2 and 3, with gap 3 at 0, 1 and 2. Gap 0 puts them at
        // 1 to 3, so the marked cell at -1 has no planted stone beside it.
        const bool stone = k >= 0 && k < 4 && k != gap && (gap != 3 || k < 3);
        // The cells around the three are cleared as well, which removes random stones that would
        // spoil it. windowStones is left alone, so the side to move stays the one read above.
        worker().windowBoard[x][y] = stone ? opponent : EMPTY;
    }
    const int ex = x0 - dx, ey = y0 - dy;
    if (inside(ex, ey, n))
        worker().analysis.threatLevels[sideIndex(opponent)][ex][ey] = LEVEL_OPEN_FOUR;
}

TEST(CandidatesCrossCheck, GenerationMatchesThePlainRules) {
    std::mt19937 rng(20261220);
    const Rule rules[] = {Rule::Free, Rule::Exact, Rule::Renju};
    int fives = 0;
    blocksRewarded = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = std::vector<int>{5, 7, 9, 12, 15, 15, 19, 20}[rng() % 8];
        test::setRule(rules[rng() % 3]);
        randomPosition(rng, n);
        // Planting has to follow the random fill, because it overwrites both the analysis and part
        // of the board.
        if (trial % 3 == 0) plantThree(rng, n);
        const bool isRoot = rng() % 5 == 0;
        // The hash move may be any cell, even an occupied one; when it is not a candidate it
        // simply never matches.
        const int hashMove = rng() % 3 == 0 ? -1 : int(rng() % (n * n));
        const PlainCandidates want = plainGenerate(hashMove, isRoot);
        NodeMoves node;
        const CandidateVerdicts got = generateCandidates(node, hashMove, isRoot);
        ASSERT_EQ(got.immediateFive, want.immediateFive) << "trial " << trial;
        ASSERT_EQ(got.winFlag, want.winFlag) << "trial " << trial;
        ASSERT_EQ(got.forcedCount, want.forcedCount) << "trial " << trial;
        ASSERT_EQ(node.count, int(want.moves.size())) << "trial " << trial;
        for (int i = 0; i < node.count; ++i) {
            ASSERT_EQ(node.moves[i], want.moves[i]) << "trial " << trial << " entry " << i;
            ASSERT_EQ(node.keys[i], want.keys[i]) << "trial " << trial << " entry " << i;
            // moverLevel is indexed by cell, not by place in the list, hence the lookup through
            // the move.
            ASSERT_EQ(node.moverLevel[want.moves[i]], want.levels[i]) << "trial " << trial;
        }
        fives += want.immediateFive >= 0;
    }
    // The random codes reach the rare paths often enough to be tested.
    EXPECT_GT(blocksRewarded, 100) << blocksRewarded;
    EXPECT_GT(fives, 100) << fives;
}

// Selection as the rule reads: the first greatest key in list order, replaced
// by a later equal key only when strictly more open; one exchange per step.
int plainSelect(std::vector<Candidate>& list, int i, const std::vector<int>& openness) {
    int chosen = i;
    for (int j = i + 1; j < int(list.size()); ++j)
        if (list[j].key > list[chosen].key ||
            (list[j].key == list[chosen].key &&
             openness[list[j].move] > openness[list[chosen].move]))
            chosen = j;
    // The displaced entry goes to the chosen one's old place instead of the rest moving up, which
    // changes who comes first in later ties.
    std::swap(list[i], list[chosen]);
    return list[i].move;
}

TEST(CandidatesCrossCheck, SelectionMatchesThePlainScan) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 2000; ++trial) {
        test::setEmptyWindow(20);
        const int count = int(rng() % 120);
        // A range of 1 gives all ordinary keys the same value, so openness and list order alone
        // decide between them.
        const int keyRange = 1 + int(rng() % 12); // small ranges give many ties
        std::vector<int> cells(MAX_CELLS);
        for (int q = 0; q < MAX_CELLS; ++q) cells[q] = q;
        // Taking the first entries of a shuffled list gives distinct cells, so each move has one
        // key and one openness.
        std::shuffle(cells.begin(), cells.end(), rng);
        NodeMoves node;
        // The node is filled by hand because generateCandidates, which normally prepares it, is
        // not called.
        node.mover = BLACK;
        node.count = 0;
        node.freeRowsBuilt = false;
        std::vector<int> openness(MAX_CELLS, 0);
        std::vector<Candidate> plain;
        for (int k = 0; k < count; ++k) {
            const int q = cells[k];
            const int key =
                rng() % 10 == 0 ? HASH_MOVE_KEY : int(rng() % keyRange) * 97 - ORDINARY_KEY_OFFSET;
            node.moves[node.count] = q;
            node.keys[node.count++] = key;
            plain.push_back({q, key});
            // Starts at 1 because a zero in the cache stands for an openness not yet computed,
            // which would then be read from the board.
            openness[q] = 1 + int(rng() % 4);
        }
        std::copy(openness.begin(), openness.end(), node.openness);
        for (int i = 0; i < count; ++i) {
            const int want = plainSelect(plain, i, openness);
            ASSERT_EQ(selectCandidate(node, i), want) << "trial " << trial << " step " << i;
            // The rest of the list is compared after every step too, so a wrong exchange shows up
            // at once and not only when it upsets a later choice.
            for (int j = i; j < count; ++j)
                ASSERT_EQ(node.moves[j], plain[j].move) << "trial " << trial << " step " << i;
        }
    }
}

} // namespace
} // namespace kestrelon
