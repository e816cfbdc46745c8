// Renju forbidden points from another solver's test suite, checked against
// forbiddenKind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/rules.h"
#include "support/board_text.h"
#include "support/renju_cases.h"

namespace kestrelon {
namespace {

using test::RenjuCase;
using test::RenjuVerdict;

// The -1 works as a wildcard: the caller sees want < 0 and then asks only for some kind other than
// FORBID_NONE. The three constants must therefore stay non-negative.
int expectedKind(const std::string& kind) {
    if (kind == "33") return FORBID_DOUBLE_THREE;
    if (kind == "44") return FORBID_DOUBLE_FOUR;
    if (kind == "6") return FORBID_OVERLINE;
    return -1; // any forbidden kind
}

TEST(ForbiddenData, QuintetCasesAgree) {
    const std::vector<RenjuCase> cases =
        test::readRenjuCases(KESTRELON_DATA_DIR "/renju/quintet-forbidden.txt");
    ASSERT_EQ(cases.size(), 21u);
    int forbiddenPoints = 0, allowedPoints = 0;
    for (const RenjuCase& c : cases) {
        test::setRule(test::Rule::Renju);
        test::setWindow(c.rows);
        LineBoard board{};
        buildLineBoard(board);
        // One board serves the whole case, so a trial stone left behind by one query would distort
        // the next. This copy lets the memcmp after the last query show it.
        const LineBoard before = board;
        const int n = worker().windowSide;
        const GameRule renju = test::gameRule(test::Rule::Renju);
        // Indexed y * n + x and sized for the largest window. Only forbidden points are marked, so
        // the allowed ones are simply judged again in the complete pass.
        std::vector<bool> listed(MAX_CELLS, false);

        for (const RenjuVerdict& v : c.forbidden) {
            ASSERT_EQ(worker().windowBoard[v.x][v.y], EMPTY) << c.id;
            const int kind = forbiddenKind(board, v.x, v.y, n, renju);
            const int want = expectedKind(v.kind);
            if (want < 0) {
                EXPECT_NE(kind, FORBID_NONE) << c.id << " at " << v.x << "," << v.y;
            } else {
                EXPECT_EQ(kind, want) << c.id << " at " << v.x << "," << v.y;
            }
            listed[v.y * n + v.x] = true;
            ++forbiddenPoints;
        }
        for (const RenjuVerdict& v : c.allowed) {
            ASSERT_EQ(worker().windowBoard[v.x][v.y], EMPTY) << c.id;
            EXPECT_EQ(forbiddenKind(board, v.x, v.y, n, renju), FORBID_NONE)
                << c.id << " at " << v.x << "," << v.y;
            ++allowedPoints;
        }
        // Only a case marked complete lets silence count as a verdict: there an empty point not
        // listed as forbidden must be FORBID_NONE.
        if (c.complete) {
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    if (worker().windowBoard[x][y] != EMPTY || listed[y * n + x]) continue;
                    EXPECT_EQ(forbiddenKind(board, x, y, n, renju), FORBID_NONE)
                        << c.id << " unlisted " << x << "," << y;
                }
        }
        EXPECT_EQ(std::memcmp(&board, &before, sizeof(LineBoard)), 0) << c.id;
    }
    // Fixed totals catch a reader that drops verdicts, because the loops above pass without a
    // check when their lists are empty.
    EXPECT_EQ(forbiddenPoints, 12);
    EXPECT_EQ(allowedPoints, 13);
}

} // namespace
} // namespace kestrelon
