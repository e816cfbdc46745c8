// The analysis reads its line codes and point summaries from precomputed
// tables; these tests hold the tables to the plain definitions: lineCodeAt on
// a padded line, and the summary rule of the two largest combining values.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "eval/patterns.h"
#include "eval/rules.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

using test::Rule;

// lineCodeAt with a stone of `stone` at (x, y) on the padded line of view.
int referenceCode(int x, int y, int view, int stone) {
    worker().windowBoard[x][y] = stone;
    LineBoard board;
    buildLineBoard(board);
    PaddedLine line;
    const int k = copyLineThrough(board, view, x, y, worker().windowSide, line);
    worker().windowBoard[x][y] = EMPTY;
    return lineCodeAt(line, k, ruleInForce());
}

TEST(AnalysisTables, LineCodesEqualTheScanOfThePaddedLine) {
    std::mt19937 rng(4242);
    const Rule rules[] = {Rule::Free, Rule::Exact, Rule::Renju};
    for (int round = 0; round < 60; ++round) {
        test::setRule(rules[round % 3]);
        const int n = 5 + int(rng() % 16);
        test::setEmptyWindow(n);
        // Dense boards, so that every scan length and stop occurs.
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                const unsigned r = rng() % 10;
                worker().windowBoard[x][y] = r < 3 ? BLACK : r < 5 ? WHITE : EMPTY;
            }
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                if (worker().windowBoard[x][y] != EMPTY) continue;
                for (int view = 0; view < VIEW_COUNT; ++view) {
                    analysePointLine(x, y, view);
                    ASSERT_EQ(worker().analysis.lineCodes[0][x][y][view],
                              referenceCode(x, y, view, BLACK))
                        << "n " << n << " at " << x << "," << y << " view " << view;
                    ASSERT_EQ(worker().analysis.lineCodes[1][x][y][view],
                              referenceCode(x, y, view, WHITE))
                        << "n " << n << " at " << x << "," << y << " view " << view;
                }
            }
    }
}

struct Summary {
    int combo, level;
};

// The summary rule for one side without renju: per line the combining value
// (class mod 13, a class-10 line with two or more five points as 8) and the
// level it raises the point to; the combination of the two largest values.
Summary referenceSummary(const int (&codes)[VIEW_COUNT]) {
    std::vector<int> values;
    int level = LEVEL_NONE;
    for (int code : codes) {
        const int cls = lineCodeClass(code), count = lineCodeCount(code);
        values.push_back(cls == CLASS_FOUR && count >= 2 ? CLASS_THREE : cls % 13);
        if (cls == CLASS_THREE || cls == CLASS_THREE_STRAIGHT) level = std::max(level, LEVEL_THREE);
        if (cls == CLASS_FOUR) level = std::max(level, LEVEL_FOUR);
        if (cls == CLASS_OPEN_FOUR) level = std::max(level, LEVEL_OPEN_FOUR);
        if (cls == CLASS_FIVE) level = LEVEL_FIVE;
    }
    std::sort(values.rbegin(), values.rend());
    return {comboIndex[values[0]][values[1]], level};
}

TEST(AnalysisTables, PointSummaryFollowsTheTwoLargestValues) {
    test::setRule(Rule::Free);
    test::setEmptyWindow(15);
    // Every class with one five point, and the four with none or two, in
    // every arrangement over the four views.
    std::vector<int> codes;
    for (int cls = 0; cls <= CLASS_OVERLINE; ++cls) codes.push_back(cls << 16 | 1);
    codes.push_back(CLASS_FOUR << 16 | 2);
    codes.push_back(CLASS_FOUR << 16 | 0);
    const int x = 7, y = 7;
    int(&black)[VIEW_COUNT] = worker().analysis.lineCodes[0][x][y];
    int(&white)[VIEW_COUNT] = worker().analysis.lineCodes[1][x][y];
    for (int a : codes)
        for (int b : codes)
            for (int c : codes)
                for (int d : codes) {
                    black[0] = white[3] = a;
                    black[1] = white[2] = b;
                    black[2] = white[1] = c;
                    black[3] = white[0] = d;
                    summarisePoint(x, y);
                    const Summary expected = referenceSummary(black);
                    ASSERT_EQ(worker().analysis.comboCodes[0][x][y], expected.combo)
                        << a << " " << b << " " << c << " " << d;
                    ASSERT_EQ(worker().analysis.threatLevels[0][x][y], expected.level);
                    ASSERT_EQ(worker().analysis.comboCodes[1][x][y], expected.combo);
                    ASSERT_EQ(worker().analysis.threatLevels[1][x][y], expected.level);
                }
}

} // namespace
} // namespace kestrelon

namespace kestrelon {
namespace {

// The point summary keys a lineCode by class and sub-count in six bits, which
// holds because no entry of the pattern table has a sub-count above 2.
TEST(AnalysisTables, PatternSubCountsAreAtMostTwo) {
    int withTwo = 0;
    for (uint8_t b : patternBytes) {
        ASSERT_LE(b & 0xF, 2) << "entry " << int(b);
        withTwo += (b & 0xF) == 2;
    }
    EXPECT_GT(withTwo, 0);
}

} // namespace
} // namespace kestrelon
