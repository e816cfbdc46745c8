#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "support/board_text.h"
#include "support/threat_setup.h"
#include "threat/vcf.h"

namespace kestrelon {
namespace {

using test::Rule;

// The window's line board, as the node step sees it at an iteration root.
LineBoard linesOf(Rule rule, const std::vector<std::string>& rows) {
    test::prepareThreatSearch(rule, rows);
    LineBoard board;
    buildLineBoard(board);
    return board;
}

int one(int x, int y) {
    return FIVE_POINT_ONE | test::pointCode(x, y);
}
int several(int x, int y) {
    return FIVE_POINT_SEVERAL | test::pointCode(x, y);
}

TEST(FivePoints, NoneWithoutAFour) {
    const LineBoard board =
        linesOf(Rule::Free, {".........", ".XXX.....", ".........", ".........", ".........",
                             ".........", ".........", ".........", "........."});
    EXPECT_EQ(fivePoints(board, BLACK), 0);
    EXPECT_EQ(fivePoints(board, WHITE), 0);
}

TEST(FivePoints, OneFourSeenFromEveryStoneIsOnePoint) {
    // XX.XX: all four stones report the hole.
    const LineBoard board =
        linesOf(Rule::Free, {".........", ".........", ".XX.XX...", ".........", ".........",
                             ".........", ".........", ".........", "........."});
    EXPECT_EQ(fivePoints(board, BLACK), one(3, 2));
    EXPECT_EQ(fivePointsThrough(board, 1, 2), one(3, 2));
}

TEST(FivePoints, TwoFoursElsewhereAreSeveralAtTheLaterOne) {
    // Columns 1 and 6, each closed at the top: (1,5) is met first, then (6,5).
    const LineBoard board =
        linesOf(Rule::Free, {".O....O..", ".X....X..", ".X....X..", ".X....X..", ".X....X..",
                             ".........", ".........", ".........", "........."});
    EXPECT_EQ(fivePoints(board, BLACK), several(6, 5));
}

TEST(FivePoints, OneStoneInTwoFoursIsSeveralAtTheFirstView) {
    // The stone (1,4) closes a column four (view 0, point (1,5)) and a row
    // four (view 1, point (5,4)).
    const LineBoard board =
        linesOf(Rule::Free, {".O.......", ".X.......", ".X.......", ".X.......", "OXXXX....",
                             ".........", ".........", ".........", "........."});
    EXPECT_EQ(fivePointsThrough(board, 1, 4), several(1, 5));
    EXPECT_EQ(fivePointsThrough(board, 1, 1), one(1, 5));
    EXPECT_EQ(fivePointsThrough(board, 3, 4), one(5, 4));
    EXPECT_EQ(fivePoints(board, BLACK), several(1, 5));
}

TEST(FivePoints, ATwoPointLineOutranksAnEarlierOnePointLine) {
    // (1,4): a closed column four (view 0, point (1,5)) and an open row four
    // (view 1, points (5,4) then (0,4) under free-style).
    const LineBoard board =
        linesOf(Rule::Free, {".O.......", ".X.......", ".X.......", ".X.......", ".XXXX....",
                             ".........", ".........", ".........", "........."});
    EXPECT_EQ(fivePointsThrough(board, 1, 4), several(5, 4));
}

TEST(FivePoints, WhiteFoursOnBothDiagonals) {
    // Down-right from (1,1) to (4,4), five point (5,5) (view 3); down-left from
    // (7,1) to (4,4), five point (3,5) (view 2). (4,4) stands in both.
    const LineBoard board =
        linesOf(Rule::Free, {"X.......X", ".O.....O.", "..O...O..", "...O.O...", "....O....",
                             ".........", ".........", ".........", "........."});
    EXPECT_EQ(fivePointsThrough(board, 1, 1), one(5, 5));
    EXPECT_EQ(fivePointsThrough(board, 7, 1), one(3, 5));
    EXPECT_EQ(fivePointsThrough(board, 4, 4), several(3, 5));
    EXPECT_EQ(fivePoints(board, WHITE), several(3, 5));
    EXPECT_EQ(fivePoints(board, BLACK), 0);
}

TEST(OpenFour, NeedsBothEndsEmptyInsideTheWindow) {
    LineBoard board =
        linesOf(Rule::Free, {".........", "XXXX.....", ".XXXX....", ".........", ".........",
                             ".........", ".........", ".........", "........."});
    EXPECT_FALSE(makesOpenFour(board, 0, 1)); // against the left edge
    EXPECT_FALSE(makesOpenFour(board, 3, 1));
    EXPECT_TRUE(makesOpenFour(board, 1, 2));
    EXPECT_TRUE(makesOpenFour(board, 4, 2));
    EXPECT_FALSE(makesOpenFour(board, 5, 2)); // an empty point is no stone
}

TEST(OpenFour, ExactFiveRefusesAnOwnStoneTwoBeyond) {
    const std::vector<std::string> rows = {".........", "X.XXXX...", ".........",
                                           ".........", ".........", ".........",
                                           ".........", ".........", "........."};
    EXPECT_TRUE(makesOpenFour(linesOf(Rule::Free, rows), 2, 1));
    EXPECT_FALSE(makesOpenFour(linesOf(Rule::Exact, rows), 2, 1));
    // Renju: only black is held to exactly five.
    EXPECT_FALSE(makesOpenFour(linesOf(Rule::Renju, rows), 2, 1));
    std::vector<std::string> white = rows;
    white[1] = "O.OOOO...";
    EXPECT_TRUE(makesOpenFour(linesOf(Rule::Renju, white), 2, 1));
    EXPECT_FALSE(makesOpenFour(linesOf(Rule::Exact, white), 2, 1));
}

TEST(OpenFour, OnAPaddedLineOfFiveCells) {
    // N = 5: no run of four has two empty ends inside the window.
    const LineBoard board = linesOf(Rule::Free, {".....", "XXXX.", ".XXXX", ".....", "....."});
    EXPECT_FALSE(makesOpenFour(board, 0, 1));
    EXPECT_FALSE(makesOpenFour(board, 4, 2));
    PaddedLine line;
    const int pos = copyLineThrough(board, 1, 2, 2, worker().windowSide, line);
    EXPECT_FALSE(isOpenFourAt(line, pos));
}

} // namespace
} // namespace kestrelon
