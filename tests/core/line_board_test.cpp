/*
 * Pins down how the line board lays out the window's cells along four views, and checks move
 * codes, random draws and time budgets against fixed numbers. The layout tests fill the window
 * with traceable values, build the board from it and look values up by line and position. The
 * random tests draw in threads of their own, while the budget test writes shared engine settings.
 */
#include "core/line_board.h"

#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "core/random.h"
#include "support/board_text.h"

#include <thread>

namespace kestrelon {
namespace {

// Fills the window with distinct values so each cell can be traced.
void fillDistinct(int n) {
    worker().windowSide = n;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) worker().windowBoard[x][y] = 1 + x * 20 + y;
}

// Must repeat the formula of fillDistinct. Values stay distinct while y < 20: (7,9) holds 1 + 140
// + 9 = 150.
int cellValue(int x, int y) {
    return 1 + x * 20 + y;
}

TEST(LineBoard, SingleCellWindowHoldsTheCellInEveryView) {
    fillDistinct(1);
    LineBoard board;
    buildLineBoard(board);
    EXPECT_EQ(board.cell[0][0], cellValue(0, 0));
    EXPECT_EQ(board.cell[20][0], cellValue(0, 0));
    EXPECT_EQ(board.cell[40][0], cellValue(0, 0));
    EXPECT_EQ(board.cell[79][0], cellValue(0, 0)); // view 3 line r = 1
}

TEST(LineBoard, DiagonalViewsOfFifteen) {
    fillDistinct(15);
    LineBoard board;
    buildLineBoard(board);
    // view 2 line 0: (0,0) then off-board
    EXPECT_EQ(board.cell[40][0], cellValue(0, 0));
    for (int p = 1; p < 15; ++p) EXPECT_EQ(board.cell[40][p], OFF_BOARD);
    // view 2 line 28: only (14,14) at position 14
    for (int p = 0; p < 14; ++p) EXPECT_EQ(board.cell[40 + 28][p], OFF_BOARD);
    EXPECT_EQ(board.cell[40 + 28][14], cellValue(14, 14));
    // view 2 line 14: (14,0) down to (0,14)
    for (int p = 0; p < 15; ++p) EXPECT_EQ(board.cell[40 + 14][p], cellValue(14 - p, p));
    // view 3 line 15: the diagonal x = y from (14,14) to (0,0)
    for (int p = 0; p < 15; ++p) EXPECT_EQ(board.cell[78 + 15][p], cellValue(14 - p, 14 - p));
    // view 3 line 1: only (0,14)
    EXPECT_EQ(board.cell[78 + 1][0], cellValue(0, 14));
    for (int p = 1; p < 15; ++p) EXPECT_EQ(board.cell[78 + 1][p], OFF_BOARD);
}

TEST(LineBoard, EveryPointLiesOnceInEachViewWhereLinePlaceSays) {
    for (int n : {5, 9, 15, 20}) {
        fillDistinct(n);
        LineBoard board;
        buildLineBoard(board);
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                for (int view = 0; view < 4; ++view) {
                    LinePlace place = linePlace(view, x, y, n);
                    ASSERT_EQ(board.cell[place.line][place.pos], cellValue(x, y))
                        << "n=" << n << " view=" << view;
                    WindowPoint back = pointOnLine(view, x, y, place.pos, n);
                    ASSERT_EQ(back.x, x);
                    ASSERT_EQ(back.y, y);
                }
    }
}

// The code is x + 20 * y whatever the window side: 7 + 20 * 9 = 187.
TEST(MoveCode, IsIndependentOfBoardSize) {
    EXPECT_EQ(moveCode(7, 9), 187);
    EXPECT_EQ(moveCodeX(187), 7);
    EXPECT_EQ(moveCodeY(187), 9);
}

// Earlier draws or seeding on the test's own thread could have moved its state, hence the fresh
// thread.
TEST(Random, NewThreadStartsAtStateOne) {
    int first = -1;
    std::thread([&] { first = randomDraw(); }).join();
    EXPECT_EQ(first, 41);
}

TEST(Random, DrawsAfterTheStartUpSeed) {
    int draws[5];
    std::thread([&] {
        seedRandom(PROCESS_SEED);
        for (int& d : draws) d = randomDraw();
    }).join();
    EXPECT_EQ(draws[0], 26698);
    EXPECT_EQ(draws[1], 29413);
    EXPECT_EQ(draws[2], 23165);
    EXPECT_EQ(draws[3], 23019);
    EXPECT_EQ(draws[4], 5037);
}

struct BudgetCase {
    int64_t timeLeft;
    int64_t timeoutTurn;
    int64_t base15;
    int64_t base7;
};

// The figures fit min(timeLeft / 15 or 7, timeoutTurn) - 100 in whole division: 60000 / 7 = 8571
// gives 8471. A small result is not clamped: 1400 / 15 = 93 gives -7.
TEST(TimeBudget, FromMatchTimeAndTurnLimit) {
    const BudgetCase cases[] = {
        {30000000, 30000000, 1999900, 4285614},
        {30000000, 5000, 4900, 4900},
        {99999999, 30000000, 6666566, 14285614},
        {60000, 30000000, 3900, 8471},
        {1400, 30000000, -7, 100},
        {30000000, 200, 100, 100},
    };
    for (const BudgetCase& c : cases) {
        engine.timeLeft = c.timeLeft;
        engine.timeoutTurn = c.timeoutTurn;
        EXPECT_EQ(base15(), c.base15) << c.timeLeft << " " << c.timeoutTurn;
        EXPECT_EQ(base7(), c.base7) << c.timeLeft << " " << c.timeoutTurn;
    }
    // The engine outlives this test, so later tests would otherwise inherit the last case's turn
    // limit of 200.
    engine.timeLeft = engine.timeoutTurn = 30000000;
}

} // namespace
} // namespace kestrelon
