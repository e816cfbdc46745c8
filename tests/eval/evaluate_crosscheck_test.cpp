// The evaluation against a plain transcription of its definition, on random
// windows of every shape the search meets: the fast pass must give the same
// double, bit for bit, in the ordinary band and on every threat path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "eval/combo_values.h"
#include "eval/evaluate.h"
#include "eval/rules.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

using test::Rule;

// q of the stone at (x, y): one plus the neighbours off the window, occupied,
// or empty with a dead lineCode for the stone's side in the joining view.
int blockedCount(int x, int y) {
    const int n = worker().windowSide;
    const int side = sideIndex(worker().windowBoard[x][y]);
    int q = 1;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            const int nx = x + dx, ny = y + dy;
            const int view = dx == 0 ? 0 : dy == 0 ? 1 : dx == dy ? 3 : 2;
            if (nx < 0 || ny < 0 || nx >= n || ny >= n || worker().windowBoard[nx][ny] != EMPTY)
                ++q;
            else if (((worker().analysis.lineCodes[side][nx][ny][view] >> 16) & 0xF) == 0)
                ++q;
        }
    return q;
}

// The first five point of a four through (x, y), from a fresh line board.
bool fivePointThrough(int x, int y, WindowPoint& point) {
    LineBoard board;
    buildLineBoard(board);
    for (int view = 0; view < VIEW_COUNT; ++view) {
        PaddedLine line;
        const int k = copyLineThrough(board, view, x, y, worker().windowSide, line);
        const int code = lineFivePoints(line, k, worker().windowSide, ruleInForce());
        if (code != 0) {
            point = pointOnLine(view, x, y, firstCodePoint(code), worker().windowSide);
            return true;
        }
    }
    return false;
}

bool fourThreeWinsPlain(int a, int x, int y) {
    worker().windowBoard[x][y] = -a;
    ++worker().windowStones;
    bool wins = false;
    WindowPoint block;
    if (fivePointThrough(x, y, block)) {
        worker().windowBoard[block.x][block.y] = a;
        ++worker().windowStones;
        WindowPoint unused;
        wins = !fivePointThrough(block.x, block.y, unused);
        worker().windowBoard[block.x][block.y] = EMPTY;
        --worker().windowStones;
    }
    worker().windowBoard[x][y] = EMPTY;
    --worker().windowStones;
    return wins;
}

// How often each path of the definition was taken: ordinary band, five point
// of the side to move, block of a five point, open four, four-three checked.
enum Path { ORDINARY, TO_MOVE_FIVE, BLOCK, OPEN_FOUR, FOUR_THREE, PATHS };
int pathHits[PATHS];

double plainEvaluate(int a) {
    const int n = worker().windowSide;
    const AnalysisState& an = worker().analysis;
    const int own = sideIndex(a), other = sideIndex(-a);
    double justMoved = 0, toMove = 0;
    int crowding = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const int v = worker().windowBoard[x][y];
            if (v == EMPTY) {
                justMoved += evalJustMovedWeight[an.comboCodes[own][x][y]];
                toMove += evalToMoveWeight[an.comboCodes[other][x][y]];
                continue;
            }
            const int q = blockedCount(x, y);
            const int penalty = q < 2 ? 5 : q > 5 ? q - 4 : 0;
            crowding += v == a ? -penalty : penalty;
        }
    const double d = justMoved - toMove;
    const double ordinary = d - 20.0 + 0.8 * crowding;
    if (d > -32768 && d < 32768) {
        ++pathHits[ORDINARY];
        return ordinary;
    }
    const int units = int(std::floor((d + 32768) / 65536));
    if (units <= -2048) {
        ++pathHits[TO_MOVE_FIVE];
        return -PROVEN_SCORE;
    }
    if (units >= 256) {
        ++pathHits[BLOCK];
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                if (worker().windowBoard[x][y] != EMPTY ||
                    evalJustMovedWeight[an.comboCodes[own][x][y]] < 16777216.0)
                    continue;
                if (engine.renjuRule && int(ownComboValue[an.comboCodes[other][x][y]] +
                                            oppComboValue[an.comboCodes[own][x][y]]) < 0)
                    return PROVEN_SCORE;
                worker().windowBoard[x][y] = -a;
                ++worker().windowStones;
                updateAnalysis();
                const double r = plainEvaluate(-a);
                --worker().windowStones;
                worker().windowBoard[x][y] = EMPTY;
                return -r;
            }
        ADD_FAILURE() << "threat units of a five point without one";
        return 0;
    }
    if (units < 0 && units >= -7) {
        ++pathHits[FOUR_THREE];
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                if (worker().windowBoard[x][y] == EMPTY &&
                    evalToMoveWeight[an.comboCodes[other][x][y]] >= 32768 &&
                    fourThreeWinsPlain(a, x, y))
                    return -PROVEN_SCORE;
        return ordinary - 65536.0 * units;
    }
    ++pathHits[units < -7 ? OPEN_FOUR : PATHS - 1];
    EXPECT_LT(units, -7) << "threat band 0..255";
    return -PROVEN_SCORE;
}

// A random window of side n with each point a stone with the given chance.
std::vector<std::string> randomRows(std::mt19937& random, int n, double density) {
    std::uniform_real_distribution<double> chance(0, 1);
    std::vector<std::string> rows(n, std::string(n, '.'));
    for (std::string& row : rows)
        for (char& c : row)
            if (chance(random) < density) c = chance(random) < 0.5 ? 'X' : 'O';
    return rows;
}

uint64_t bitsOf(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Evaluates the window of `rows` under `rule` for both sides with the fast
// pass and the plain definition, from the same fresh analysis.
void expectSameAsPlain(const std::vector<std::string>& rows, Rule rule) {
    static AnalysisState analysed;
    test::setRule(rule);
    test::setWindow(rows);
    invalidateAnalysis();
    updateAnalysis();
    analysed = worker().analysis;
    const int n = int(rows.size());
    for (int a : {BLACK, WHITE}) {
        worker().analysis = analysed;
        const std::vector<std::string> before = test::windowRows();
        const int stones = worker().windowStones;
        const double fast = evaluate(a);
        ASSERT_EQ(test::windowRows(), before);
        ASSERT_EQ(worker().windowStones, stones);
        worker().analysis = analysed;
        const double plain = plainEvaluate(a);
        ASSERT_EQ(bitsOf(fast), bitsOf(plain))
            << "n " << n << " side " << a << ": " << fast << " vs " << plain;
    }
}

TEST(EvaluateCrossCheck, MatchesThePlainDefinitionOnRandomWindows) {
    std::mt19937 random(20240611);
    const int sides[] = {5, 6, 7, 9, 13, 15, 16, 17, 19, 20};
    const double densities[] = {0.03, 0.1, 0.2, 0.35, 0.5};
    const Rule rules[] = {Rule::Free, Rule::Exact, Rule::Renju};
    std::memset(pathHits, 0, sizeof pathHits);
    for (int round = 0; round < 30; ++round)
        for (int n : sides)
            for (double density : densities)
                for (Rule rule : rules) {
                    expectSameAsPlain(randomRows(random, n, density), rule);
                    if (HasFatalFailure()) return;
                }
    // The random windows reach every path of the definition, many times.
    for (int path = ORDINARY; path < PATHS; ++path) EXPECT_GT(pathHits[path], 50) << path;
}

// Stones on the window's edge have neighbours off the window, whose codes the
// fast pass reads from outside their rows (and, in the corners of a full-size
// window, from outside either side's codes). A ring of stones round the edge,
// with random stones inside, puts every edge and corner cell to the test.
TEST(EvaluateCrossCheck, MatchesThePlainDefinitionWithStonesAllRoundTheEdge) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> colour(0, 1);
    for (int n : {5, 15, 16, 19, 20})
        for (Rule rule : {Rule::Free, Rule::Exact, Rule::Renju})
            for (double density : {0.0, 0.15, 0.4, 1.0}) {
                std::vector<std::string> rows = randomRows(random, n, density);
                for (int x = 0; x < n; ++x)
                    for (int y = 0; y < n; ++y)
                        if (x == 0 || y == 0 || x == n - 1 || y == n - 1)
                            rows[x][y] = colour(random) ? 'X' : 'O';
                expectSameAsPlain(rows, rule);
                if (HasFatalFailure()) return;
            }
}

} // namespace
} // namespace kestrelon
