#include "search/candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/combo_values.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

using test::Rule;

// ---------------------------------------------------------------------------
// threeDefencePoints on lines drawn as text: X black, O white, . empty, #
// off the window.

PaddedLine lineFrom(const std::string& text) {
    PaddedLine line;
    std::fill(std::begin(line.cell), std::end(line.cell), OFF_BOARD);
    for (size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        line.cell[k + 2] = c == 'X' ? BLACK : c == 'O' ? WHITE : c == '#' ? OFF_BOARD : EMPTY;
    }
    worker().windowSide = int(text.size());
    return line;
}

struct DefenceCase {
    const char* line;
    int stone;
    Rule rule;
    std::vector<int> points; // in the order returned
};

const char* ruleName(Rule rule) {
    return rule == Rule::Free ? "Free" : rule == Rule::Exact ? "Exact" : "Renju";
}
// "..XXX.." from stone 2 under exact five is named __XXX___at2_Exact: test
// names hold only letters, digits and '_'.
std::string caseName(const DefenceCase& c) {
    std::string name;
    for (const char* cell = c.line; *cell; ++cell)
        name += *cell == '.' ? '_' : *cell == '#' ? 'E' : *cell;
    return name + "_at" + std::to_string(c.stone) + "_" + ruleName(c.rule);
}
void PrintTo(const DefenceCase& c, std::ostream* os) {
    *os << c.line << " at " << c.stone << ", " << ruleName(c.rule);
}

class ThreeDefence : public ::testing::TestWithParam<DefenceCase> {};

TEST_P(ThreeDefence, ReturnsTheBlockingPositions) {
    const DefenceCase& c = GetParam();
    test::setRule(c.rule);
    PaddedLine line = lineFrom(c.line);
    int points[3] = {-9, -9, -9};
    const int count = threeDefencePoints(line, c.stone, points);
    EXPECT_EQ(std::vector<int>(points, points + count), c.points) << c.line << " at " << c.stone;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ThreeDefence,
    ::testing::Values(
        // Open three: both ends, from whichever of its stones the call starts.
        DefenceCase{"..XXX..", 2, Rule::Free, {5, 1}},
        DefenceCase{"..XXX..", 3, Rule::Free, {5, 1}},
        DefenceCase{"..XXX..", 4, Rule::Free, {5, 1}},
        // Blocked two beyond the left end: the far right cell too.
        DefenceCase{"O.XXX..", 2, Rule::Free, {6, 1, 5}},
        // Right side blocked: both left cells.
        DefenceCase{"..XXX.O", 3, Rule::Free, {5, 0, 1}}, DefenceCase{"O.XXX.O", 3, Rule::Free, {}},
        // Split threes: both ends and the gap.
        DefenceCase{".XX.X.", 1, Rule::Free, {5, 0, 3}},
        DefenceCase{".X.XX.", 4, Rule::Free, {5, 0, 2}},
        // Split three with a blocked end gives nothing.
        DefenceCase{"OX.XX.", 1, Rule::Free, {}}, DefenceCase{"X.XX..", 0, Rule::Free, {}},
        DefenceCase{"#X.XX.", 1, Rule::Free, {}},
        // An empty cell or a three of the other colour.
        DefenceCase{"..XXX..", 1, Rule::Free, {}}, DefenceCase{"..OOO..", 3, Rule::Free, {5, 1}},
        // Exact five: an own stone behind the left end turns the shape.
        DefenceCase{"X..XXX..", 3, Rule::Free, {6, 2}},
        DefenceCase{"X..XXX..", 3, Rule::Exact, {7, 2, 6}},
        DefenceCase{"..XXX..", 2, Rule::Exact, {5, 1}},
        // Exact five: a split three that could only grow into an overline.
        DefenceCase{"..XX.X.X", 2, Rule::Free, {6, 1, 4}},
        DefenceCase{"..XX.X.X", 2, Rule::Exact, {}}, DefenceCase{"X.XX.X..", 2, Rule::Exact, {}},
        // Exact five, right side spoilt by an own stone two beyond the end.
        DefenceCase{"..XXX..X", 2, Rule::Exact, {5, 0, 1}},
        DefenceCase{"O.XXX..X", 2, Rule::Exact, {}},
        DefenceCase{"O.XXX..X", 2, Rule::Free, {6, 1, 5}},
        // A stone right after the three makes it a four: no defence here.
        DefenceCase{"..XXX.X", 2, Rule::Exact, {}},
        // Off-board cells to the left, including t - 3 beyond the padding.
        DefenceCase{".XXX..", 1, Rule::Exact, {5, 0, 4}}, DefenceCase{"XXX...", 0, Rule::Exact, {}},
        // Renju: exact for black only.
        DefenceCase{"..XX.X.X", 2, Rule::Renju, {}},
        DefenceCase{"..OO.O.O", 2, Rule::Renju, {6, 1, 4}}),
    [](const auto& info) { return caseName(info.param); });

// ---------------------------------------------------------------------------
// Candidate generation over a hand-made analysis, so that each test controls
// exactly what the scan sees.

// Every cell gets code 1 (value 0) for both sides and level 0.
void plainAnalysis() {
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < MAX_SIDE; ++x)
            for (int y = 0; y < MAX_SIDE; ++y) {
                worker().analysis.comboCodes[s][x][y] = 1;
                worker().analysis.threatLevels[s][x][y] = LEVEL_NONE;
            }
}

void setPoint(int side, int x, int y, int code, int level) {
    worker().analysis.comboCodes[side][x][y] = code;
    worker().analysis.threatLevels[side][x][y] = level;
}

std::vector<int> listMoves(const NodeMoves& node) {
    std::vector<int> moves;
    for (int i = 0; i < node.count; ++i) moves.push_back(node.moves[i]);
    return moves;
}

constexpr int BLACK_SIDE = 0, WHITE_SIDE = 1;

// A 9 x 9 window with two stones of each side around the centre; black to move.
void quietWindow() {
    test::setRule(Rule::Free);
    test::setWindow({
        ".........",
        ".........",
        ".........",
        "...X.....",
        "....O....",
        ".....X...",
        "...O.....",
        ".........",
        ".........",
    });
    plainAnalysis();
}

TEST(Candidates, EmptyWindowHasNone) {
    test::setRule(Rule::Free);
    test::setEmptyWindow(15);
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < 15; ++x)
            for (int y = 0; y < 15; ++y) setPoint(s, x, y, 91, LEVEL_FIVE);
    NodeMoves node;
    CandidateVerdicts verdicts = generateCandidates(node, -1, false);
    EXPECT_EQ(node.count, 0);
    EXPECT_EQ(verdicts.immediateFive, -1);
    EXPECT_FALSE(verdicts.winFlag);
    EXPECT_EQ(verdicts.forcedCount, 0);
}

TEST(Candidates, OnlyMarkedEmptyCellsWithAPositiveScoreInWindowOrder) {
    test::setRule(Rule::Free);
    test::setWindow({
        "..........",
        "..........",
        "..........",
        "..........",
        "....X.....",
        "..........",
        "..........",
        "..........",
        "..........",
        "..........",
    });
    plainAnalysis();
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) setPoint(WHITE_SIDE, x, y, 4, LEVEL_NONE); // white to move
    worker().windowStones = 1;
    NodeMoves node;
    generateCandidates(node, -1, false);
    // Distance 1 and 2 around (4, 4) and the eight cells three away on its lines.
    std::vector<int> expected;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            int dx = std::abs(x - 4), dy = std::abs(y - 4);
            bool near = std::max(dx, dy) <= 2 ||
                        (std::max(dx, dy) == 3 && (dx == 0 || dy == 0 || dx == dy));
            if (near && !(dx == 0 && dy == 0)) expected.push_back(y * 10 + x);
        }
    EXPECT_EQ(listMoves(node), expected);
    EXPECT_EQ(node.keys[0], 1 - ORDINARY_KEY_OFFSET);
}

TEST(Candidates, ForbiddenCellIsNeverACandidate) {
    quietWindow();
    // Code 0 for the mover, the opponent's five there, and an opponent three elsewhere.
    setPoint(BLACK_SIDE, 4, 3, 0, LEVEL_NONE);
    setPoint(WHITE_SIDE, 4, 3, 91, LEVEL_FIVE);
    setPoint(WHITE_SIDE, 2, 2, 70, LEVEL_OPEN_FOUR);
    setPoint(BLACK_SIDE, 2, 2, 4, LEVEL_NONE);
    NodeMoves node;
    generateCandidates(node, -1, false);
    for (int i = 0; i < node.count; ++i) EXPECT_NE(node.moves[i], 3 * 9 + 4);
}

TEST(Candidates, FirstFiveCellEndsTheScanUnlessItIsTheHashMove) {
    quietWindow();
    setPoint(BLACK_SIDE, 2, 2, 80, LEVEL_FIVE);
    setPoint(BLACK_SIDE, 6, 6, 80, LEVEL_FIVE);
    setPoint(BLACK_SIDE, 4, 3, 45, LEVEL_THREE);
    NodeMoves node;
    CandidateVerdicts verdicts = generateCandidates(node, -1, false);
    EXPECT_EQ(verdicts.immediateFive, 2 * 9 + 2);

    verdicts = generateCandidates(node, 2 * 9 + 2, false);
    EXPECT_EQ(verdicts.immediateFive, 6 * 9 + 6);
    EXPECT_EQ(node.moves[0], 2 * 9 + 2);
    EXPECT_EQ(node.keys[0], HASH_MOVE_KEY);
    EXPECT_TRUE(verdicts.winFlag);
}

TEST(Candidates, WinFlagNeedsAFiveOrAnOpenFourTheOpponentCannotOutpace) {
    struct Case {
        int moverLevel, opponentLevel;
        bool win;
    };
    for (Case c :
         {Case{LEVEL_OPEN_FOUR, LEVEL_NONE, true}, Case{LEVEL_OPEN_FOUR, LEVEL_OPEN_FOUR, true},
          Case{LEVEL_OPEN_FOUR, LEVEL_FIVE, false}, Case{LEVEL_FOUR, LEVEL_NONE, false},
          Case{LEVEL_FIVE, LEVEL_FIVE, true}}) {
        quietWindow();
        setPoint(BLACK_SIDE, 3, 4, 70, c.moverLevel);
        setPoint(WHITE_SIDE, 5, 4, 70, c.opponentLevel);
        NodeMoves node;
        CandidateVerdicts verdicts = generateCandidates(node, -1, false);
        EXPECT_EQ(verdicts.winFlag, c.win) << c.moverLevel << " vs " << c.opponentLevel;
    }
}

TEST(Candidates, OpponentFiveThreatLeavesOneCandidate) {
    quietWindow();
    const int block = 4 * 9 + 6, ownFour = 2 * 9 + 2, other = 7 * 9 + 3;
    setPoint(WHITE_SIDE, 6, 4, 80, LEVEL_FIVE);
    setPoint(BLACK_SIDE, 6, 4, 4, LEVEL_NONE);
    setPoint(BLACK_SIDE, 2, 2, 66, LEVEL_FOUR);
    setPoint(BLACK_SIDE, 3, 7, 20, LEVEL_NONE);
    NodeMoves node;
    CandidateVerdicts verdicts = generateCandidates(node, -1, false);
    EXPECT_EQ(verdicts.forcedCount, 1);
    EXPECT_FALSE(verdicts.winFlag);
    EXPECT_EQ(listMoves(node), (std::vector<int>{ownFour, block, other}));
    keepGreatestOnly(node);
    EXPECT_EQ(listMoves(node), std::vector<int>{block});

    generateCandidates(node, other, false);
    keepGreatestOnly(node);
    EXPECT_EQ(listMoves(node), std::vector<int>{other});
}

TEST(Candidates, OpponentThreeRewardsItsBlocksAndDropsQuietMoves) {
    test::setRule(Rule::Free);
    test::setWindow({
        ".........",
        ".........",
        ".........",
        ".........",
        "...OOO...",
        ".........",
        "...X.....",
        "....X....",
        "X........",
    });
    plainAnalysis();
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) setPoint(BLACK_SIDE, x, y, 4, LEVEL_NONE); // score 1 each
    // White makes an open four at either end; black has a four elsewhere.
    setPoint(WHITE_SIDE, 2, 4, 70, LEVEL_OPEN_FOUR);
    setPoint(WHITE_SIDE, 6, 4, 70, LEVEL_OPEN_FOUR);
    setPoint(BLACK_SIDE, 5, 7, 66, LEVEL_FOUR);
    NodeMoves node;
    CandidateVerdicts verdicts = generateCandidates(node, -1, false);
    EXPECT_EQ(verdicts.forcedCount, 0);
    const int left = 4 * 9 + 2, right = 4 * 9 + 6, four = 7 * 9 + 5;
    ASSERT_EQ(listMoves(node), (std::vector<int>{left, right, four}));
    const int blockScore = int(ownComboValue[4] + oppComboValue[70]) + 10000 - 5000;
    EXPECT_EQ(node.keys[0], blockScore - ORDINARY_KEY_OFFSET);
    EXPECT_EQ(node.keys[1], blockScore - ORDINARY_KEY_OFFSET);
    EXPECT_EQ(node.keys[2], 4000 + 3000 - ORDINARY_KEY_OFFSET);
}

TEST(Candidates, ThreeDefenceSearchesTheDiagonals) {
    test::setRule(Rule::Free);
    // A white three on the anti-diagonal x + y = 8 from (5, 3) to (3, 5).
    test::setWindow({
        "X........",
        ".........",
        ".........",
        ".....O...",
        "....O....",
        "...O.....",
        ".........",
        "X......X.",
        ".........",
    });
    plainAnalysis();
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) setPoint(BLACK_SIDE, x, y, 4, LEVEL_NONE);
    setPoint(WHITE_SIDE, 2, 6, 70, LEVEL_OPEN_FOUR);
    NodeMoves node;
    generateCandidates(node, -1, false);
    // On that line (position y) the stones sit at 3..5: blocks at y = 2 and y = 6.
    EXPECT_EQ(listMoves(node), (std::vector<int>{2 * 9 + 6, 6 * 9 + 2}));
}

TEST(Candidates, ThreeDefenceMapsTheFallingDiagonalBack) {
    test::setRule(Rule::Free);
    // A white three on x - y = 0 from (3, 3) to (5, 5); the three cell (6, 6).
    // Black's (7, 7) closes the far side, so the block one beyond the other
    // end, (1, 1), joins the two cells next to the three.
    test::setWindow({
        "X........",
        ".........",
        ".........",
        "...O.....",
        "....O....",
        ".....O...",
        ".........",
        "X......X.",
        ".........",
    });
    plainAnalysis();
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) setPoint(BLACK_SIDE, x, y, 4, LEVEL_NONE);
    setPoint(WHITE_SIDE, 6, 6, 70, LEVEL_OPEN_FOUR);
    NodeMoves node;
    generateCandidates(node, -1, false);
    EXPECT_EQ(listMoves(node), (std::vector<int>{1 * 9 + 1, 2 * 9 + 2, 6 * 9 + 6}));
}

TEST(Candidates, RootPenalisesCellsOutsideTheAllowedSet) {
    quietWindow();
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) setPoint(BLACK_SIDE, x, y, 4, LEVEL_NONE);
    setPoint(BLACK_SIDE, 2, 2, 67, LEVEL_FOUR); // 6000: survives the penalty
    setPoint(BLACK_SIDE, 6, 6, 66, LEVEL_FOUR); // 4000: does not
    for (auto& column : worker().rootAllowed) std::fill(std::begin(column), std::end(column), 0);
    worker().rootAllowed[4][3] = 1;
    NodeMoves node;
    generateCandidates(node, -1, true);
    EXPECT_EQ(listMoves(node), (std::vector<int>{2 * 9 + 2, 3 * 9 + 4}));
    EXPECT_EQ(node.keys[0], 6000 - 5000 - ORDINARY_KEY_OFFSET);
    EXPECT_EQ(node.keys[1], 1 - ORDINARY_KEY_OFFSET);
    // Away from the root the set does not matter.
    generateCandidates(node, -1, false);
    EXPECT_GT(node.count, 2);
}

// ---------------------------------------------------------------------------
// Selection over hand-made lists; the openness cache is preset where a test
// wants to fix it, and computed from the board otherwise.

NodeMoves listOf(std::initializer_list<Candidate> entries) {
    NodeMoves node;
    node.mover = BLACK;
    node.count = 0;
    node.freeRowsBuilt = false;
    std::fill(std::begin(node.openness), std::end(node.openness), 0);
    for (Candidate c : entries) {
        node.moves[node.count] = c.move;
        node.keys[node.count++] = c.key;
    }
    return node;
}

std::vector<int> selectionOrder(NodeMoves& node) {
    std::vector<int> order;
    for (int i = 0; i < node.count; ++i) order.push_back(selectCandidate(node, i));
    return order;
}

TEST(Selection, GreatestKeyFirstAndOneExchangePerStep) {
    NodeMoves node = listOf({{10, 5}, {11, 9}, {12, 7}, {13, 9}});
    node.openness[11] = node.openness[13] = 3;
    EXPECT_EQ(selectCandidate(node, 0), 11);
    EXPECT_EQ(listMoves(node), (std::vector<int>{11, 10, 12, 13}));
    EXPECT_EQ(selectCandidate(node, 1), 13);
    EXPECT_EQ(listMoves(node), (std::vector<int>{11, 13, 12, 10}));
    EXPECT_EQ(selectCandidate(node, 2), 12);
    EXPECT_EQ(selectCandidate(node, 3), 10);
}

TEST(Selection, EqualKeysFallToStrictlyGreaterOpenness) {
    NodeMoves node = listOf({{20, 4}, {21, 4}, {22, 4}, {23, 4}});
    node.openness[20] = 10;
    node.openness[21] = 12;
    node.openness[22] = 12;
    node.openness[23] = 11;
    EXPECT_EQ(selectionOrder(node), (std::vector<int>{21, 22, 23, 20}));
}

TEST(Selection, OpennessCountsFreeCellsInEightDirections) {
    test::setRule(Rule::Free);
    // Black to move. (1, 1) is hemmed in by the edge and white stones; (4, 4)
    // and (13, 13) see the same open space apart from the edge.
    test::setWindow({
        "...............",
        "...O...........",
        "...............",
        ".O.............",
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
    });
    const int hemmed = 1 * 15 + 1, open = 7 * 15 + 7, mirror = 6 * 15 + 6;
    NodeMoves node = listOf({{hemmed, 0}, {open, 0}});
    // (1, 1): left 1, up 1, up-left 1, right 1 (stone at x = 3 after one
    // cell), down 1 (stone at y = 3), the two anti-diagonals 1 each, and the
    // long diagonal 4.
    EXPECT_EQ(selectCandidate(node, 0), open);
    EXPECT_EQ(node.openness[hemmed], 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 4);
    EXPECT_EQ(node.openness[open], 33);

    // Two cells of openness 33: the earlier one stays first.
    NodeMoves tie = listOf({{open, 0}, {mirror, 0}});
    EXPECT_EQ(selectionOrder(tie), (std::vector<int>{open, mirror}));

    // Own stones do not close a direction, opponent stones do.
    worker().windowBoard[8][7] = BLACK;
    worker().windowBoard[6][7] = WHITE;
    NodeMoves mixed = listOf({{mirror, 0}, {open, 0}});
    selectCandidate(mixed, 0);
    EXPECT_EQ(mixed.openness[open], 33 - 4);
}

// The openness read from bit rows against its plain definition, walked cell
// by cell, on random boards of every size, for both movers.
int plainOpenness(int x, int y, int mover, int n) {
    int open = 1;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            for (int step = 1; step <= 4; ++step) {
                const int cx = x + step * dx, cy = y + step * dy;
                if (cx < 0 || cy < 0 || cx >= n || cy >= n ||
                    worker().windowBoard[cx][cy] == -mover)
                    break;
                ++open;
            }
        }
    return open;
}

TEST(Selection, OpennessMatchesTheCellByCellWalk) {
    std::mt19937 random(7);
    for (int n : {5, 6, 9, 15, 20}) {
        for (int trial = 0; trial < 40; ++trial) {
            test::setEmptyWindow(n);
            const int density = int(random() % 60);
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < n; ++y)
                    if (int(random() % 100) < density)
                        worker().windowBoard[x][y] = random() % 2 ? BLACK : WHITE;
            for (int mover : {BLACK, WHITE}) {
                NodeMoves node = listOf({});
                node.mover = mover;
                for (int q = 0; q < n * n; ++q)
                    ASSERT_EQ(candidateOpenness(node, q), plainOpenness(q % n, q / n, mover, n))
                        << "n " << n << " cell " << q << " mover " << mover;
            }
        }
    }
}

TEST(Selection, KeepGreatestTakesTheFirstAmongEqualsWithoutOpenness) {
    NodeMoves node = listOf({{30, 2}, {31, 8}, {32, 8}});
    node.openness[32] = 30;
    node.openness[31] = 1;
    keepGreatestOnly(node);
    EXPECT_EQ(listMoves(node), std::vector<int>{31});
    NodeMoves empty = listOf({});
    keepGreatestOnly(empty);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(greatestKeyEntry(empty), -1);
}

// ---------------------------------------------------------------------------

struct EdgeCase {
    std::vector<std::string> rows;
    int x, y; // the move, already on the board
    int penalty;
};

// What ctest lists after the test's name: the move and its penalty.
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << "at " << c.x << "," << c.y << ", penalty " << c.penalty;
}

class EdgePenalty : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgePenalty, ByEdgeDistanceAndCrowding) {
    const EdgeCase& c = GetParam();
    test::setWindow(c.rows);
    ASSERT_NE(worker().windowBoard[c.x][c.y], EMPTY);
    EXPECT_EQ(rootEdgePenalty(c.x, c.y), c.penalty);
}

std::vector<std::string> board9(std::initializer_list<const char*> rows) {
    return std::vector<std::string>(rows.begin(), rows.end());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, EdgePenalty,
    ::testing::Values(
        // Quiet: 2, 1, 0 by distance.
        EdgeCase{board9({".........", ".........", ".........", ".........", "..X.O....",
                         ".........", ".........", ".........", "........."}),
                 2, 4, 2},
        EdgeCase{board9({".........", ".........", ".........", ".........", "...XO....",
                         ".........", ".........", ".........", "........."}),
                 3, 4, 1},
        EdgeCase{board9({".........", ".........", ".........", ".........", "...OX....",
                         ".........", ".........", ".........", "........."}),
                 4, 4, 0},
        // Corner move alone: crowded by itself, k = 6: 4 + 2.8 rounds to 7.
        EdgeCase{board9({"X........", ".........", ".........", ".........", "....O....",
                         ".........", ".........", ".........", "........."}),
                 0, 0, 7},
        // Corner with all three inside neighbours occupied: k = 9, 4 + 4.9.
        EdgeCase{board9({"XO.......", "OX.......", ".........", ".........", ".........",
                         ".........", ".........", ".........", "........."}),
                 0, 0, 9},
        // Centre move in a crowded position (a stone on the edge) with two
        // neighbours: k = 3, 0 + 0.7 rounds to 1.
        EdgeCase{board9({"O........", ".........", ".........", "...X.....", "....X....",
                         "...O.....", ".........", ".........", "........."}),
                 4, 4, 1},
        // Two stones at edge distance 2 crowd the position; one does not.
        EdgeCase{board9({".........", ".........", "..O......", "...X.....", "...XX....",
                         "......O..", ".........", ".........", "........."}),
                 4, 4, 1},
        EdgeCase{board9({".........", ".........", "..O......", "...X.....", "...XX....",
                         ".....O...", ".........", ".........", "........."}),
                 4, 4, 0},
        // Distance 1, crowded, k = 3: 3 + 0.7 rounds to 4.
        EdgeCase{board9({".........", ".XO......", "..X......", ".........", ".........",
                         ".........", ".........", ".........", "........."}),
                 1, 1, 4}),
    [](const auto& info) {
        return "At" + std::to_string(info.param.x) + "_" + std::to_string(info.param.y) + "_" +
               std::to_string(info.index);
    });

// ---------------------------------------------------------------------------

TEST(ComboValues, MatchTheOrderingTable) {
    const std::vector<double> own = {
        -100000, 0,    0,    0,    1,    1,    2,    1,    1,    2,      2,    4,    4,    5,
        5,       8,    5,    5,    6,    6,    9,    10,   5,    5,      6,    6,    9,    10,
        10,      10,   10,   11,   11,   14,   15,   15,   20,   12,     12,   13,   13,   16,
        17,      17,   22,   100,  12,   12,   13,   13,   16,   17,     17,   22,   100,  100,
        16,      16,   17,   17,   20,   21,   21,   26,   3000, 3000,   4000, 6000, 6000, 6000,
        6000,    6000, 6000, 6000, 6000, 6000, 6000, 6000, 6000, 1000000};
    const std::vector<double> opp = {
        100,  0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    1,    1,    1,
        1,    2,    1,    1,    1,    1,    2,    2,    1,    1,    1,    1,    2,    2,
        2,    1,    1,    1,    1,    2,    2,    2,    2,    6,    6,    6,    6,    7,
        7,    7,    7,    27,   7,    7,    7,    7,    8,    8,    8,    8,    28,   29,
        11,   11,   11,   11,   12,   12,   12,   12,   1200, 1201, 1400, 1500, 1500, 1500,
        1500, 1501, 1501, 1501, 1501, 1506, 1507, 1511, 2000, 50000};
    ASSERT_EQ(own.size(), 80u);
    for (int code = 0; code < COMBO_CODE_COUNT; ++code) {
        EXPECT_EQ(ownComboValue[code], code < 80 ? own[code] : 1000000) << code;
        EXPECT_EQ(oppComboValue[code], code < 80 ? opp[code] : 50000) << code;
    }
}

} // namespace
} // namespace kestrelon
