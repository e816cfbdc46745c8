// The incremental analysis as the search uses it: save the analysis, place a
// stone, update, then take the stone back and restore the saved block.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"

namespace kestrelon {
namespace {

// A 15 x 15 middle game of 30 stones.
const char* const MIDDLE_GAME[15] = {
    "...............", "...............", "......X........", ".....O.........", "....XO.X.O.....",
    ".....XXO.O.....", "....OXOX..X....", "...X.XOXO......", "....O.XO.X.....", ".....X.O.X.....",
    "....O.X........", ".......O.......", "...............", "...............", "...............",
};

// Loads the diagram and brings the analysis up to date under the given rule flags. Each benchmark
// starts here, so none depends on the board or rules the one before it left behind.
void setMiddleGame(int exactFive, int renju) {
    engine.exactFiveRule = exactFive;
    engine.renjuRule = renju;
    worker().windowSide = 15;
    worker().windowStones = 0;
    // Clears the whole array, including the cells beyond the 15 x 15 window that the loop below
    // never writes.
    std::memset(worker().windowBoard, 0, sizeof worker().windowBoard);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            const char c = MIDDLE_GAME[y][x];
            // The diagram is indexed row first and the board column first, so the indices swap:
            // the X in row 2, column 6 lands on windowBoard[6][2].
            worker().windowBoard[x][y] = c == 'X' ? BLACK : c == 'O' ? WHITE : EMPTY;
            worker().windowStones += c != '.';
        }
    invalidateAnalysis();
    updateAnalysis();
}

// Empty points next to the stones, the kind of move the search tries.
std::vector<int> candidateMoves() {
    std::vector<int> moves;
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) {
            if (worker().windowBoard[x][y] != EMPTY) continue;
            bool near = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const int nx = x + dx, ny = y + dy;
                    // The bounds tests come first, so the board is not read outside the window.
                    // The point itself is among the nine cells but is empty, so it cannot count as
                    // its own neighbour.
                    if (nx >= 0 && nx < 15 && ny >= 0 && ny < 15 && worker().windowBoard[nx][ny])
                        near = true;
                }
            // Packs the point into one int: with MAX_SIDE 20, (7, 3) becomes 143, and 143 / 20 and
            // 143 % 20 give back 7 and 3.
            if (near) moves.push_back(x * MAX_SIDE + y);
        }
    return moves;
}

void updateAfterOneStone(benchmark::State& state, int exactFive, int renju) {
    setMiddleGame(exactFive, renju);
    const std::vector<int> moves = candidateMoves();
    // Equal numbers of stones mean black is to move; the 30 stones here give BLACK.
    const int side = worker().windowStones % 2 == 0 ? BLACK : WHITE;
    AnalysisState& saved = worker().analysisSnapshots[0];
    size_t next = 0;
    for (auto _ : state) {
        const int move = moves[next];
        next = next + 1 == moves.size() ? 0 : next + 1;
        // Must precede the stone, so that the saved block matches the board without it.
        saved = worker().analysis;
        worker().windowBoard[move / MAX_SIDE][move % MAX_SIDE] = side;
        updateAnalysis();
        benchmark::DoNotOptimize(worker().analysis.comboCodes[0][7][7]);
        // The cell and the block go back together; otherwise the next update would start from an
        // analysis that disagrees with the board.
        worker().windowBoard[move / MAX_SIDE][move % MAX_SIDE] = EMPTY;
        worker().analysis = saved;
    }
    state.counters["moves"] = double(moves.size());
}

// The save and restore of the block alone, to subtract from the above.
void saveAndRestoreOnly(benchmark::State& state) {
    setMiddleGame(0, 0);
    AnalysisState& saved = worker().analysisSnapshots[0];
    for (auto _ : state) {
        saved = worker().analysis;
        // Makes the compiler treat memory as read and changed, so neither copy can be dropped as
        // redundant.
        benchmark::ClobberMemory();
        worker().analysis = saved;
        benchmark::ClobberMemory();
    }
}

void BM_UpdateAfterOneStoneFree(benchmark::State& state) {
    updateAfterOneStone(state, 0, 0);
}
void BM_UpdateAfterOneStoneExact(benchmark::State& state) {
    updateAfterOneStone(state, 1, 0);
}
void BM_UpdateAfterOneStoneRenju(benchmark::State& state) {
    updateAfterOneStone(state, 0, 1);
}
void BM_AnalysisSaveAndRestore(benchmark::State& state) {
    saveAndRestoreOnly(state);
}

BENCHMARK(BM_UpdateAfterOneStoneFree);
BENCHMARK(BM_UpdateAfterOneStoneExact);
BENCHMARK(BM_UpdateAfterOneStoneRenju);
BENCHMARK(BM_AnalysisSaveAndRestore);

} // namespace
} // namespace kestrelon
