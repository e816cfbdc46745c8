// No path to an answer may pick a point forbidden to black under renju while
// a legal point exists: the root defence filter, the fallback chooser and the
// search of the whole board for a free point.
#include "think/legal_points.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "eval/rules.h"
#include "support/board_text.h"
#include "support/forced_foul.h"
#include "support/threat_setup.h"
#include "think/fallback.h"
#include "think/root_defence.h"
#include "threat/vcf.h"

namespace kestrelon {
namespace {

using test::Rule;

bool forbiddenToBlack(int x, int y) {
    LineBoard lines;
    buildLineBoard(lines);
    return forbiddenKind(lines, x, y, worker().windowSide, test::gameRule(Rule::Renju)) !=
           FORBID_NONE;
}

struct FoulCase {
    const char* name;
    const char* record;
    int x, y; // white's only five point, forbidden to black
};

const FoulCase FOUL_CASES[] = {
    {"game after 70 stones", test::FORCED_FOUL_RECORD, test::FORCED_FOUL_X, test::FORCED_FOUL_Y},
    {"the four and the overline alone", test::SMALL_FORCED_FOUL_RECORD, test::FORCED_FOUL_X,
     test::FORCED_FOUL_Y},
    {"a double three after 26 stones", test::DOUBLE_THREE_FOUL_RECORD, test::DOUBLE_THREE_FOUL_X,
     test::DOUBLE_THREE_FOUL_Y},
};

void setRecordWindow(Rule rule, const char* record) {
    test::prepareThreatSearch(rule, test::recordRows(record, 15));
    invalidateAnalysis();
    updateAnalysis();
}

TEST(LegalPoints, TheFilterNeverAllowsAForbiddenBlock) {
    for (const FoulCase& c : FOUL_CASES) {
        SCOPED_TRACE(c.name);
        setRecordWindow(Rule::Renju, c.record);
        ASSERT_EQ(worker().windowStones % 2, 0) << "black to move";
        ASSERT_TRUE(forbiddenToBlack(c.x, c.y));
        ASSERT_TRUE(vcfSearch(true, WHITE, 7).isWin());
        rootDefenceFilter(BLACK, true);
        // Every legal move loses to the five: nothing is left to search.
        EXPECT_EQ(worker().rootAllowed[c.x][c.y], 0);
        EXPECT_EQ(worker().rootAllowedCount, 0);
    }
}

TEST(LegalPoints, WithoutAThreatTheFilterStillLeavesOutForbiddenPoints) {
    // White's stones stand far away: nothing threatens, and only the overline
    // point is held back from black.
    setRecordWindow(Rule::Renju, "4,8 0,12 5,7 14,14 6,6 14,12 8,4 12,14 9,3 0,14");
    ASSERT_FALSE(vcfSearch(true, WHITE, 7).isWin());
    rootDefenceFilter(BLACK, false);
    EXPECT_EQ(worker().rootAllowed[7][5], 0);
    EXPECT_EQ(worker().rootAllowedCount, 15 * 15 - 10 - 1);

    // The same stones under free-style: (7, 5) is black's five, and allowed.
    setRecordWindow(Rule::Free, "4,8 0,12 5,7 14,14 6,6 14,12 8,4 12,14 9,3 0,14");
    rootDefenceFilter(BLACK, false);
    EXPECT_EQ(worker().rootAllowed[7][5], 1);
    EXPECT_EQ(worker().rootAllowedCount, 15 * 15 - 10);
}

int fallbackOnFreshThread() {
    int move = -2;
    std::thread([&] { move = fallbackMove(); }).join();
    return move;
}

TEST(LegalPoints, TheFallbackBlocksNowhereForbidden) {
    for (const FoulCase& c : FOUL_CASES) {
        SCOPED_TRACE(c.name);
        setRecordWindow(Rule::Renju, c.record);
        const int move = fallbackOnFreshThread();
        ASSERT_GE(move, 0);
        ASSERT_LT(move, 15 * 15);
        const int x = move % 15, y = move / 15;
        EXPECT_EQ(worker().windowBoard[x][y], EMPTY);
        EXPECT_FALSE(forbiddenToBlack(x, y)) << x << "," << y;
    }
}

// firstLegalBoardPoint reads the game record on the whole board.
void setRecord(Rule rule, const std::string& record) {
    test::setRule(rule);
    engine.boardSize = 15;
    engine.moveCount = 0;
    for (const test::RecordPoint& p : test::recordPoints(record))
        engine.gameMoves[engine.moveCount++] = moveCode(p.x, p.y);
}

TEST(LegalPoints, TheFirstLegalBoardPointSkipsForbiddenOnesForBlackOnly) {
    // Black's (1,0) (2,0) (3,0) and (0,1) (0,2) (0,3): (0,0), the first free
    // point, makes two fours.
    const std::string doubleFour = "1,0 14,14 2,0 14,12 3,0 12,14 0,1 10,10 0,2 10,12 0,3 12,10";
    struct Case {
        Rule rule;
        std::string record;
        int x, y;
    };
    const Case cases[] = {
        {Rule::Renju, doubleFour, 4, 0},          // black to move: (4,0) is a single four
        {Rule::Free, doubleFour, 0, 0},           // no forbidden points
        {Rule::Renju, doubleFour + " 9,9", 0, 0}, // white to move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        setRecord(c.rule, c.record);
        int x = -1, y = -1;
        ASSERT_TRUE(firstLegalBoardPoint(x, y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(LegalPoints, OnlyForbiddenPointsLeftGiveTheFirstFreeOne) {
    // A 6 x 6 board whose two free points, (2, 0) and (3, 5), would both
    // give black six in a row: the foul is forced.
    test::setRule(Rule::Renju);
    engine.boardSize = 6;
    const std::vector<std::string> rows = {"XX.XXX", "OOOOOO", "OXOXOX",
                                           "XOXOXO", "OOOOXO", "XXX.XX"};
    std::vector<int> black, white;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            if (rows[y][x] == 'X') black.push_back(moveCode(x, y));
            if (rows[y][x] == 'O') white.push_back(moveCode(x, y));
        }
    ASSERT_EQ(black.size(), white.size());
    engine.moveCount = 0;
    for (std::size_t i = 0; i < black.size(); ++i) {
        engine.gameMoves[engine.moveCount++] = black[i];
        engine.gameMoves[engine.moveCount++] = white[i];
    }
    int x = -1, y = -1;
    ASSERT_TRUE(firstLegalBoardPoint(x, y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 0);

    // A full board has no point at all.
    engine.gameMoves[engine.moveCount++] = moveCode(2, 0);
    engine.gameMoves[engine.moveCount++] = moveCode(3, 5);
    EXPECT_FALSE(firstLegalBoardPoint(x, y));
}

} // namespace
} // namespace kestrelon
