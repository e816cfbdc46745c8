// The root defence filter on the bench's positions: one depth-7 threat search
// for each empty point, as the driver runs it when the opponent has a win by
// fours. The crowded positions are the expensive ones, and the filter must
// stay well inside a turn's budget there.
#include <benchmark/benchmark.h>

#include "core/engine_state.h"
#include "think/bench.h"
#include "think/root_defence.h"

namespace kestrelon {
namespace {

void RootDefenceOnBenchPosition(benchmark::State& state) {
    const BenchPosition& position = benchPositionList()[state.range(0)];
    state.SetLabel(position.name);
    loadBenchPosition(position);
    const int side = worker().windowStones % 2 == 0 ? BLACK : WHITE;
    for (auto _ : state) {
        engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
        rootDefenceFilter(side, true);
        benchmark::DoNotOptimize(worker().rootAllowedCount);
    }
    state.counters["stones"] = worker().windowStones;
    state.counters["allowed"] = worker().rootAllowedCount;
}
BENCHMARK(RootDefenceOnBenchPosition)
    ->DenseRange(0, 8)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace kestrelon
