#include "eval/evaluate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

using test::Rule;

struct Stone {
    int x;
    int y;
    char c; // 'X' black, 'O' white
};

// An n x n window with the given stones, analysed afresh under the rule.
void setPosition(Rule rule, int n, const std::vector<Stone>& stones) {
    std::vector<std::string> rows(n, std::string(n, '.'));
    for (const Stone& s : stones) rows[s.y][s.x] = s.c;
    test::setRule(rule);
    test::setWindow(rows);
    invalidateAnalysis();
    updateAnalysis();
}

// evaluate(a), checking that the window board and stone count come back untouched.
double evaluateChecked(int a) {
    const std::vector<std::string> before = test::windowRows();
    const int stones = worker().windowStones;
    const double score = evaluate(a);
    EXPECT_EQ(test::windowRows(), before);
    EXPECT_EQ(worker().windowStones, stones);
    return score;
}

// The weight imbalance D of the current analysis, summed in the same point
// order as the evaluation so that the doubles agree exactly.
double weightImbalance(int a) {
    const int n = worker().windowSide;
    double justMoved = 0, toMove = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (worker().windowBoard[x][y] == EMPTY) {
                justMoved += evalJustMovedWeight[worker().analysis.comboCodes[sideIndex(a)][x][y]];
                toMove += evalToMoveWeight[worker().analysis.comboCodes[sideIndex(-a)][x][y]];
            }
    return justMoved - toMove;
}

// The crowding term H, written from its definition: for each stone the
// number q of blocked neighbours (off the window, occupied, or empty and dead
// for the stone's side along the joining line) gives the penalty.
int crowdingTerm(int a) {
    const int n = worker().windowSide;
    int h = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const int s = worker().windowBoard[x][y];
            if (s == EMPTY) continue;
            int q = 1;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    if (dx == 0 && dy == 0) continue;
                    const int nx = x + dx, ny = y + dy;
                    // Same direction: view 0 vertical, 1 horizontal, 3 main diagonal, 2 anti.
                    const int view = dx == 0 ? 0 : dy == 0 ? 1 : dx == dy ? 3 : 2;
                    if (nx < 0 || ny < 0 || nx >= n || ny >= n || worker().windowBoard[nx][ny] != 0)
                        ++q;
                    else if ((worker().analysis.lineCodes[sideIndex(s)][nx][ny][view] >> 16) == 0)
                        ++q;
                }
            const int penalty = q < 2 ? 5 : q > 5 ? q - 4 : 0;
            h += s == a ? -penalty : penalty;
        }
    return h;
}

constexpr int comboOf(int i, int j) {
    return i * (i + 1) / 2 + j + 1;
}

TEST(EvaluateWeights, TablesHoldTheListedEntries) {
    EXPECT_EQ(sizeof(evalJustMovedWeight) / sizeof(double), 92u);
    EXPECT_EQ(sizeof(evalToMoveWeight) / sizeof(double), 92u);
    // The two tables agree up to row 7.
    for (int code = 0; code <= comboOf(7, 7); ++code)
        EXPECT_EQ(evalJustMovedWeight[code], evalToMoveWeight[code]) << code;
    struct Entry {
        int code;
        double justMoved;
        double toMove;
    };
    const Entry entries[] = {
        {0, -0.2, -0.2},
        {comboOf(2, 2), 0, 0},
        {comboOf(3, 2), -0.1, -0.1},
        {comboOf(4, 4), 1.2, 1.2},
        {comboOf(7, 7), 3.2, 3.2},
        {comboOf(8, 7), 7.3, 7.3},
        {comboOf(8, 8), 14.6, 37.8},
        {comboOf(9, 9), 16.3, 39.5},
        {comboOf(10, 7), 8.3, 8.3},
        {comboOf(10, 8), 21.8, 65575.5},
        {comboOf(10, 9), 23.5, 65575.5},
        {comboOf(10, 10), 31.6, 1048576},
        {comboOf(11, 0), 6, 1048576},
        {comboOf(11, 4), 12.3, 1048576},
        {comboOf(11, 11), 61.1, 1048576},
        {comboOf(12, 0), 33554432, 268435456},
        {comboOf(12, 12), 33554432, 268435456},
    };
    for (const Entry& e : entries) {
        EXPECT_EQ(evalJustMovedWeight[e.code], e.justMoved) << e.code;
        EXPECT_EQ(evalToMoveWeight[e.code], e.toMove) << e.code;
    }
    EXPECT_EQ(comboOf(12, 12), 91);
}

TEST(Evaluate, EmptyWindowScoresMinusTwenty) {
    for (int n : {5, 15, 20}) {
        setPosition(Rule::Free, n, {});
        EXPECT_EQ(evaluateChecked(1), -20.0) << n;
        EXPECT_EQ(evaluateChecked(-1), -20.0) << n;
    }
}

// Ordinary positions: the score is D - 20 + 0.8 H, with H counted by hand.
TEST(Evaluate, CrowdingTermPenalisesLoneAndHemmedStones) {
    struct Case {
        const char* name;
        int n;
        std::vector<Stone> stones;
        int a;
        int h;
    };
    const Case cases[] = {
        // Eight empty live neighbours: penalty 5, lost by the side that moved.
        {"lone stone of the side that moved", 15, {{7, 7, 'X'}}, 1, -5},
        {"lone stone of the side to move", 15, {{7, 7, 'X'}}, -1, 5},
        // Five neighbours off the window: q = 6, penalty 2.
        {"corner stone", 15, {{0, 0, 'X'}}, 1, -2},
        // One occupied neighbour each: q = 2, no penalty.
        {"two touching stones", 15, {{7, 7, 'X'}, {8, 7, 'X'}}, 1, 0},
        // The black centre has six neighbours dead for black (each line cut
        // below five cells by a white stone): q = 7, penalty 3. Each white
        // stone has q = 7 too (off-window and dead neighbours): penalty 3.
        {"dead neighbours count",
         5,
         {{2, 2, 'X'}, {0, 0, 'O'}, {2, 0, 'O'}, {4, 0, 'O'}},
         1,
         -3 + 9},
    };
    for (const Case& c : cases) {
        setPosition(Rule::Free, c.n, c.stones);
        EXPECT_EQ(crowdingTerm(c.a), c.h) << c.name;
        const double d = weightImbalance(c.a);
        ASSERT_LT(std::fabs(d), 32768) << c.name;
        EXPECT_EQ(evaluateChecked(c.a), d - 20.0 + 0.8 * c.h) << c.name;
    }
}

TEST(Evaluate, FivePointOfTheSideToMoveLoses) {
    const std::vector<Stone> whiteFour = {{3, 7, 'O'}, {4, 7, 'O'}, {5, 7, 'O'}, {6, 7, 'O'},
                                          {2, 7, 'X'}, {9, 9, 'X'}, {10, 3, 'X'}};
    // Black (who just moved) also holding an open four changes nothing.
    std::vector<Stone> both = whiteFour;
    for (int y = 3; y <= 6; ++y) both.push_back({12, y, 'X'});
    for (Rule rule : {Rule::Free, Rule::Exact, Rule::Renju})
        for (const auto& stones : {whiteFour, both}) {
            setPosition(rule, 15, stones);
            EXPECT_EQ(evaluateChecked(1), -15000.0);
        }
}

TEST(Evaluate, SingleFivePointOfTheSideThatMovedIsBlocked) {
    // Black has X X X X with the left end blocked: white must play (7, 7).
    std::vector<Stone> stones = {{2, 7, 'O'}, {3, 7, 'X'}, {4, 7, 'X'},  {5, 7, 'X'},
                                 {6, 7, 'X'}, {9, 5, 'O'}, {10, 10, 'O'}};
    for (Rule rule : {Rule::Free, Rule::Exact, Rule::Renju}) {
        stones.push_back({7, 7, 'O'});
        setPosition(rule, 15, stones);
        const double afterBlock = evaluateChecked(-1);
        stones.pop_back();

        setPosition(rule, 15, stones);
        const double score = evaluateChecked(1);
        EXPECT_EQ(score, -afterBlock);
        EXPECT_LT(std::fabs(score), 15000);
    }
}

TEST(Evaluate, TwoFivePointsOfTheSideThatMovedWin) {
    const std::vector<Stone> openFour = {{4, 7, 'X'}, {5, 7, 'X'},   {6, 7, 'X'}, {7, 7, 'X'},
                                         {3, 3, 'O'}, {10, 10, 'O'}, {11, 3, 'O'}};
    const std::vector<Stone> twoFours = {{1, 2, 'O'},  {2, 2, 'X'},  {3, 2, 'X'},  {4, 2, 'X'},
                                         {5, 2, 'X'},  {9, 9, 'O'},  {9, 10, 'X'}, {9, 11, 'X'},
                                         {9, 12, 'X'}, {9, 13, 'X'}, {0, 14, 'O'}};
    for (Rule rule : {Rule::Free, Rule::Exact, Rule::Renju})
        for (const auto& stones : {openFour, twoFours}) {
            setPosition(rule, 15, stones);
            EXPECT_EQ(evaluateChecked(1), 15000.0);
        }
}

// White's four can only be blocked at (7, 7), where black would make six.
const std::vector<Stone> whiteFourOnBlackOverline = {
    {7, 2, 'X'}, {7, 3, 'O'}, {7, 4, 'O'}, {7, 5, 'O'}, {7, 6, 'O'},
    {4, 7, 'X'}, {5, 7, 'X'}, {6, 7, 'X'}, {8, 7, 'X'}, {9, 7, 'X'},
};

TEST(Evaluate, RenjuFivePointForbiddenToBlackWinsForWhite) {
    setPosition(Rule::Renju, 15, whiteFourOnBlackOverline);
    EXPECT_EQ(evaluateChecked(-1), 15000.0);
}

TEST(Evaluate, ExactFiveLetsBlackBlockOnTheOverlinePoint) {
    std::vector<Stone> stones = whiteFourOnBlackOverline;
    stones.push_back({7, 7, 'X'});
    setPosition(Rule::Exact, 15, stones);
    const double afterBlock = evaluateChecked(1);

    setPosition(Rule::Exact, 15, whiteFourOnBlackOverline);
    const double score = evaluateChecked(-1);
    EXPECT_EQ(score, -afterBlock);
    EXPECT_NE(score, 15000.0);
}

// White to move: (7, 7) makes a four in row 7 (black blocks the left end, so
// the only five point is (8, 7)) and an open three in column 7. Black's forced
// block at (8, 7) completes X X X . X in column 8 when (8, 3) is black.
std::vector<Stone> fourThree(bool blockMakesFour) {
    std::vector<Stone> stones = {{3, 7, 'X'}, {4, 7, 'O'}, {5, 7, 'O'}, {6, 7, 'O'},
                                 {7, 5, 'O'}, {7, 6, 'O'}, {8, 4, 'X'}, {8, 5, 'X'}};
    if (blockMakesFour) stones.push_back({8, 3, 'X'});
    return stones;
}

TEST(Evaluate, FourThreeAnsweredByAFourKeepsTheOrdinaryScore) {
    for (Rule rule : {Rule::Free, Rule::Renju}) {
        setPosition(rule, 15, fourThree(true));
        const double d = weightImbalance(1);
        const int units = int(std::floor((d + 32768) / 65536));
        ASSERT_EQ(units, -1);
        EXPECT_EQ(evaluateChecked(1), d - 20.0 + 0.8 * crowdingTerm(1) + 65536.0);
    }
}

TEST(Evaluate, FourThreeWithoutAFourInReplyLoses) {
    for (Rule rule : {Rule::Free, Rule::Renju}) {
        setPosition(rule, 15, fourThree(false));
        EXPECT_EQ(evaluateChecked(1), -15000.0);
    }
}

} // namespace
} // namespace kestrelon
