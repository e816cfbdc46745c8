// What the protocol loop asks the think thread for: an ordinary move, or one
// of the searches that boards ask for (the best defence against a threat,
// balanced moves, the Swap2 opening's choices).
#pragma once

#include <atomic>

namespace kestrelon {

enum class ThinkTask {
    Move,       // the move of the side to move (BEGIN, TURN, BOARD)
    Defend,     // the same, among the moves that stop the opponent's threat
    BalanceOne, // one move after which the value is closest to the bias
    BalanceTwo, // two moves, the side to move's and the other's, likewise
    Swap2,      // the Swap2 opening's answer on 0, 3 or 5 stones
};

struct ThinkRequest {
    ThinkTask task = ThinkTask::Move;
    int bias = 0; // the balance commands' wanted value, for the side to move
    // The balance searches read the K-best list themselves: it is not
    // written out then.
    bool quietBestList = false;
    // Set by YXSTOP (and the end of the input): a task of several searches
    // must not start its next one after it. The stop flag itself cannot tell,
    // since every search's end raises it too.
    std::atomic<bool> stopAsked{false};
};

} // namespace kestrelon
