#include "think/root_defence.h"

#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "support/board_text.h"
#include "support/threat_setup.h"
#include "threat/vcf.h"

namespace kestrelon {
namespace {

using test::Rule;

// Junk in the marks, to see the filter start from a clean slate.
void spoilMarks() {
    for (auto& column : worker().rootAllowed)
        for (int& cell : column) cell = 1;
    worker().rootAllowedCount = 999;
}

// Runs the filter for the side to move the way the driver asks, and checks
// that the window is left as it was.
void runFilter(int s) {
    const bool threatened = vcfSearch(true, -s, 7).isWin();
    const auto before = test::windowRows();
    const int stones = worker().windowStones;
    rootDefenceFilter(s, threatened);
    EXPECT_EQ(test::windowRows(), before);
    EXPECT_EQ(worker().windowStones, stones);
}

std::vector<int> allowedPoints() {
    const int n = worker().windowSide;
    std::vector<int> points;
    for (int j = 0; j < n * n; ++j)
        if (worker().rootAllowed[j % n][j / n]) points.push_back(j);
    return points;
}

TEST(RootDefence, WithoutAThreatEveryEmptyPointIsAllowed) {
    // Black to move (four stones); white has no four in reach.
    test::prepareThreatSearch(Rule::Free,
                              {".........", ".........", "...XO....", "...OX....", ".........",
                               ".........", ".........", ".........", "........."});
    spoilMarks();
    runFilter(BLACK);
    EXPECT_EQ(worker().rootAllowedCount, 81 - 4);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            EXPECT_EQ(worker().rootAllowed[x][y], worker().windowBoard[x][y] == EMPTY ? 1 : 0);
    for (int x = 9; x < MAX_SIDE; ++x) EXPECT_EQ(worker().rootAllowed[x][0], 0);
}

TEST(RootDefence, AnOpenFourOfTheOpponentLeavesNoMove) {
    // Black to move (eight stones), white's open four in row 6.
    test::prepareThreatSearch(Rule::Free,
                              {".........", ".XXX.....", ".........", ".........", ".........",
                               ".........", "..OOOO...", ".........", "X........"});
    spoilMarks();
    runFilter(BLACK);
    EXPECT_EQ(worker().rootAllowedCount, 0);
    EXPECT_TRUE(allowedPoints().empty());
}

TEST(RootDefence, ASingleFivePointIsTheOnlyDefence) {
    // White to move (nine stones): black's closed four leaves (6,2); white has
    // no four of its own to answer with.
    test::prepareThreatSearch(Rule::Free,
                              {".........", ".........", ".OXXXX...", ".........", "...O.....",
                               "....O....", ".........", "O........", "........O"});
    spoilMarks();
    runFilter(WHITE);
    EXPECT_EQ(worker().rootAllowedCount, 1);
    EXPECT_EQ(allowedPoints(), std::vector<int>{test::pointCode(6, 2)});
}

TEST(RootDefence, AStopLeavesTheRemainingPointsAllowed) {
    test::prepareThreatSearch(Rule::Free,
                              {".........", ".XXX.....", ".........", ".........", ".........",
                               ".........", "..OOOO...", ".........", "X........"});
    engine.stopRequest.store(STOP_ASKED);
    spoilMarks();
    rootDefenceFilter(BLACK, true);
    EXPECT_EQ(worker().rootAllowedCount, 81 - 8);
    EXPECT_TRUE(worker().searchAborted.load());
    engine.stopRequest.store(STOP_NONE);
    worker().searchAborted.store(false);
}

} // namespace
} // namespace kestrelon
