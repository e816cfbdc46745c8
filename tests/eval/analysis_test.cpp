#include "eval/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/patterns.h"
#include "eval/rules.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

using test::Rule;
using test::setRule;
using test::setWindow;

void analyseAfresh() {
    invalidateAnalysis();
    updateAnalysis();
}

// The first difference between the incremental analysis and one made from
// scratch on the same board, or "" when they agree on every empty point.
std::string differenceFromFreshAnalysis() {
    static AnalysisState incremental;
    incremental = worker().analysis;
    const std::vector<int> list = worker().doubleThreeList;
    const std::vector<int> previous = worker().previousDoubleThreeList;
    analyseAfresh();
    const AnalysisState& fresh = worker().analysis;

    std::ostringstream out;
    const int n = worker().windowSide;
    for (int x = 0; x < n && out.tellp() == 0; ++x)
        for (int y = 0; y < n && out.tellp() == 0; ++y) {
            if (incremental.cachedBoard[x][y] != worker().windowBoard[x][y]) {
                out << "cachedBoard at " << x << "," << y;
                break;
            }
            if (worker().windowBoard[x][y] != EMPTY) continue;
            for (int s = 0; s < 2; ++s) {
                for (int d = 0; d < 4; ++d)
                    if (incremental.lineCodes[s][x][y][d] != fresh.lineCodes[s][x][y][d])
                        out << "lineCode side " << s << " at " << x << "," << y << " view " << d
                            << ": " << incremental.lineCodes[s][x][y][d] << " instead of "
                            << fresh.lineCodes[s][x][y][d] << "; ";
                if (incremental.comboCodes[s][x][y] != fresh.comboCodes[s][x][y])
                    out << "comboCode side " << s << " at " << x << "," << y << "; ";
                if (incremental.threatLevels[s][x][y] != fresh.threatLevels[s][x][y])
                    out << "threatLevel side " << s << " at " << x << "," << y << "; ";
            }
        }
    std::vector<int> incrementalList = list;
    std::vector<int> freshList = worker().doubleThreeList;
    std::sort(incrementalList.begin(), incrementalList.end());
    std::sort(freshList.begin(), freshList.end());
    if (out.tellp() == 0 && incrementalList != freshList) out << "double-three list";

    worker().analysis = incremental;
    worker().doubleThreeList = list;
    worker().previousDoubleThreeList = previous;
    return out.str();
}

// What summarisePoint must store for side s at an empty point, from the
// point's line codes by the plain rule; under renju a black double three is
// judged by forbiddenKind on a line board built afresh from the window.
struct Expected {
    int combo, level;
};

Expected plainSummary(int s, int x, int y, LineBoard& freshLines) {
    const int* codes = worker().analysis.lineCodes[s][x][y];
    int values[4];
    int level = LEVEL_NONE, threes = 0, fours = 0, fives = 0, overlines = 0;
    for (int d = 0; d < 4; ++d) {
        const int cls = lineCodeClass(codes[d]), count = lineCodeCount(codes[d]);
        values[d] = cls == CLASS_FOUR && count >= 2 ? CLASS_THREE : cls % 13;
        if (cls == CLASS_THREE || cls == CLASS_THREE_STRAIGHT) {
            level = std::max(level, LEVEL_THREE);
            ++threes;
        } else if (cls == CLASS_FOUR) {
            level = std::max(level, LEVEL_FOUR);
            fours += count;
        } else if (cls == CLASS_OPEN_FOUR) {
            level = std::max(level, LEVEL_OPEN_FOUR);
            ++fours;
        } else if (cls == CLASS_FIVE) {
            level = LEVEL_FIVE;
            ++fives;
        } else if (cls == CLASS_OVERLINE) {
            ++overlines;
        }
    }
    std::sort(values, values + 4, std::greater<int>());
    const Expected plain = {comboIndex[values[0]][values[1]], level};
    if (s == 1 || !engine.renjuRule || fives > 0) return plain;
    if (fours >= 2 || overlines > 0) return {0, LEVEL_NONE};
    if (threes >= 2 &&
        forbiddenKind(freshLines, x, y, worker().windowSide, ruleInForce()) != FORBID_NONE)
        return {0, LEVEL_NONE};
    return plain;
}

// The first empty point whose stored code or level differs from the plain
// summary of its line codes, or "".
std::string differenceFromPlainSummaries() {
    LineBoard freshLines;
    buildLineBoard(freshLines);
    const int n = worker().windowSide;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (worker().windowBoard[x][y] != EMPTY) continue;
            for (int s = 0; s < 2; ++s) {
                const Expected e = plainSummary(s, x, y, freshLines);
                if (worker().analysis.comboCodes[s][x][y] != e.combo ||
                    worker().analysis.threatLevels[s][x][y] != e.level) {
                    std::ostringstream out;
                    out << "summary side " << s << " at " << x << "," << y;
                    return out.str();
                }
            }
        }
    return "";
}

// Random stones, placed mostly near other stones so that threes, fours and
// renju double threes arise, and removed again now and then.
class RandomPlay {
  public:
    RandomPlay(int n, unsigned seed) : n_(n), rng_(seed) {}

    void changeOneCell() {
        std::vector<int> stones;
        for (int x = 0; x < n_; ++x)
            for (int y = 0; y < n_; ++y)
                if (worker().windowBoard[x][y] != EMPTY) stones.push_back(x * MAX_SIDE + y);
        const int stoneCap = n_ * n_ * 2 / 5;
        const bool remove = !stones.empty() && (int(stones.size()) >= stoneCap || draw(4) == 0);
        if (remove) {
            const int cell = stones[draw(int(stones.size()))];
            worker().windowBoard[cell / MAX_SIDE][cell % MAX_SIDE] = EMPTY;
            return;
        }
        for (;;) {
            int x = draw(n_);
            int y = draw(n_);
            if (!stones.empty() && draw(4) != 0) {
                const int near = stones[draw(int(stones.size()))];
                x = std::clamp(near / MAX_SIDE + draw(5) - 2, 0, n_ - 1);
                y = std::clamp(near % MAX_SIDE + draw(5) - 2, 0, n_ - 1);
            }
            if (worker().windowBoard[x][y] != EMPTY) continue;
            worker().windowBoard[x][y] = draw(2) == 0 ? BLACK : WHITE;
            return;
        }
    }

    int draw(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(rng_); }

  private:
    int n_;
    std::mt19937 rng_;
};

struct PropertyCounts {
    int doubleThrees = 0;
    int withheld = 0;
};

void countRenjuEvents(PropertyCounts& counts) {
    counts.doubleThrees += int(worker().doubleThreeList.size());
    const int n = worker().windowSide;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (worker().windowBoard[x][y] == EMPTY && worker().analysis.comboCodes[0][x][y] == 0)
                ++counts.withheld;
}

TEST(UpdateAnalysis, IncrementalEqualsFreshAfterEveryChange) {
    for (Rule rule : {Rule::Free, Rule::Exact, Rule::Renju}) {
        PropertyCounts counts;
        // A smaller side again after the largest: whatever an update keeps
        // between calls must follow a change of the window side.
        int round = 0;
        for (int n : {5, 9, 15, 20, 9}) {
            setRule(rule);
            test::setEmptyWindow(n);
            worker().doubleThreeList.clear();
            worker().previousDoubleThreeList.clear();
            analyseAfresh();
            RandomPlay play(n, 1000u * n + 100u * unsigned(round++) + unsigned(rule));
            for (int step = 0; step < 400; ++step) {
                // Mostly one change per update, as in the search; sometimes
                // several, as after a stone taken back without an update.
                const int changes = play.draw(4) == 0 ? 2 + play.draw(3) : 1;
                for (int c = 0; c < changes; ++c) play.changeOneCell();
                updateAnalysis();
                const std::string difference = differenceFromFreshAnalysis();
                ASSERT_EQ(difference, "")
                    << "rule " << int(rule) << " side " << n << " step " << step;
                ASSERT_EQ(differenceFromPlainSummaries(), "")
                    << "rule " << int(rule) << " side " << n << " step " << step;
                if (rule == Rule::Renju) countRenjuEvents(counts);
            }
        }
        if (rule == Rule::Renju) {
            // The renju path must actually have been exercised.
            EXPECT_GT(counts.doubleThrees, 0);
            EXPECT_GT(counts.withheld, 0);
        }
    }
}

constexpr int POISON = 0x7777;

// Marks every line code of every empty point as stale, so that a test can see
// which ones an update recomputes.
void poisonLineCodes() {
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < MAX_SIDE; ++x)
            for (int y = 0; y < MAX_SIDE; ++y)
                for (int d = 0; d < 4; ++d) worker().analysis.lineCodes[s][x][y][d] = POISON;
}

bool recomputed(int x, int y, int view) {
    return worker().analysis.lineCodes[0][x][y][view] != POISON &&
           worker().analysis.lineCodes[1][x][y][view] != POISON;
}

bool untouched(int x, int y, int view) {
    return worker().analysis.lineCodes[0][x][y][view] == POISON &&
           worker().analysis.lineCodes[1][x][y][view] == POISON;
}

// A 12-wide window whose row y = 5 is given; all else empty.
void setRowWindow(const std::string& row) {
    std::vector<std::string> rows(12, std::string(12, '.'));
    rows[5] = row;
    setWindow(rows);
}

TEST(UpdateAnalysis, NoChangeRecomputesNothing) {
    for (Rule rule : {Rule::Free, Rule::Exact}) {
        setRule(rule);
        setRowWindow("..XO.X.OO...");
        analyseAfresh();
        poisonLineCodes();
        updateAnalysis();
        for (int x = 0; x < 12; ++x)
            for (int y = 0; y < 12; ++y)
                for (int d = 0; d < 4; ++d) ASSERT_TRUE(untouched(x, y, d)) << x << "," << y;
    }
}

TEST(UpdateAnalysis, WalkStopsAtTheFirstStoneOfTheOtherColour) {
    setRule(Rule::Exact); // reach 5
    // The stone goes on x = 1. To its right: white, empty, black, empty, empty.
    setRowWindow("...O.X......");
    analyseAfresh();
    poisonLineCodes();
    worker().windowBoard[1][5] = BLACK;
    updateAnalysis();
    EXPECT_TRUE(recomputed(2, 5, 1));
    EXPECT_TRUE(recomputed(4, 5, 1)); // beyond the white stone
    EXPECT_TRUE(untouched(6, 5, 1));  // beyond the black stone that stopped the walk
    EXPECT_TRUE(recomputed(0, 5, 1)); // the other direction
    EXPECT_TRUE(untouched(4, 5, 0));  // only the walk's own view
    EXPECT_TRUE(recomputed(1, 4, 0));
    EXPECT_TRUE(recomputed(2, 6, 3));
    EXPECT_TRUE(recomputed(0, 6, 2));

    // Black first: the walk goes on over black and empty and stops at white.
    setRowWindow("..XX.O......");
    analyseAfresh();
    poisonLineCodes();
    worker().windowBoard[1][5] = WHITE;
    updateAnalysis();
    EXPECT_TRUE(recomputed(4, 5, 1));
    EXPECT_TRUE(untouched(6, 5, 1));
}

TEST(UpdateAnalysis, ReachIsFourUnderFreeStyleAndFiveOtherwise) {
    for (Rule rule : {Rule::Free, Rule::Exact, Rule::Renju}) {
        setRule(rule);
        setRowWindow("............");
        analyseAfresh();
        poisonLineCodes();
        worker().windowBoard[1][5] = WHITE;
        updateAnalysis();
        const int reach = rule == Rule::Free ? 4 : 5;
        EXPECT_EQ(analysisReach(), reach);
        EXPECT_TRUE(recomputed(1 + reach, 5, 1)) << int(rule);
        EXPECT_TRUE(untouched(2 + reach, 5, 1)) << int(rule);
        EXPECT_TRUE(recomputed(1 + reach, 5 + reach, 3)) << int(rule);
        EXPECT_TRUE(untouched(2 + reach, 6 + reach, 3)) << int(rule);
    }
}

TEST(UpdateAnalysis, RemovedStoneIsAnalysedAgain) {
    setRule(Rule::Free);
    setRowWindow("...XXXX.....");
    analyseAfresh();
    worker().windowBoard[6][5] = EMPTY;
    updateAnalysis();
    // Before: (2,5) and (7,5) made five. After: an open four and a four.
    EXPECT_EQ(worker().analysis.threatLevels[0][6][5], LEVEL_OPEN_FOUR);
    EXPECT_EQ(worker().analysis.threatLevels[0][2][5], LEVEL_OPEN_FOUR);
    EXPECT_EQ(worker().analysis.threatLevels[0][7][5], LEVEL_FOUR);
    EXPECT_EQ(worker().analysis.threatLevels[1][6][5], LEVEL_NONE);
}

TEST(InvalidateAnalysis, EveryWindowCellDiffers) {
    setRowWindow("..XO.X.OO...");
    invalidateAnalysis();
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y)
            EXPECT_NE(worker().analysis.cachedBoard[x][y], worker().windowBoard[x][y]);
}

TEST(AnalysePointLine, LeavesTheWindowBoardAsItWas) {
    setRule(Rule::Free);
    const std::vector<std::string> rows = {
        "X....", ".O...", "..X..", "...O.", ".....",
    };
    setWindow(rows);
    for (int d = 0; d < 4; ++d) analysePointLine(4, 4, d);
    EXPECT_EQ(test::windowRows(), rows);
    // The main diagonal toward (3,3) is blocked at once; the column and the
    // row are the same four empty cells and an edge.
    EXPECT_EQ(worker().analysis.lineCodes[0][4][4][3], 0);
    EXPECT_NE(worker().analysis.lineCodes[0][4][4][0], 0);
    EXPECT_EQ(worker().analysis.lineCodes[0][4][4][0], worker().analysis.lineCodes[0][4][4][1]);
}

// A 15-wide window with one row of stones on y = 7; the tested point lies on
// it with x in 5 .. 9, so its other three lines are empty, open ones (class 2).
struct SummaryCase {
    Rule rule;
    const char* row;
    int x;
    int side;
    int level;
    int combo;
};

TEST(SummarisePoint, ThreatLevelsAndComboCodes) {
    const SummaryCase cases[] = {
        {Rule::Free, "...XXXX........", 7, 0, LEVEL_FIVE, comboIndex[12][2]},
        {Rule::Free, "....XXX........", 7, 0, LEVEL_OPEN_FOUR, comboIndex[11][2]},
        {Rule::Free, "...OXXX........", 7, 0, LEVEL_FOUR, comboIndex[10][2]},
        {Rule::Free, ".....X.X.......", 6, 0, LEVEL_THREE, comboIndex[9][2]},
        {Rule::Free, "....OXX........", 7, 0, LEVEL_NONE, comboIndex[7][2]},
        {Rule::Free, "...............", 7, 0, LEVEL_NONE, comboIndex[2][2]},
        // Two five points in one line enter the combination as a three.
        {Rule::Free, "...X.X.X.X.....", 6, 0, LEVEL_FOUR, comboIndex[8][2]},
        {Rule::Free, "...OOOO........", 7, 1, LEVEL_FIVE, comboIndex[12][2]},
        // An overline is no five under exact five and enters as class 0.
        {Rule::Exact, "..XXX.XX.......", 5, 0, LEVEL_NONE, comboIndex[2][2]},
        {Rule::Exact, "..OOO.OO.......", 5, 1, LEVEL_NONE, comboIndex[2][2]},
        {Rule::Free, "..XXX.XX.......", 5, 0, LEVEL_FIVE, comboIndex[12][2]},
    };
    for (const SummaryCase& c : cases) {
        setRule(c.rule);
        std::vector<std::string> rows(15, std::string(15, '.'));
        rows[7] = c.row;
        setWindow(rows);
        analyseAfresh();
        EXPECT_EQ(worker().analysis.threatLevels[c.side][c.x][7], c.level) << c.row;
        EXPECT_EQ(worker().analysis.comboCodes[c.side][c.x][7], c.combo) << c.row;
    }
}

std::vector<std::string> board15(std::initializer_list<std::pair<int, std::string>> rows) {
    std::vector<std::string> b(15, std::string(15, '.'));
    for (const auto& [y, row] : rows) b[y] = row;
    return b;
}

TEST(SummarisePoint, RenjuWithholdsDoubleFourButNotFive) {
    setRule(Rule::Renju);
    // Two fours in two lines through (7,7): horizontal and vertical.
    setWindow(board15({{3, ".......O......."},
                       {4, ".......X......."},
                       {5, ".......X......."},
                       {6, ".......X......."},
                       {7, "...OXXX........"}}));
    analyseAfresh();
    EXPECT_EQ(worker().analysis.comboCodes[0][7][7], 0);
    EXPECT_EQ(worker().analysis.threatLevels[0][7][7], LEVEL_NONE);

    // Two fours in one line: X.X[.]X.X.
    setWindow(board15({{7, "...X.X.X.X....."}}));
    analyseAfresh();
    ASSERT_EQ(worker().analysis.lineCodes[0][6][7][1], CLASS_FOUR * 65536 + 2);
    EXPECT_EQ(worker().analysis.comboCodes[0][6][7], 0);

    // The same double four plus a five: a five is never forbidden.
    setWindow(board15({{3, ".......O...X..."},
                       {4, ".......X..X...."},
                       {5, ".......X.X....."},
                       {6, ".......XX......"},
                       {7, "...OXXX........"}}));
    analyseAfresh();
    EXPECT_EQ(worker().analysis.threatLevels[0][7][7], LEVEL_FIVE);
    EXPECT_EQ(worker().analysis.comboCodes[0][7][7], comboIndex[12][10]);

    // White is never withheld: the same double four for white.
    setWindow(board15({{3, ".......X......."},
                       {4, ".......O......."},
                       {5, ".......O......."},
                       {6, ".......O......."},
                       {7, "...XOOO........"}}));
    analyseAfresh();
    EXPECT_EQ(worker().analysis.comboCodes[1][7][7], comboIndex[10][10]);
    EXPECT_EQ(worker().analysis.threatLevels[1][7][7], LEVEL_FOUR);
}

TEST(SummarisePoint, RenjuWithholdsOverlineForBlackOnly) {
    setRule(Rule::Renju);
    setWindow(board15({{7, "..XXX.XX......."}}));
    analyseAfresh();
    EXPECT_EQ(lineCodeClass(worker().analysis.lineCodes[0][5][7][1]), CLASS_OVERLINE);
    EXPECT_EQ(worker().analysis.comboCodes[0][5][7], 0);
    setWindow(board15({{7, "..OOO.OO......."}}));
    analyseAfresh();
    EXPECT_EQ(worker().analysis.threatLevels[1][5][7], LEVEL_FIVE);
    // Under exact five the overline is no five, but nothing is withheld.
    setRule(Rule::Exact);
    setWindow(board15({{7, "..XXX.XX......."}}));
    analyseAfresh();
    EXPECT_EQ(worker().analysis.threatLevels[0][5][7], LEVEL_NONE);
    EXPECT_EQ(worker().analysis.comboCodes[0][5][7], comboIndex[2][2]);
}

// (7,7) makes two straight threes for black, row 7 with (5,7), (6,7) and
// column 7 with (7,5), (7,6); but both straight-four points of the row three,
// (4,7) and (8,7), are double fours, so the row three is not real. The stone
// at (1,4) is one of those that make (4,7) a double four.
std::vector<std::string> falseDoubleThree() {
    return board15({{3, "O...........O.."},
                    {4, ".X.........X..."},
                    {5, "..X....X..X...."},
                    {6, "...X...X.X....."},
                    {7, ".....XX........"}});
}

TEST(SummarisePoint, RenjuDoubleThreeIsDecidedByForbiddenKind) {
    setRule(Rule::Renju);
    // (7,7) makes two straight threes: row 7 with (5,7), (6,7) and column 7
    // with (7,5), (7,6).
    const std::vector<std::string> real =
        board15({{5, ".......X......."}, {6, ".......X......."}, {7, ".....XX........"}});
    // The same, but both straight-four points of the row three, (4,7) and
    // (8,7), are double fours for black: the row three is not real.
    const std::vector<std::string> falseThree = falseDoubleThree();
    for (bool isReal : {true, false}) {
        setWindow(isReal ? real : falseThree);
        worker().doubleThreeList.clear();
        analyseAfresh();
        const int* codes = worker().analysis.lineCodes[0][7][7];
        ASSERT_EQ(lineCodeClass(codes[0]), CLASS_THREE_STRAIGHT);
        ASSERT_EQ(lineCodeClass(codes[1]), CLASS_THREE_STRAIGHT);
        EXPECT_NE(std::find(worker().doubleThreeList.begin(), worker().doubleThreeList.end(),
                            moveCode(7, 7)),
                  worker().doubleThreeList.end());
        LineBoard board;
        buildLineBoard(board);
        const int kind = forbiddenKind(board, 7, 7, worker().windowSide, ruleInForce());
        if (isReal) {
            EXPECT_EQ(kind, FORBID_DOUBLE_THREE);
            EXPECT_EQ(worker().analysis.comboCodes[0][7][7], 0);
            EXPECT_EQ(worker().analysis.threatLevels[0][7][7], LEVEL_NONE);
        } else {
            EXPECT_EQ(kind, FORBID_NONE);
            EXPECT_EQ(worker().analysis.comboCodes[0][7][7], comboIndex[9][9]);
            EXPECT_EQ(worker().analysis.threatLevels[0][7][7], LEVEL_THREE);
        }
        // White's entries at the point are unaffected.
        EXPECT_EQ(worker().analysis.threatLevels[1][7][7], LEVEL_NONE);
    }
}

TEST(UpdateAnalysis, RenjuDoubleThreeIsReexaminedWhenAFarStoneChangesIt) {
    setRule(Rule::Renju);
    // The false double three of above. Taking away the stone at (1,4), six
    // cells from (7,7) and on none of its lines, leaves (4,7) a single four, so
    // the row three becomes real.
    setWindow(falseDoubleThree());
    worker().doubleThreeList.clear();
    analyseAfresh();
    ASSERT_NE(worker().analysis.comboCodes[0][7][7], 0);
    worker().windowBoard[1][4] = EMPTY;
    updateAnalysis();
    EXPECT_EQ(worker().analysis.comboCodes[0][7][7], 0);
}

// The line board that updates keep for the renju tests, spoilt behind their
// back: a fresh analysis still trusts it, until the caches are cleared.
TEST(UpdateAnalysis, ClearedCachesRebuildTheKeptLineBoard) {
    setRule(Rule::Renju);
    // (7,7) is a false double three while (1,4) stands; without it, a real one.
    setWindow(falseDoubleThree());
    worker().doubleThreeList.clear();
    analyseAfresh();
    ASSERT_NE(worker().analysis.comboCodes[0][7][7], 0);
    ASSERT_EQ(differenceFromPlainSummaries(), "");

    setLineStone(worker().keptLines.board, 1, 4, EMPTY, worker().windowSide);
    analyseAfresh();
    ASSERT_EQ(worker().analysis.comboCodes[0][7][7], 0) << "the kept board was not used";

    clearSearchCaches();
    analyseAfresh();
    EXPECT_NE(worker().analysis.comboCodes[0][7][7], 0);
    EXPECT_EQ(differenceFromPlainSummaries(), "");
}

} // namespace
} // namespace kestrelon
