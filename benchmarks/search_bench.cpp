// One iteration of the principal search on fixed middle-game positions, set
// up as the search driver sets up its root: the baseline for speed work on
// the search, the analysis and the evaluation.
//
//   build/release/kestrelon_benchmarks --benchmark_filter=AlphaBeta
//
// Each run clears the table, so every repetition searches the same tree; the
// node count is a signature of the search and the nodes/s counter its speed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/engine_state.h"
#include "search/alphabeta.h"
#include "support/board_text.h"
#include "support/search_setup.h"

namespace kestrelon {
namespace {

// Windows of side 15 drawn as rows (row y, column x; X black, O white), taken
// from engine self-play. Neither side has a three to turn into an open four, so
// the root is a real search rather than an immediate win.
const std::vector<std::string> positions[] = {
    // 22 stones, black to move
    {
        "...............",
        "...............",
        "...............",
        "...........O...",
        "........O.X....",
        ".........X.....",
        "......OXXXXO...",
        "......OXOOOX...",
        "......OOOX.....",
        "......X.X......",
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
    },
    // 26 stones, black to move
    {
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
        ".........O.....",
        "..OO...OX......",
        "...X.OXXXXO....",
        "..OXX.XOO......",
        "...X.XO........",
        "...XO.X........",
        "...O...O.......",
        "...............",
        "...............",
        "...............",
    },
    // 21 stones, white to move
    {
        "...............",
        "...............",
        "...............",
        "...............",
        "......O........",
        ".......X.......",
        "......XOOO.....",
        ".....OOXXO.....",
        "...OXXX.OXO....",
        ".....X.X...X...",
        "...............",
        "...............",
        "...............",
        "...............",
        "...............",
    },
};

// Arguments: position index, renju (0 free-style, 1 renju), depth.
void AlphaBetaIteration(benchmark::State& state) {
    const int position = int(state.range(0));
    const bool renju = state.range(1) != 0;
    const int depth = int(state.range(2));
    int64_t nodes = 0;
    SearchResult result;
    for (auto _ : state) {
        state.PauseTiming();
        test::setRule(renju ? test::Rule::Renju : test::Rule::Free);
        test::setWindow(positions[position]);
        test::freshGame();
        test::prepareRootSearch();
        worker().iteration = depth - 1;
        state.ResumeTiming();
        result = alphaBeta(SEARCH_CANDIDATE_CAP, double(depth), -WIN_SCORE, WIN_SCORE, true, 0);
        nodes += worker().nodeCount;
    }
    state.counters["nodes"] = double(worker().nodeCount);
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
    state.SetLabel("move " + std::to_string(result.move) + " value " +
                   std::to_string(result.value));
}

void positionsAndDepths(benchmark::internal::Benchmark* b) {
    for (int position = 0; position < 3; ++position)
        for (int renju = 0; renju <= 1; ++renju)
            for (int depth = 4; depth <= 6; ++depth) b->Args({position, renju, depth});
}

BENCHMARK(AlphaBetaIteration)
    ->ArgNames({"position", "renju", "depth"})
    ->Apply(positionsAndDepths)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace kestrelon
