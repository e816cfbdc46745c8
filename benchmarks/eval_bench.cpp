// Cost of one leaf evaluation on a 15 x 15 window, with the analysis current
// as the search leaves it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "eval/evaluate.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

// Rows y = 0 .. 14; 'X' black, 'O' white.
using Rows = std::vector<std::string>;

// A middle game of twenty stones around the centre, white just moved: no
// fours, no open threes of black and no five points, so the evaluation is the
// plain pass over the window.
const Rows middleGame = {
    "...............", "...............", "...............", "...............", "....OX..X.X....",
    ".........O.....", ".....O..O.X....", "....X..O..X....", ".....XXO.OO....", "....O.O..XX....",
    "...............", "...............", "...............", "...............", "...............",
};

// Black just moved; white to move has a four-three at (7, 7), and black's
// forced block at (8, 7) makes a four, so the threat check runs to the end.
const Rows fourThree = {
    "...............", "...............", "...............", "........X......", "........X......",
    ".......OX......", ".......O.......", "...XOOO........", "...............", "...............",
    "...............", "...............", "...............", "...............", "...............",
};

void setUp(const Rows& rows) {
    test::setRule(test::Rule::Free);
    test::setWindow(rows);
    invalidateAnalysis();
    updateAnalysis();
}

void runEvaluate(benchmark::State& state, const Rows& rows, int a) {
    setUp(rows);
    if (std::fabs(evaluate(a)) >= 15000) state.SkipWithError("position is decided");
    for (auto _ : state) benchmark::DoNotOptimize(evaluate(a));
}

void BM_EvaluateMiddleGame(benchmark::State& state) {
    runEvaluate(state, middleGame, WHITE);
}
BENCHMARK(BM_EvaluateMiddleGame)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EvaluateFourThree(benchmark::State& state) {
    runEvaluate(state, fourThree, BLACK);
}
BENCHMARK(BM_EvaluateFourThree)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace kestrelon
