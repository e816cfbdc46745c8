/*
 * Checks how the search window is cut around the stones of the game record. The helper writes
 * board size, window mode and moves into the shared engine state and then asks for the cut. One
 * test uses worked cases, one the whole-board mode, and one random records. Each sets staticWindow
 * back to 1 at its end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/engine_state.h"
#include "think/think.h"

namespace kestrelon {
namespace {

struct CutCase {
    int boardSize;
    std::vector<std::pair<int, int>> stones;
    int x0, y0, side;
};

// Reads only the board size and stones of the case; the caller compares the expected x0, y0 and
// side.
WindowCut cutFor(const CutCase& c, int staticWindow) {
    engine.boardSize = c.boardSize;
    engine.staticWindow = staticWindow;
    engine.moveCount = 0;
    for (auto [x, y] : c.stones) engine.gameMoves[engine.moveCount++] = moveCode(x, y);
    return cutWindow();
}

TEST(WindowCut, SquaresTheWidenedBoundingBox) {
    // The box is widened by 4 cells and clipped: (7,7) and (9,7) span x 3..13 and y 3..11, so y
    // grows to 2..12 to match side 11.
    const CutCase cases[] = {
        {15, {{7, 7}}, 3, 3, 9},
        {15, {{7, 7}, {9, 7}}, 3, 2, 11},  // grows y0 first, then y1
        {15, {{7, 7}, {12, 7}}, 3, 1, 12}, // x1 clipped at 14
        {15, {{14, 14}}, 10, 10, 5},
        {15, {{0, 0}, {0, 10}}, 0, 0, 15}, // x can only grow upward
        {20, {{2, 3}, {3, 2}}, 0, 0, 8},
    };
    for (const CutCase& c : cases) {
        WindowCut cut = cutFor(c, 0);
        EXPECT_EQ(cut.x0, c.x0) << c.stones.size() << " stones on " << c.boardSize;
        EXPECT_EQ(cut.y0, c.y0) << c.stones.size() << " stones on " << c.boardSize;
        EXPECT_EQ(cut.side, c.side) << c.stones.size() << " stones on " << c.boardSize;
    }
    engine.staticWindow = 1;
}

TEST(WindowCut, StaticWindowIsTheWholeBoard) {
    for (int staticWindow : {1, -1}) {
        WindowCut cut = cutFor({15, {{7, 7}}, 0, 0, 15}, staticWindow);
        EXPECT_EQ(cut.side, 15);
        EXPECT_EQ(cut.x0, 0);
        EXPECT_EQ(cut.y0, 0);
    }
    engine.staticWindow = 1;
}

TEST(WindowCut, EveryStoneLiesInsideTheWindow) {
    // Random records on every board size: the cut must be a square inside the
    // board holding every stone.
    unsigned seed = 12345;
    auto next = [&seed](int bound) {
        // Unsigned arithmetic wraps, and the fixed seed repeats the same records on every run.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(bound));
    };
    for (int trial = 0; trial < 2000; ++trial) {
        // Board sizes run from 5 to 20; stones may coincide, which does not affect the bounds
        // checked.
        CutCase c{5 + next(16), {}, 0, 0, 0};
        int stones = 1 + next(6);
        for (int i = 0; i < stones; ++i) c.stones.push_back({next(c.boardSize), next(c.boardSize)});
        WindowCut cut = cutFor(c, 0);
        ASSERT_GE(cut.x0, 0);
        ASSERT_GE(cut.y0, 0);
        ASSERT_LE(cut.x0 + cut.side, c.boardSize);
        ASSERT_LE(cut.y0 + cut.side, c.boardSize);
        for (auto [x, y] : c.stones) {
            ASSERT_GE(x, cut.x0);
            ASSERT_LT(x, cut.x0 + cut.side);
            ASSERT_GE(y, cut.y0);
            ASSERT_LT(y, cut.y0 + cut.side);
        }
    }
    engine.staticWindow = 1;
}

} // namespace
} // namespace kestrelon
