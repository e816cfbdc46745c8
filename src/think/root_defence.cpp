// The root defence filter: under the opponent's forced win by fours, only the
// root moves after which that win is gone may be searched.
#include "think/root_defence.h"

#include "core/engine_state.h"
#include "think/defend.h"
#include "think/legal_points.h"
#include "threat/vcf.h"

namespace kestrelon {

namespace {

// Four iterations: the opponent's threat was found with the same depth.
constexpr int DEFENCE_DEPTH = 7;

// Does the opponent still win by fours after the side to move plays at
// (x, y)? The trial stone goes onto the window board only: the threat search
// builds its own line board from it.
bool stillLoses(int side, int x, int y) {
    ++worker().windowStones;
    worker().windowBoard[x][y] = side;
    const int opponent = worker().windowStones % 2 ? WHITE : BLACK;
    const VcfResult result = vcfSearch(true, opponent, DEFENCE_DEPTH);
    worker().windowBoard[x][y] = EMPTY;
    --worker().windowStones;
    return result.isWin();
}

} // namespace

void rootDefenceFilter(int side, bool threatened) {
    const int n = worker().windowSide;
    // The marks of an earlier move request must not leak into this one.
    for (auto& column : worker().rootAllowed)
        for (int& cell : column) cell = 0;
    worker().rootAllowedCount = 0;
    // A forbidden point is no move at all. Its trial stone would also look
    // like a defence: the threat search takes it for a block of the very five
    // it forbids.
    PointJudge judge;
    judgeWindow(judge, side);
    for (int j = 0; j < n * n; ++j) {
        const auto [x, y] = windowPointOf(j, n);
        if (!legalOnWindow(judge, x, y)) continue;
        if (threatened && stillLoses(side, x, y)) continue;
        worker().rootAllowed[x][y] = 1;
        ++worker().rootAllowedCount;
    }
    if (engine.request.task == ThinkTask::Defend) restrictToThreatStops(side);
}

} // namespace kestrelon
