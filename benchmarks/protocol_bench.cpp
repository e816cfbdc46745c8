// The cost of a new game: START empties the 256 MiB transposition table by
// moving to a new entry age, and zeroes it only once in 64 games; the
// table's pages count in the process's resident memory once written.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "core/engine_state.h"
#include "core/output.h"
#include "protocol/game_record.h"

namespace kestrelon {
namespace {

// VmRSS of /proc/self/status in MiB, or -1 where there is no such file.
double residentMiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
    std::fclose(status);
    return kib < 0 ? -1 : kib / 1024.0;
}

// The replies go nowhere; only the command's own work is timed.
class SilentOutput {
  public:
    SilentOutput() : sink_(std::fopen("/dev/null", "w")), saved_(outputStream) {
        if (sink_) outputStream = sink_;
    }
    ~SilentOutput() {
        outputStream = saved_;
        if (sink_) std::fclose(sink_);
    }

  private:
    std::FILE* sink_;
    std::FILE* saved_;
};

// The first START of the process, on a table no search has written. Runs
// first, so that its memory figure is that of a fresh process.
void StartOnUntouchedTable(benchmark::State& state) {
    SilentOutput silent;
    const double before = residentMiB();
    for (auto _ : state) startCommand("START 15");
    state.counters["VmRSS_before_MiB"] = before;
    state.counters["VmRSS_MiB"] = residentMiB();
}
BENCHMARK(StartOnUntouchedTable)->Unit(benchmark::kMillisecond)->Iterations(1);

// START after a game: the searches have written the table, so it is emptied
// (the mean holds the real zeroing of every 64th game).
void StartAfterAGame(benchmark::State& state) {
    SilentOutput silent;
    for (auto _ : state) {
        state.PauseTiming();
        TranspositionEntry entry{};
        entry.key = 1;
        entry.bound = BOUND_EXACT;
        entry.age = engine.tableAge;
        writeEntry(engine.transpositionTable[TABLE_BUCKETS / 2].entry[0], entry);
        engine.tableTouched = true;
        state.ResumeTiming();
        startCommand("START 15");
    }
    state.counters["VmRSS_MiB"] = residentMiB();
}
BENCHMARK(StartAfterAGame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrelon
