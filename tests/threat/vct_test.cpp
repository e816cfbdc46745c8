// The threat search by threes: wins it must find, wins it must not claim
// (a forbidden fork, a three the defender outruns with fours of its own),
// and the state it must leave as it found it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "search/tt.h"
#include "support/board_text.h"
#include "support/random_stones.h"
#include "support/search_setup.h"
#include "support/threat_setup.h"
#include "threat/vct.h"

namespace kestrelon {
namespace {

using Rows = std::vector<std::string>;
using test::Rule;

constexpr int THREES = 4;
constexpr int64_t BUDGET = 200000;

// The window as a search root: the analysis fresh, the position keyed (the
// memo tells positions apart by the keys of a started game).
void prepareRoot(Rule rule, const Rows& rows) {
    test::freshGame();
    test::prepareThreatSearch(rule, rows);
    worker().searchPly = 0;
    invalidateAnalysis();
    updateAnalysis();
    worker().positionHash = windowHash();
}

int sideToMove() {
    return worker().windowStones % 2 == 0 ? BLACK : WHITE;
}

// Black to move can make two open threes at once at (8, 7): the row
// 6..8 of y = 7 and the column 5..7 of x = 8. White's four stones stand
// apart and make nothing, unless row 12 is given: then three of them stand
// there, and the fourth in the corner.
Rows forkPosition(const char* whiteRow12 = nullptr) {
    Rows rows(15, "...............");
    rows[5] = "........X......";
    rows[6] = "........X......";
    rows[7] = "......XX.......";
    rows[12] = whiteRow12 ? whiteRow12 : "O....O....O....";
    rows[14] = "O..............";
    return rows;
}

// The fork, with a white three closed by a black stone: white has two
// counter-fours, each answered by one block (white's corner stone on the
// other side keeps the counts even).
Rows counterFourPosition() {
    Rows rows = forkPosition(".XOOO..........");
    rows[14] = "O.............O";
    return rows;
}

TEST(VctSearch, FindsAForkOfTwoThreesThatNoFourWins) {
    prepareRoot(Rule::Free, forkPosition());
    ASSERT_EQ(sideToMove(), BLACK);
    ASSERT_FALSE(vcfSearch(true, BLACK, 8).isWin()) << "no four in sight";
    const VcfResult r = vctSearch(BLACK, THREES, BUDGET);
    ASSERT_TRUE(r.isWin());
    EXPECT_EQ(r.move(), test::pointCode(8, 7));
}

TEST(VctSearch, NeedsAThreeToSpendOnTheFork) {
    prepareRoot(Rule::Free, forkPosition());
    EXPECT_FALSE(vctSearch(BLACK, 0, BUDGET).isWin());
}

TEST(VctSearch, ClaimsNoWinByAForkForbiddenToBlackUnderRenju) {
    prepareRoot(Rule::Renju, forkPosition());
    const VcfResult r = vctSearch(BLACK, THREES, BUDGET);
    EXPECT_FALSE(r.isWin() && r.move() == test::pointCode(8, 7)) << "a double three";
}

// White's own open three in row 12 answers the fork: its open four comes
// before either of black's.
TEST(VctSearch, ClaimsNoWinWhereTheDefenderOutrunsTheThreesWithFours) {
    prepareRoot(Rule::Free, forkPosition(".....OOO......."));
    ASSERT_EQ(sideToMove(), BLACK);
    EXPECT_FALSE(vctSearch(BLACK, THREES, BUDGET).isWin());
}

// A closed white three gives one counter-four, which black blocks, and the
// fork still wins.
TEST(VctSearch, WinsThroughCounterFoursThatLeaveTheForkStanding) {
    prepareRoot(Rule::Free, counterFourPosition());
    ASSERT_EQ(sideToMove(), BLACK);
    const VcfResult r = vctSearch(BLACK, THREES, BUDGET);
    ASSERT_TRUE(r.isWin());
    EXPECT_EQ(r.move(), test::pointCode(8, 7));
}

TEST(VctSearch, LeavesTheBoardAnalysisAndKeyAsItFoundThem) {
    prepareRoot(Rule::Free, counterFourPosition());
    const Rows before = test::windowRows();
    const uint64_t hash = worker().positionHash;
    const int stones = worker().windowStones;
    std::vector<unsigned char> analysis(sizeof(AnalysisState));
    std::memcpy(analysis.data(), &worker().analysis, analysis.size());
    vctSearch(sideToMove(), THREES, BUDGET);
    EXPECT_EQ(test::windowRows(), before);
    EXPECT_EQ(worker().positionHash, hash);
    EXPECT_EQ(worker().windowStones, stones);
    EXPECT_EQ(std::memcmp(analysis.data(), &worker().analysis, analysis.size()), 0);
}

TEST(VctSearch, IsUndecidedWhenTheBudgetRunsOut) {
    prepareRoot(Rule::Free, forkPosition());
    EXPECT_TRUE(vctSearch(BLACK, THREES, 1).isUndecided());
    EXPECT_LE(vctNodesOfLastSearch(), 2);
}

// A lone three is blocked at either end (or beyond): no win, however many
// threes the attacker may spend.
TEST(VctSearch, ClaimsNoWinByALoneThree) {
    Rows rows = forkPosition();
    rows[5] = rows[6] = "...............";
    rows[0] = "X.............X";
    prepareRoot(Rule::Free, rows);
    ASSERT_EQ(sideToMove(), BLACK);
    EXPECT_FALSE(vctSearch(BLACK, THREES, BUDGET).isWin());
}

TEST(VctSearch, ProvesNoWinWhereTheAttackerHasNoThreat) {
    Rows rows(15, "...............");
    rows[7] = ".......X.......";
    rows[3] = "...O...........";
    rows[11] = "...........X...";
    prepareRoot(Rule::Free, rows);
    ASSERT_EQ(sideToMove(), WHITE);
    EXPECT_TRUE(vctSearch(WHITE, THREES, BUDGET).isNoWin());
}

bool holdsARowOfFive() {
    const int n = worker().windowSide;
    constexpr int DIRS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int stone = worker().windowBoard[x][y];
            if (stone == EMPTY) continue;
            for (const auto& d : DIRS) {
                int run = 1;
                for (int u = x + d[0], v = y + d[1];
                     u >= 0 && u < n && v >= 0 && v < n && worker().windowBoard[u][v] == stone;
                     u += d[0], v += d[1])
                    ++run;
                if (run >= 5) return true;
            }
        }
    return false;
}

bool facesAFour(int side) {
    const int n = worker().windowSide;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (worker().windowBoard[x][y] == EMPTY &&
                worker().analysis.threatLevels[sideIndex(-side)][x][y] == LEVEL_FIVE)
                return true;
    return false;
}

// With no threes to spend, the search is one for wins by fours, which the
// separate threat search by fours answers on its own line board: where that
// one finds a win this one must find one, and where that one has followed
// every line of fours to its end this one must find none. Not where the
// attacker must first block a four: then this search may still win by a
// three already on the board, which a search by fours alone cannot play.
TEST(VctSearch, WithoutThreesAgreesWithTheSearchByFoursOnRandomPositions) {
    const Rule rules[] = {Rule::Free, Rule::Exact, Rule::Renju};
    std::mt19937 rng(20270102);
    int wins = 0, compared = 0;
    for (int round = 0; round < 600; ++round) {
        const Rule rule = rules[round % 3];
        test::freshGame();
        test::setRule(rule);
        test::placeRandomStones(rng, 15, 16 + round % 24, 3, 11);
        if (holdsARowOfFive()) continue;
        prepareRoot(rule, test::windowRows());
        const int side = sideToMove();
        if (facesAFour(side)) continue;
        const VcfResult byFours = vcfSearch(true, side, 8);
        const VcfResult byThrees = vctSearch(side, 0, 1000000);
        const std::string where = "round " + std::to_string(round);
        if (byFours.isWin()) {
            ++wins;
            EXPECT_TRUE(byThrees.isWin()) << where;
        }
        if (byFours.isNoWin()) {
            EXPECT_FALSE(byThrees.isWin()) << where;
        }
        if (byThrees.isWin()) {
            const WindowPoint at = windowPointOf(byThrees.move(), 15);
            EXPECT_EQ(worker().windowBoard[at.x][at.y], EMPTY) << where;
        }
        compared += !byFours.isUndecided();
    }
    EXPECT_GT(wins, 20);
    EXPECT_GT(compared, 300);
}

} // namespace
} // namespace kestrelon
