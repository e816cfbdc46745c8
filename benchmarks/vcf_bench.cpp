// Threat search timings: a win that needs the fifth iteration, a crowded
// middle game without a win, and the root defence filter under a threat.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/engine_state.h"
#include "support/board_text.h"
#include "think/root_defence.h"
#include "threat/vcf.h"
#include "threat/vcf_positions.h"

namespace kestrelon {
namespace {

void setPosition(const std::vector<std::string>& rows, test::Rule rule) {
    test::setRule(rule);
    test::setWindow(rows);
    engine.computeVcf = 1;
    engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
    worker().searchAborted.store(false, std::memory_order_relaxed);
}

// Renju, white to win in five fours, the last one blocked only on a point
// forbidden to black (quintet test_vcf_white).
const std::vector<std::string> WHITE_WINS_IN_FIVE = {
    "...............", "...........O...", "..........X....", ".........O.OX..", "........O...X..",
    ".......OOX.O...", "......XOXX..X..", ".....OXX.......", "...............", "...............",
    "...............", "...............", "...............", "...............", "...............",
};

// Renju, white to move; black wins by fours in three moves (quintet
// test_vcf_not_opponent_double_four).
const std::vector<std::string> BLACK_THREATENS = {
    "...............", "...............", "..........X....", "..........O....", "..........O.X..",
    "........X.OX...", "........OX.....", "......OXX......", "........X.O....", "..........O....",
    "..........O....", "..........X....", "...............", "...............", "...............",
};

void BM_VcfWinAtFifthIteration(benchmark::State& state) {
    setPosition(WHITE_WINS_IN_FIVE, test::Rule::Renju);
    for (auto _ : state) {
        const VcfResult r = vcfSearch(true, WHITE, 8);
        if (r != VcfResult::winAt(2 * 15 + 11))
            state.SkipWithError("the win at (11,2) was not found");
        benchmark::DoNotOptimize(r);
    }
}

void BM_VcfNoWinCrowdedMiddleGame(benchmark::State& state) {
    setPosition(test::CROWDED_MIDDLE_GAME, test::Rule::Free);
    for (auto _ : state) {
        const VcfResult r = vcfSearch(true, BLACK, 8);
        if (r.isWin()) state.SkipWithError("a win was reported");
        benchmark::DoNotOptimize(r);
    }
}

void BM_RootDefenceUnderThreat(benchmark::State& state) {
    setPosition(BLACK_THREATENS, test::Rule::Renju);
    if (!vcfSearch(true, BLACK, 7).isWin()) state.SkipWithError("no threat to defend against");
    for (auto _ : state) {
        rootDefenceFilter(WHITE, true);
        benchmark::DoNotOptimize(worker().rootAllowedCount);
    }
    state.counters["allowed"] = worker().rootAllowedCount;
    state.counters["searches"] = 225 - worker().windowStones;
}

BENCHMARK(BM_VcfWinAtFifthIteration)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_VcfNoWinCrowdedMiddleGame)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RootDefenceUnderThreat)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace
} // namespace kestrelon
