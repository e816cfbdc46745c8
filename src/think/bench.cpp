#include "think/bench.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "core/clock.h"
#include "core/engine_state.h"
#include "core/output.h"
#include "core/platform.h"
#include "core/random.h"
#include "search/tt.h"
#include "think/driver.h"
#include "think/think.h"

namespace kestrelon {

namespace {

// Fixed positions: free-style, exact five and renju; quiet, tactical and a
// forced win; 15 x 15 and 20 x 20. Each is searched to its own number of
// iterations with neither a node nor a time limit, so every node count
// follows from the search's decisions alone: the total is a signature of the
// search, which any changed decision changes. The counts give each position
// that the threat search does not settle some 40,000 to 100,000 nodes; the
// three it settles stop at once whatever their count.
constexpr BenchPosition benchPositions[] = {
    {"free opening 15", 15, 0, 0, "7,7 6,8 7,9 7,6 6,9 8,9", 5},
    {"free middle game 15", 15, 0, 0,
     "7,7 6,8 7,9 7,6 6,9 8,9 8,8 6,6 6,10 9,7 7,10 8,6 5,6 7,5 6,4 9,6", 4},
    {"exact five middle game 15", 15, 1, 0,
     "7,7 8,6 7,5 7,4 7,8 9,6 7,6 7,9 8,5 6,7 8,8 6,5 6,6 9,9 5,7 4,8 9,8 6,8 8,9 5,8 5,6 7,10 "
     "8,11 8,10 9,10 7,11",
     4},
    {"exact five crowded 15", 15, 1, 0,
     "7,7 8,6 7,5 7,4 7,8 9,6 7,6 7,9 8,5 6,7 8,8 6,5 6,6 9,9 5,7 4,8 9,8 6,8 8,9 5,8 5,6 7,10 "
     "8,11 8,10 9,10 7,11 10,8 11,8 10,9 10,11 11,10 8,7 7,12 6,13 5,5 4,4",
     4},
    {"renju opening 15", 15, 0, 1, "7,7 8,6 9,7 8,8 8,5 8,7 8,9 7,6", 6},
    {"renju defence 15", 15, 0, 1,
     "7,7 8,6 9,7 8,8 8,5 8,7 8,9 7,6 9,6 9,8 6,5 5,6 10,9 5,5 10,7 11,8 10,8 10,10 9,9 7,9 "
     "10,5 10,6 9,5 7,5 11,7",
     4},
    {"renju forced win 15", 15, 0, 1,
     "7,7 8,6 9,7 8,8 8,5 8,7 8,9 7,6 9,6 9,8 6,5 5,6 10,9 5,5 10,7 11,8 10,8 10,10 9,9 7,9 "
     "10,5 10,6 9,5 7,5 11,7 8,10",
     4},
    {"free middle game 20", 20, 0, 0,
     "10,10 11,9 12,10 9,10 11,11 9,9 12,9 9,12 9,11 12,11 10,12 9,13 13,10 14,10", 4},
    {"renju middle game 20", 20, 0, 1,
     "10,10 11,9 12,10 13,10 13,9 11,11 12,11 10,9 11,8 8,9 9,9 9,8 8,10 9,10 7,11 10,8 7,8 "
     "8,7 7,6 10,7",
     5},
};

int parseMoves(const char* text) {
    int count = 0;
    while (*text) {
        char* end = nullptr;
        long x = std::strtol(text, &end, 10);
        if (end == text || *end != ',') break;
        long y = std::strtol(end + 1, &end, 10);
        engine.gameMoves[count++] = moveCode(int(x), int(y));
        text = end;
        while (*text == ' ') ++text;
    }
    return count;
}

struct BenchOutcome {
    int x, y;
    int64_t nodes;
};

} // namespace

std::span<const BenchPosition> benchPositionList() {
    return benchPositions;
}

WindowCut loadBenchPosition(const BenchPosition& position) {
    engine.boardSize = position.boardSize;
    engine.exactFiveRule = position.exactFive;
    engine.renjuRule = position.renju;
    engine.staticWindow = 1;
    engine.computeVcf = 1;
    engine.multiBestCount = 0;
    engine.nbestCount = 0;
    engine.maxNode = 0;
    engine.maxDepth = 0;
    worker().rootEventSink = nullptr;
    // So large that only the iteration count ends the search.
    engine.timeLeft = engine.timeoutTurn = int64_t(1) << 40;
    engine.moveCount = parseMoves(position.moves);

    seedRandom(PROCESS_SEED); // the keys a fresh engine draws for its first game
    initHashing();
    seedRandom(1); // the think thread's generator

    engine.timeBudget.store(base15(), std::memory_order_relaxed);
    engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
    const WindowCut cut = cutWindow();
    loadWindow(cut);
    return cut;
}

namespace {

// A move request's search without its timer: nothing but the iteration count
// may end it.
BenchOutcome searchPosition(const BenchPosition& position) {
    const WindowCut cut = loadBenchPosition(position);
    worker().deepeningTimeUp = 0;
    engine.searchStart = nowMs();
    const int r = searchDriver(position.maxIterations, ROOT_WIDTH_REFERENCE, 1, 1);
    const WindowPoint point = windowPointOf(r, cut.side);
    return {cut.x0 + point.x, cut.y0 + point.y, worker().nodeCount};
}

std::atomic<bool> benchDone{false};

void runBenchPositions() {
    // The driver's report lines are not the bench's output.
    std::FILE* console = outputStream;
    std::FILE* sink = std::tmpfile();
    int64_t totalNodes = 0;
    int64_t start = nowMs();
    for (const BenchPosition& position : benchPositions) {
        if (sink) outputStream = sink;
        BenchOutcome outcome = searchPosition(position);
        outputStream = console;
        if (sink) std::rewind(sink);
        totalNodes += outcome.nodes;
        writeLine("%-28s move %d,%d nodes %lld\n", position.name, outcome.x, outcome.y,
                  (long long)outcome.nodes);
    }
    int64_t elapsed = nowMs() - start;
    writeLine("Nodes searched: %lld\n", (long long)totalNodes);
    writeLine("Nodes/second: %lld\n",
              (long long)(elapsed > 0 ? totalNodes * 1000 / elapsed : totalNodes * 1000));
    if (sink) std::fclose(sink);
    benchDone.store(true, std::memory_order_release);
}

} // namespace

int runBench() {
    // The search needs the think thread's large stack.
    if (!startDetachedThread(runBenchPositions, THINK_STACK_BYTES)) runBenchPositions();
    while (!benchDone.load(std::memory_order_acquire)) sleepOneMillisecond();
    return 0;
}

} // namespace kestrelon
