// Speed of the renju forbidden-move test on a middle-game position.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/rules.h"

namespace kestrelon {
namespace {

// A 15x15 middle game, black to move; (7,7) is a double three for black whose
// straight-four points are judged by nested calls.
const std::vector<std::string> MIDDLE_GAME = {
    "...............", "...............", "...............", "....O....O.....", "......X.X......",
    "....O..X..O....", ".....XO..XO....", "....O..*XX.....", "...X..OXO.O....", ".....X...O.....",
    "....O..........", "......O........", "...............", "...............", "...............",
};

// Puts the position on the window and sets renju (the benchmark program does
// not link the test fixtures).
void setUpRenjuPosition(const std::vector<std::string>& rows) {
    engine.exactFiveRule = 0;
    engine.renjuRule = 1;
    worker().windowSide = int(rows.size());
    worker().windowStones = 0;
    for (int y = 0; y < worker().windowSide; ++y)
        for (int x = 0; x < worker().windowSide; ++x) {
            const char c = rows[y][x];
            worker().windowBoard[x][y] = c == 'X' ? BLACK : c == 'O' ? WHITE : EMPTY;
            if (c == 'X' || c == 'O') ++worker().windowStones;
        }
}

void forbiddenKindDoubleThree(benchmark::State& state) {
    setUpRenjuPosition(MIDDLE_GAME);
    LineBoard board;
    buildLineBoard(board);
    if (forbiddenKind(board, 7, 7, worker().windowSide, ruleInForce()) != FORBID_DOUBLE_THREE) {
        state.SkipWithError("(7,7) is not a double three");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(forbiddenKind(board, 7, 7, worker().windowSide, ruleInForce()));
}
BENCHMARK(forbiddenKindDoubleThree);

// The same position judged at every empty point, as a full analysis does.
void forbiddenKindEveryEmptyPoint(benchmark::State& state) {
    setUpRenjuPosition(MIDDLE_GAME);
    LineBoard board;
    buildLineBoard(board);
    for (auto _ : state) {
        int forbidden = 0;
        for (int x = 0; x < 15; ++x)
            for (int y = 0; y < 15; ++y)
                if (worker().windowBoard[x][y] == EMPTY &&
                    forbiddenKind(board, x, y, worker().windowSide, ruleInForce()) != FORBID_NONE)
                    ++forbidden;
        benchmark::DoNotOptimize(forbidden);
    }
}
BENCHMARK(forbiddenKindEveryEmptyPoint);

} // namespace
} // namespace kestrelon
