// The update finds the changed cells by comparing whole rows at once; a cell
// it wrongly takes as changed would make it recompute points no change can
// reach, and a cell it misses would leave stale codes. Every window side is
// tried, since the row comparison reads the cells beyond 16 apart.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

constexpr int POISON = 0x7777;

void poisonLineCodes() {
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < MAX_SIDE; ++x)
            for (int y = 0; y < MAX_SIDE; ++y)
                for (int d = 0; d < VIEW_COUNT; ++d)
                    worker().analysis.lineCodes[s][x][y][d] = POISON;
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
                worker().windowBoard[x][y] = r == 0 ? BLACK : r == 1 ? WHITE : EMPTY;
            }
        invalidateAnalysis();
        updateAnalysis();
        poisonLineCodes();
        updateAnalysis(); // nothing changed
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                ASSERT_EQ(worker().analysis.lineCodes[0][x][y][0], POISON)
                    << "n " << n << " at " << x << "," << y;

        // One cell changes, in the last row and column too.
        for (const int c : {0, n - 1}) {
            const int cx = c, cy = n - 1 - c;
            worker().windowBoard[cx][cy] = worker().windowBoard[cx][cy] == EMPTY ? BLACK : EMPTY;
            poisonLineCodes();
            updateAnalysis();
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < n; ++y) {
                    if (worker().windowBoard[x][y] != EMPTY || onALineThrough(x, y, cx, cy))
                        continue;
                    for (int d = 0; d < VIEW_COUNT; ++d)
                        ASSERT_EQ(worker().analysis.lineCodes[0][x][y][d], POISON)
                            << "n " << n << " change " << cx << "," << cy << " at " << x << ","
                            << y;
                }
            // The changed cell's neighbours on its row were recomputed.
            const int ny = cy > 0 ? cy - 1 : cy + 1;
            if (worker().windowBoard[cx][ny] == EMPTY) {
                EXPECT_NE(worker().analysis.lineCodes[0][cx][ny][0], POISON) << "n " << n;
            }
        }
    }
}

// The points whose line codes a change of (cx, cy) can alter, by the plain
// rule of the walks: along each of the eight directions at most `reach`
// points, every point up to and including the first stone, after it only
// empty points and stones of that stone's colour, stopping at the other colour.
std::vector<std::vector<bool>> plainWalks(int cx, int cy, int n, int reach) {
    std::vector<std::vector<bool>> marked(n, std::vector<bool>(n, false));
    marked[cx][cy] = true;
    const int steps[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    for (const auto& step : steps) {
        int firstStone = EMPTY;
        for (int i = 1; i <= reach; ++i) {
            const int x = cx + i * step[0], y = cy + i * step[1];
            if (x < 0 || y < 0 || x >= n || y >= n) break;
            const int v = worker().windowBoard[x][y];
            if (firstStone != EMPTY && v != EMPTY && v != firstStone) break;
            marked[x][y] = true;
            if (firstStone == EMPTY) firstStone = v;
        }
    }
    return marked;
}

// Exactly the empty points of the walks are recomputed after one change, on
// dense random boards where walks stop at every distance, in every direction
// and at every edge.
TEST(UpdateAnalysis, OneChangeRecomputesExactlyTheWalkedPoints) {
    std::mt19937 rng(31415);
    for (test::Rule rule : {test::Rule::Free, test::Rule::Exact}) {
        test::setRule(rule);
        for (int round = 0; round < 40; ++round) {
            const int n = 5 + int(rng() % 16);
            test::setEmptyWindow(n);
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < n; ++y) {
                    const unsigned r = rng() % 6;
                    worker().windowBoard[x][y] = r == 0 ? BLACK : r == 1 ? WHITE : EMPTY;
                }
            invalidateAnalysis();
            updateAnalysis();
            for (int change = 0; change < 8; ++change) {
                const int cx = int(rng() % unsigned(n)), cy = int(rng() % unsigned(n));
                const int before = worker().windowBoard[cx][cy];
                worker().windowBoard[cx][cy] =
                    before == EMPTY ? (rng() % 2 ? BLACK : WHITE) : EMPTY;
                poisonLineCodes();
                updateAnalysis();
                const auto marked = plainWalks(cx, cy, n, analysisReach());
                for (int x = 0; x < n; ++x)
                    for (int y = 0; y < n; ++y) {
                        if (worker().windowBoard[x][y] != EMPTY) continue;
                        int recomputedViews = 0;
                        for (int d = 0; d < VIEW_COUNT; ++d)
                            recomputedViews += worker().analysis.lineCodes[1][x][y][d] != POISON;
                        const int expected = !marked[x][y] ? 0 : x == cx && y == cy ? 4 : 1;
                        ASSERT_EQ(recomputedViews, expected) << "n " << n << " change " << cx << ","
                                                             << cy << " at " << x << "," << y;
                    }
            }
        }
    }
}

} // namespace
} // namespace kestrelon
