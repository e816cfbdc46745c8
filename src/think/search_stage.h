// One search of a task made of several (balance, Swap2): the record's
// position searched within a share of the task's budget, with the value of
// every root move when asked for. The driver does the searching; a stage only
// narrows its time, reads its K-best list, and puts the settings back.
#pragma once

#include <cstdint>

#include "search/alphabeta.h"

namespace kestrelon {

// A board point with the value the search gave it, for the side to move.
struct ValuedPoint {
    int x;
    int y;
    int value;
};

struct StageResult {
    bool hasMove = false;
    ValuedPoint best{};      // the move the search answers
    bool bestValued = false; // best.value is the search's (else 0: unknown)
    int count = 0;           // root moves valued, best first
    ValuedPoint valued[SEARCH_CANDIDATE_CAP];
};

// The budget a task shares among its searches: a move request's.
int64_t taskBudget();

// Clears the stop flag the last search's end left raised; false when the
// manager asked for a stop (YXSTOP, or the end of the input), after which a
// task gives each remaining search no time at all.
bool stageMayStart();

// Searches the record's position for the side to move within shareMs
// (nothing at all for 0 or less: the answer comes at once from the fallback
// chooser). With valueEveryMove every root move the search reaches is valued,
// in the K-best mode, without the list being written out.
void searchStage(int64_t shareMs, bool valueEveryMove, StageResult& result);

// Appends a move to the record, or takes the last one back: the stages of a
// task search the positions after the moves it has chosen so far.
void pushRecordMove(int x, int y);
void popRecordMove();

} // namespace kestrelon
