// The work of one search node, piece by piece, on a 15 x 15 middle game of 30
// stones: the analysis update between a checkpoint and its rollback (as every
// node does it), candidate generation with the selection of every candidate,
// and the leaf evaluation after a move. Each benchmark cycles through the
// empty points next to the stones, so that no two consecutive runs repeat.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "eval/analysis_undo.h"
#include "eval/evaluate.h"
#include "search/candidates.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

const std::vector<std::string> MIDDLE_GAME = {
    "...............", "...............", "......X........", ".....O.........", "....XO.X.O.....",
    ".....XXO.O.....", "....OXOX..X....", "...X.XOXO......", "....O.XO.X.....", ".....X.O.X.....",
    "....O.X........", ".......O.......", "...............", "...............", "...............",
};

// Empty cells next to a stone, the moves a search tries.
std::vector<int> nearMoves() {
    std::vector<int> moves;
    const int n = worker().windowSide;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (worker().windowBoard[x][y] != EMPTY) continue;
            bool near = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && nx < n && ny >= 0 && ny < n && worker().windowBoard[nx][ny])
                        near = true;
                }
            if (near) moves.push_back(x * MAX_SIDE + y);
        }
    return moves;
}

void setUp(test::Rule rule) {
    test::setRule(rule);
    test::setWindow(MIDDLE_GAME);
    invalidateAnalysis();
    updateAnalysis();
}

int sideToMove() {
    return worker().windowStones % 2 == 0 ? BLACK : WHITE;
}

// Runs work once per benchmark iteration after the side to move played the
// next of the near moves, between a checkpoint of the analysis and its
// rollback, as the search does around every node.
template <typename Work>
void cycleMoves(benchmark::State& state, test::Rule rule, Work work) {
    setUp(rule);
    const std::vector<int> moves = nearMoves();
    const int side = sideToMove();
    size_t next = 0;
    for (auto _ : state) {
        const int move = moves[next];
        next = next + 1 == moves.size() ? 0 : next + 1;
        checkpointAnalysis(0);
        worker().windowBoard[move / MAX_SIDE][move % MAX_SIDE] = side;
        ++worker().windowStones;
        updateAnalysis();
        work(side);
        --worker().windowStones;
        worker().windowBoard[move / MAX_SIDE][move % MAX_SIDE] = EMPTY;
        rollbackAnalysis(0);
    }
}

void updateWithCheckpoint(benchmark::State& state, test::Rule rule) {
    cycleMoves(state, rule,
               [](int) { benchmark::DoNotOptimize(worker().analysis.comboCodes[0][7][7]); });
}

void BM_NodeUpdateFree(benchmark::State& state) {
    updateWithCheckpoint(state, test::Rule::Free);
}
void BM_NodeUpdateRenju(benchmark::State& state) {
    updateWithCheckpoint(state, test::Rule::Renju);
}
BENCHMARK(BM_NodeUpdateFree);
BENCHMARK(BM_NodeUpdateRenju);

// A whole interior node after each move: the update, the candidates and their
// order (the update alone above is to be subtracted).
void BM_NodeInterior(benchmark::State& state) {
    static NodeMoves node;
    cycleMoves(state, test::Rule::Free, [](int) {
        generateCandidates(node, -1, false);
        for (int i = 0; i < node.count && i < 60; ++i)
            benchmark::DoNotOptimize(selectCandidate(node, i));
    });
}
BENCHMARK(BM_NodeInterior);

// A whole leaf after each move: the update and the evaluation.
void BM_NodeLeaf(benchmark::State& state) {
    cycleMoves(state, test::Rule::Free, [](int side) { benchmark::DoNotOptimize(evaluate(side)); });
}
BENCHMARK(BM_NodeLeaf);

} // namespace
} // namespace kestrelon
