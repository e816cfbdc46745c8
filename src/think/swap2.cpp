#include "think/swap2.h"

#include <cstdio>
#include <cstring>

#include "core/engine_state.h"
#include "think/balance.h"
#include "think/search_stage.h"
#include "think/think.h"

namespace kestrelon {

namespace {

// After a stop the remaining searches get no time: their moves come at once
// from the fallback chooser, so the answer keeps its shape.
int64_t nextShare(int64_t share) {
    return stageMayStart() ? share : 0;
}

void placeBalanced(int64_t share, char* text, std::size_t size) {
    ValuedPoint move{};
    balancedMove(0, share, move);
    pushRecordMove(move.x, move.y);
    const std::size_t used = std::strlen(text);
    std::snprintf(text + used, size - used, used ? " %d,%d" : "%d,%d", move.x, move.y);
}

void openingStones(int64_t budget, char* text, std::size_t size) {
    const int centre = engine.boardSize / 2;
    pushRecordMove(centre, centre);
    std::snprintf(text, size, "%d,%d", centre, centre);
    placeBalanced(budget / 2, text, size);
    placeBalanced(nextShare(budget / 2), text, size);
}

// White to move on three or five stones: the search's value of the position
// for white and white's best move.
StageResult whiteView(int64_t share) {
    StageResult stage;
    searchStage(share, false, stage);
    return stage;
}

void playMove(const ValuedPoint& move, char* text, std::size_t size) {
    pushRecordMove(move.x, move.y);
    std::snprintf(text, size, "%d,%d", move.x, move.y);
}

void afterThree(int64_t budget, char* text, std::size_t size) {
    const StageResult white = whiteView(budget / 3);
    const int value = white.bestValued ? white.best.value : 0;
    if (value <= -SWAP2_SIDE_MARGIN) {
        std::snprintf(text, size, "SWAP");
    } else if (value >= SWAP2_SIDE_MARGIN && white.hasMove) {
        playMove(white.best, text, size);
    } else {
        text[0] = '\0';
        placeBalanced(nextShare(budget / 3), text, size);
        placeBalanced(nextShare(budget / 3), text, size);
    }
}

void afterFive(int64_t budget, char* text, std::size_t size) {
    const StageResult white = whiteView(budget);
    const int value = white.bestValued ? white.best.value : 0;
    if (value < 0 || !white.hasMove)
        std::snprintf(text, size, "SWAP");
    else
        playMove(white.best, text, size);
}

} // namespace

void swap2Task() {
    const int64_t budget = taskBudget();
    char text[48] = "";
    if (engine.moveCount == 0)
        openingStones(budget, text, sizeof text);
    else if (engine.moveCount == 3)
        afterThree(budget, text, sizeof text);
    else
        afterFive(budget, text, sizeof text);
    answerText(text);
}

} // namespace kestrelon
