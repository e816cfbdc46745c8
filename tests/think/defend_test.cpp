// The defence search's root restriction against a plain reference: a move
// stops the threat when the attacker has, after it, no point that makes five
// and none that leaves two five points (a straight four), counted cell by
// cell on the board.
#include "think/defend.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "support/threat_setup.h"
#include "think/root_defence.h"
#include "threat/vcf.h"

namespace kestrelon {
namespace {

using Point = std::pair<int, int>;

// Free-style: five or more of `side` in a row through (x, y).
bool fiveThrough(int x, int y, int side) {
    const int n = worker().windowSide;
    const int directions[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& d : directions) {
        int run = 1;
        for (int sign : {1, -1})
            for (int k = 1;; ++k) {
                const int cx = x + sign * k * d[0], cy = y + sign * k * d[1];
                if (cx < 0 || cx >= n || cy < 0 || cy >= n) break;
                if (worker().windowBoard[cx][cy] != side) break;
                ++run;
            }
        if (run >= 5) return true;
    }
    return false;
}

int fivePointCount(int side) {
    const int n = worker().windowSide;
    int count = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (worker().windowBoard[x][y] != EMPTY) continue;
            worker().windowBoard[x][y] = side;
            count += fiveThrough(x, y, side);
            worker().windowBoard[x][y] = EMPTY;
        }
    return count;
}

// A five to make, or a move that leaves two five points.
bool referenceThreat(int attacker) {
    if (fivePointCount(attacker) > 0) return true;
    const int n = worker().windowSide;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (worker().windowBoard[x][y] != EMPTY) continue;
            worker().windowBoard[x][y] = attacker;
            const bool straightFour = fivePointCount(attacker) >= 2;
            worker().windowBoard[x][y] = EMPTY;
            if (straightFour) return true;
        }
    return false;
}

std::set<Point> referenceStops(int side) {
    std::set<Point> stops;
    const int n = worker().windowSide;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (worker().windowBoard[x][y] != EMPTY) continue;
            worker().windowBoard[x][y] = side;
            if (!referenceThreat(-side)) stops.insert({x, y});
            worker().windowBoard[x][y] = EMPTY;
        }
    return stops;
}

std::set<Point> allowedPoints() {
    std::set<Point> points;
    for (int x = 0; x < worker().windowSide; ++x)
        for (int y = 0; y < worker().windowSide; ++y)
            if (worker().rootAllowed[x][y]) points.insert({x, y});
    return points;
}

// The filter of a move request, then the restriction, as the defence
// search's root gets them. Returns the filter's count.
int restrictRoot(int side) {
    invalidateAnalysis();
    updateAnalysis();
    const bool threatened = vcfSearch(true, -side, 7).isWin();
    updateAnalysis();
    rootDefenceFilter(side, threatened);
    const int filterCount = worker().rootAllowedCount;
    const std::vector<std::string> before = test::windowRows();
    restrictToThreatStops(side);
    EXPECT_EQ(test::windowRows(), before);
    return filterCount;
}

struct DefendCase {
    const char* name;
    std::vector<std::string> rows; // black to move
    bool threat;
    int stopCount; // the reference's stops; every move when there is no threat
};

const DefendCase CASES[] = {
    {"a closed four",
     {"..........", "..........", ".XOOOO....", "..........", "....X.....", "......X...",
      "..........", "..........", "X.........", ".........."},
     true,
     1},
    {"an open three",
     {"..........", "..........", "..........", "...OOO....", "..........", "....X.....",
      "..........", "........X.", "..........", "X........."},
     true,
     2},
    {"a split three",
     {"..........", "..........", "..........", "...OO.O...", "..........", "....X.....",
      "..........", "........X.", "..........", "X........."},
     true,
     3},
    {"no threat",
     {"..........", "..........", "..........", "...OO.....", "..........", "....XX....",
      "..........", "..........", "..........", ".........."},
     false,
     100 - 4},
};

TEST(Defend, TheRootKeepsExactlyTheMovesThatStopTheThreat) {
    for (const DefendCase& c : CASES) {
        SCOPED_TRACE(c.name);
        test::prepareThreatSearch(test::Rule::Free, c.rows);
        ASSERT_EQ(worker().windowStones % 2, 0) << "black to move";
        updateAnalysis();
        EXPECT_EQ(threatensOnWindow(WHITE), c.threat);
        EXPECT_EQ(referenceThreat(WHITE), c.threat);
        restrictRoot(BLACK);
        const std::set<Point> expected = c.threat ? referenceStops(BLACK) : allowedPoints();
        EXPECT_EQ(int(expected.size()), c.stopCount);
        EXPECT_EQ(allowedPoints(), expected);
        EXPECT_EQ(worker().rootAllowedCount, int(expected.size()));
    }
}

TEST(Defend, AnUnstoppableThreatLeavesTheFiltersMoves) {
    // Two open threes of white's: no single stone stops both. With the threat
    // search the filter already sees the loss and allows nothing; without it
    // every empty point; the restriction takes nothing away from either.
    const std::vector<std::string> rows = {"..........", ".OOO......", "..........", "..........",
                                           "......O...", "......O...", "......O...", "..........",
                                           "X.....X...", "X...X....."};
    for (int computeVcf : {1, 0}) {
        SCOPED_TRACE(computeVcf);
        test::prepareThreatSearch(test::Rule::Free, rows);
        engine.computeVcf = computeVcf;
        ASSERT_EQ(worker().windowStones % 2, 0);
        ASSERT_TRUE(referenceStops(BLACK).empty());
        const int filterCount = restrictRoot(BLACK);
        EXPECT_EQ(filterCount, computeVcf ? 0 : 100 - 10);
        EXPECT_EQ(worker().rootAllowedCount, filterCount);
    }
    engine.computeVcf = 1;
}

} // namespace
} // namespace kestrelon
