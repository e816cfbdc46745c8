#include "protocol/search_commands.h"

#include <algorithm>

#include "core/engine_state.h"
#include "core/output.h"
#include "protocol/number_text.h"
#include "think/think.h"

namespace kestrelon {

namespace {

// The balance commands' bias is a value of the search, which never leaves
// the range of a proven win or loss.
constexpr int64_t MOST_BIAS = 20000;

// A request needs a game and as many free points as its answer has moves.
bool mayAsk(int moves) {
    if (engine.boardSize == 0) {
        writeLine("ERROR No game started.\n");
        return false;
    }
    if (engine.moveCount + moves > engine.boardSize * engine.boardSize) {
        writeLine("ERROR Board full.\n");
        return false;
    }
    return true;
}

// A missing or unreadable bias is 0, an even game.
int biasOf(const char* line) {
    int64_t bias = 0;
    if (!readNumber(afterFirstWord(line), bias)) bias = 0;
    return int(std::clamp(bias, -MOST_BIAS, MOST_BIAS));
}

} // namespace

// These requests list no YXNBEST moves, whatever the last request did.
void searchDefendCommand() {
    if (!mayAsk(1)) return;
    engine.nbestCount = 0;
    requestThink(ThinkTask::Defend, 0);
}

void balanceOneCommand(const char* line) {
    if (!mayAsk(1)) return;
    engine.nbestCount = 0;
    requestThink(ThinkTask::BalanceOne, biasOf(line));
}

void balanceTwoCommand(const char* line) {
    if (!mayAsk(2)) return;
    engine.nbestCount = 0;
    requestThink(ThinkTask::BalanceTwo, biasOf(line));
}

} // namespace kestrelon
