// The update finds the changed cells by comparing whole rows at once; a cell
// it wrongly takes as changed would make it recompute points no change can
// reach, and a cell it misses would leave stale codes. Every window side is
// tried, since the row comparison reads the cells beyond 16 apart.
#include <gtest/gtest.h>

#include <random>

#include "Value/analysis.h"
#include "core/engine_state.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

constexpr int POISON = 0x7777;

void poisonLineCodes() {
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < MAX_SIDE; ++x)
            for (int y = 0; y < MAX_SIDE; ++y)
                for (int d = 0; d < VIEW_COUNT; ++d) engine.analysis.lineCodes[s][x][y][d] = POISON;
}

bool onALineThrough(int x, int y, int cx, int cy) {
    return x == cx || y == cy || x + y == cx + cy || x - y == cx - cy;
}

TEST(UpdateAnalysis, RecomputesOnlyPointsOnTheLinesOfTheChangedCell) {
    std::mt19937 rng(2718);
    test::setRule(test::Rule::Exact);
    for (int n = 5; n <= MAX_SIDE; ++n) {
        test::setEmptyWindow(n);
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                const unsigned r = rng() % 8;
                engine.windowBoard[x][y] = r == 0 ? BLACK : r == 1 ? WHITE : EMPTY;
            }
        invalidateAnalysis();
        updateAnalysis();
        poisonLineCodes();
        updateAnalysis(); // nothing changed
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                ASSERT_EQ(engine.analysis.lineCodes[0][x][y][0], POISON)
                    << "n " << n << " at " << x << "," << y;

        // One cell changes, in the last row and column too.
        for (const int c : {0, n - 1}) {
            const int cx = c, cy = n - 1 - c;
            engine.windowBoard[cx][cy] = engine.windowBoard[cx][cy] == EMPTY ? BLACK : EMPTY;
            poisonLineCodes();
            updateAnalysis();
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < n; ++y) {
                    if (engine.windowBoard[x][y] != EMPTY || onALineThrough(x, y, cx, cy)) continue;
                    for (int d = 0; d < VIEW_COUNT; ++d)
                        ASSERT_EQ(engine.analysis.lineCodes[0][x][y][d], POISON)
                            << "n " << n << " change " << cx << "," << cy << " at " << x << ","
                            << y;
                }
            // The changed cell's neighbours on its row were recomputed.
            const int ny = cy > 0 ? cy - 1 : cy + 1;
            if (engine.windowBoard[cx][ny] == EMPTY) {
                EXPECT_NE(engine.analysis.lineCodes[0][cx][ny][0], POISON) << "n " << n;
            }
        }
    }
}

} // namespace
} // namespace kestrelon
