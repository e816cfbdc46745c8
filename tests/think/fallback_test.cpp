#include "think/fallback.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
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

void setPosition(Rule rule, int n, const std::vector<Stone>& stones) {
    std::vector<std::string> rows(n, std::string(n, '.'));
    for (const Stone& s : stones) rows[s.y][s.x] = s.c;
    test::setRule(rule);
    test::setWindow(rows);
    invalidateAnalysis();
}

void setPosition(Rule rule, const std::vector<std::string>& rows) {
    test::setRule(rule);
    test::setWindow(rows);
    invalidateAnalysis();
}

// Every move request runs on a new thread, whose generator starts at state 1:
// the chooser's draw is then 41.
int fallbackOnFreshThread() {
    const std::vector<std::string> before = test::windowRows();
    const int stones = worker().windowStones;
    int move = -2;
    std::thread([&] { move = fallbackMove(); }).join();
    EXPECT_EQ(test::windowRows(), before);
    EXPECT_EQ(worker().windowStones, stones);
    return move;
}

int indexOf(int x, int y) {
    return y * worker().windowSide + x;
}

TEST(FallbackMove, EmptyWindowTakesTheCentre) {
    const int expected[][2] = {{15, 112}, {20, 210}, {5, 12}, {6, 21}, {1, 0}};
    for (const auto& e : expected) {
        setPosition(Rule::Free, e[0], {});
        EXPECT_EQ(fallbackOnFreshThread(), e[1]) << e[0];
    }
}

// Black (to move) and white each hold a four with one five point.
const std::vector<Stone> bothHaveFours = {
    {2, 4, 'O'},  {3, 4, 'X'},  {4, 4, 'X'},  {5, 4, 'X'},  {6, 4, 'X'},
    {2, 10, 'X'}, {3, 10, 'O'}, {4, 10, 'O'}, {5, 10, 'O'}, {6, 10, 'O'},
};

TEST(FallbackMove, OwnFiveBeatsEverything) {
    for (Rule rule : {Rule::Free, Rule::Exact, Rule::Renju}) {
        setPosition(rule, 15, bothHaveFours);
        ASSERT_EQ(worker().windowStones % 2, 0);
        EXPECT_EQ(fallbackOnFreshThread(), indexOf(7, 4));
    }
}

TEST(FallbackMove, BlocksTheOpponentsSingleFivePoint) {
    // White's four only; black has scattered stones and is to move. Black's
    // own open three (row 13) weighs far less than the block.
    const std::vector<Stone> stones = {
        {2, 10, 'X'}, {3, 10, 'O'}, {4, 10, 'O'}, {5, 10, 'O'},
        {6, 10, 'O'}, {6, 13, 'X'}, {7, 13, 'X'}, {8, 13, 'X'},
    };
    for (Rule rule : {Rule::Free, Rule::Exact, Rule::Renju}) {
        setPosition(rule, 15, stones);
        ASSERT_EQ(worker().windowStones % 2, 0);
        EXPECT_EQ(fallbackOnFreshThread(), indexOf(7, 10));
        EXPECT_GE(fallbackScore(7, 10, BLACK), 5 * 50000);
    }
}

// A 5 x 5 window cut up so that every line through every empty point holds
// both colours: every empty point scores 0 for either side and all tie.
TEST(FallbackMove, DrawPicksAmongEqualBestPointsInIndexOrder) {
    struct Case {
        std::vector<std::string> rows;
        int expected;
    };
    const Case cases[] = {
        // Three ties at 1, 12, 24: 41 mod 3 = 2, the third.
        {{"X.OOX", "OOXXO", "XX.OX", "OOXXO", "XXOO."}, 24},
        // Four ties at 1, 12, 15, 24: 41 mod 4 = 1, the second.
        {{"X.OOX", "OOXXO", "XX.OX", ".OXXO", "XXOO."}, 12},
    };
    for (const Case& c : cases) {
        setPosition(Rule::Free, c.rows);
        EXPECT_EQ(fallbackOnFreshThread(), c.expected);
    }
}

TEST(FallbackMove, RenjuNeverChoosesABlackDoubleFour) {
    // Black's two open threes cross at (7, 7): two open fours there.
    const std::vector<Stone> stones = {
        {4, 7, 'X'}, {5, 7, 'X'}, {6, 7, 'X'}, {7, 4, 'X'},   {7, 5, 'X'},   {7, 6, 'X'},
        {0, 0, 'O'}, {0, 2, 'O'}, {2, 0, 'O'}, {14, 14, 'O'}, {14, 12, 'O'}, {12, 14, 'O'},
    };
    setPosition(Rule::Free, 15, stones);
    ASSERT_EQ(worker().windowStones % 2, 0);
    EXPECT_EQ(fallbackOnFreshThread(), indexOf(7, 7));

    setPosition(Rule::Renju, 15, stones);
    const int move = fallbackOnFreshThread();
    EXPECT_NE(move, indexOf(7, 7));
    EXPECT_LT(fallbackScore(7, 7, BLACK), 0);
    EXPECT_GT(fallbackScore(move % 15, move / 15, BLACK), 0);
}

TEST(FallbackMove, NoPointScoringZeroOrMoreGivesTheFirstEmptyOrNone) {
    // Full window: no move.
    setPosition(Rule::Free, {"XXOOX", "OOXXO", "XXOOX", "OOXXO", "XXOOX"});
    EXPECT_EQ(fallbackOnFreshThread(), 25);

    // Renju, black to move, and both empty points, (2, 0) and (3, 5), would
    // give black six in a row.
    const std::vector<std::string> overlinesOnly = {
        "XX.XXX", "OOXOOO", "XOOXOX", "OXOOXO", "OXXOXO", "XXX.XX",
    };
    setPosition(Rule::Renju, overlinesOnly);
    ASSERT_EQ(worker().windowStones % 2, 0);
    EXPECT_EQ(fallbackOnFreshThread(), 2);
    EXPECT_LT(fallbackScore(2, 0, BLACK), 0);
    EXPECT_LT(fallbackScore(3, 5, BLACK), 0);
}

} // namespace
} // namespace kestrelon
