// A balanced move is one of the root moves the search valued: the search runs
// in the K-best mode with room for every root candidate, so each is searched
// with a full window and its value is the search's own, not a bound. Two
// balanced moves are two such searches: the side to move's move closest to
// the bias, then the opponent's closest to minus the bias, which leaves the
// position, with the first side to move again, close to the bias for it.
#include "think/balance.h"

#include <cstdio>
#include <cstdlib>

#include "core/engine_state.h"
#include "think/think.h"

namespace kestrelon {

int closestToBias(const ValuedPoint* valued, int count, int bias) {
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (std::abs(valued[i].value - bias) < std::abs(valued[best].value - bias)) best = i;
    return best;
}

bool balancedMove(int bias, int64_t shareMs, ValuedPoint& move) {
    StageResult stage;
    searchStage(shareMs, true, stage);
    if (stage.count > 0) {
        move = stage.valued[closestToBias(stage.valued, stage.count, bias)];
        return true;
    }
    move = stage.best;
    return stage.hasMove;
}

// The loop asks only with enough free points for the answer's moves.
void balanceTask() {
    const int bias = engine.request.bias;
    const bool two = engine.request.task == ThinkTask::BalanceTwo;
    const int64_t budget = taskBudget();
    const int64_t share = two ? budget / 2 : budget;
    char text[32];

    ValuedPoint first{}, second{};
    balancedMove(bias, share, first);
    if (two) {
        pushRecordMove(first.x, first.y);
        // After a stop the second move comes at once, from the fallback.
        balancedMove(-bias, stageMayStart() ? share : 0, second);
        popRecordMove();
        std::snprintf(text, sizeof text, "%d,%d %d,%d", first.x, first.y, second.x, second.y);
    } else {
        std::snprintf(text, sizeof text, "%d,%d", first.x, first.y);
    }
    answerText(text);
}

} // namespace kestrelon
